#pragma once
// TMediaPlayer: the media-player control the forms play their video with (the saver's and the
// designer's MediaPlayer1). It has the control's rules:
//
//   MediaPlayer1 = new TMediaPlayer(this);
//   MediaPlayer1->OnNotify = [this] { MediaPlayer1Notify(); };
//   MediaPlayer1->SetFileName(settings.FileName);   // the name's bytes, as the settings hold it
//   ...
//   MediaPlayer1->Open();                           // throws TMediaPlayerError on failure
//   MediaPlayer1->SetDisplay(ShowPanel);
//   MediaPlayer1->SetDisplayRect(QRect(left, top, width, height));
//   MediaPlayer1->Play();
//
// - FileName is the file's name as the system takes it (std::string of bytes, as SaverSettings keeps
//   it; on Linux not necessarily UTF-8): Open hands those bytes on unchanged, and a message shows the
//   name decoded as file names are (QFile::decodeName) and shortened (files::NameForMessage).
// - Open looks at the name before anything opens it: only a regular file is opened (without
//   blocking), so a named pipe, a terminal, a device or a socket fails Open at once with "not a
//   playable video", and a folder with its own message.
// - Enabled is a plain mark for the forms; it changes nothing in the player.
// - Open opens FileName, closing a video that is open first, and returns once the file's first
//   frame is decoded. The kind of file is told by its content, not its extension: AVI (uncompressed,
//   MS Video 1, Motion JPEG, and whatever else FFmpeg's libavcodec decodes), MP4, MKV, WebM, MOV. A
//   failure throws TMediaPlayerError with a message naming the file and the reason (not found,
//   unreadable, not a video, no video track, the codec that cannot be decoded, frames too large,
//   nothing decodable), written without a final "." (the error box adds it).
//   Open runs no event of the GUI thread: the timer ticks and notifications of the program never
//   run inside a handler.
// - Close closes the video; it does nothing when none is open.
// - Play plays from the current position, from the start when the last playback has ended, and
//   asks for a notification. That notification comes exactly once: when the playback's last frame
//   has stood its time (Successful), when a later Play takes its place (Superseded), when Close or
//   a new Open ends it (Aborted). Play while nothing is open throws. A Play that takes over while
//   the last frame stands ends when that frame's time is over.
// - A playback of which no frame of the file could be read (the file was cut short, emptied or
//   replaced while it played, or reading it failed) ends as nvFailure, reported once. The forms do
//   not replay a failed playback; the player tries again by itself, the first time a second later,
//   then after twice as long each time (up to 30 s), and a Play starts no sooner either. Once the
//   file plays again the player goes on replaying it by itself, until a Play, Close or Open.
// - OnNotify runs for each notification, always POSTED: from the event loop, after the handler that
//   caused it has returned, never inside Play, Close or Open. NotifyValue tells which kind it was.
//   An exception out of OnNotify goes to the error box (through the framework's Guard).
//   Notifications still queued when the player is destroyed are dropped.
// - Display is the window the video is drawn into. The picture is drawn by a child of that window
//   (a VideoView) standing at DisplayRect. With no Display nothing is drawn.
// - DisplayRect is (left, top, width, height) in that window, the last two being the extents of the
//   picture, as a QRect(x, y, width, height) holds them. Width and height both 0 mean the video's own
//   size, at (left, top). While no video is open a DisplayRect is ignored (not kept); each Open starts
//   at the video's own size at (0, 0).
// - A sound track is not played: the program shows pictures only.
//
// Pacing. The back end decodes a few frames ahead on a thread of its own; the player shows each
// frame on the GUI thread at its time in the file (a frame whose time has passed by the time the
// next one is due is skipped), and no faster than the display's screen refreshes (a frame due
// sooner after the one before waits for the next refresh, and is skipped when its successor is due
// by then). After the last frame the back end goes on with the first one again,
// so the loop is seamless: the playback ends when the last frame's own time is over, and a replay
// that the notification's handler asks for shows the kept first frame at once (VideoView keeps its
// picture) and the second one a frame's time later. The last frame stays on the screen until
// then; Close takes the picture away.
//
// Nothing of the media stack is loaded before the first Open: the first Open loads the module that
// holds it (MediaPlayerBackend.h), so an image saver or the preview never maps FFmpeg's libraries.
// When the module cannot be loaded, Open throws TMediaPlayerError "The video player could not be
// loaded: <reason>". A file that is missing or unreadable is reported before the module is loaded.
// Measured figures: bench/README.md.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "platform/media/MediaClock.h"
#include "platform/media/MediaPlayerBackend.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {

// Why a notification came, as the control reports it.
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// Makes the back end a player works with.
using TMediaBackendMaker = std::function<std::unique_ptr<TMediaBackend>(const TMediaEvents& events)>;

// What Open adds to its message for a codec with no decoder here: where more decoders come from.
// On Linux the player decodes with the system's FFmpeg libraries; Debian's fuller build of them is
// the package libavcodec-extra59. The Windows build brings its own.
#ifdef Q_OS_WIN
inline constexpr char kMissingDecoderHint[] = " (the Windows build decodes no AV1: use H.264 or VP9)";
#else
inline constexpr char kMissingDecoderHint[] = " (the package libavcodec-extra59 has more decoders)";
#endif

class TMediaPlayer : public QObject {
  Q_OBJECT

 public:
  // How long Open waits for the file's first frame before it gives up.
  static constexpr int kOpenTimeoutMs = 10000;
  // After a failed playback the next one starts no sooner than this, doubled for each failure in a
  // row up to the longest.
  static constexpr qint64 kFirstRetryUs = 1000000;
  static constexpr qint64 kLongestRetryUs = 30000000;

  explicit TMediaPlayer(QObject* owner = nullptr);
  ~TMediaPlayer() override;
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

  // The test seam: from now on the player opens its files with back ends made by `maker` instead
  // of the module's, and goes by `clock` (which it does not own; null: its own steady clock).
  // Closes what is open.
  void UseBackend(TMediaBackendMaker maker, TMediaClock* clock = nullptr);

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  void Open();
  void Close();
  void Play();
  bool IsOpen() const { return open_; }

  QWidget* Display() const { return display_; }
  void SetDisplay(QWidget* display);

  // The rectangle as last set while open; (0, 0, 0, 0) (the own size) right after Open.
  QRect DisplayRect() const { return displayRect_; }
  void SetDisplayRect(const QRect& rect);

  // The reason of the notification being delivered (and of the last one delivered before).
  TMPNotifyValues NotifyValue() const { return notifyValue_; }
  std::function<void()> OnNotify;

  // The widget that draws the picture, while there is one: the saver lets it put frames straight
  // onto the screen (VideoView::SetDirectToScreen); tests read it.
  VideoView* View() const { return view_; }
  // The video's own size, from Open on (empty while nothing is open).
  QSize VideoSize() const { return videoSize_; }

 private:
  void EnsureBackend();
  TMediaClock& Clock() { return clock_ ? *clock_ : steadyClock_; }
  // Shows what is due and asks to be woken for what comes next.
  void Pump();
  void Show(std::shared_ptr<const TVideoFrame> frame, bool first);
  void StartPlayback();
  // The time between two refreshes of the display's screen.
  qint64 ShowStepUs() const;
  void Complete();
  void PlaybackFailed();
  void ResolveNotification(TMPNotifyValues value);
  void Deliver(TMPNotifyValues value);
  void PlaceView();

  std::string fileName_;
  bool enabled_ = true;
  bool open_ = false;
  bool notifyPending_ = false;
  // Frames are being shown; false before the first Play and once a playback has ended.
  bool playing_ = false;
  // The last frame of the file stands until lastEndUs_.
  bool lastStands_ = false;
  // The playback has ended; the next Play starts from the first frame.
  bool atEnd_ = false;
  // The next frame is the file's first one, and the view stands in for it with its kept picture.
  bool skipFirst_ = false;
  // The next frame shown is the file's first (the view keeps it).
  bool firstFrameNext_ = false;
  // On the clock: where the current pass's time 0 lies, and where the last frame's time ends.
  qint64 originUs_ = 0;
  qint64 lastEndUs_ = 0;
  // After a failed playback: how many have failed in a row, when the next may start, and whether
  // the player tries again by itself (the form that met the failure does not).
  int failures_ = 0;
  // When the last frame was shown; frames are shown no faster than the screen refreshes.
  qint64 lastShownUs_ = 0;
  qint64 retryAtUs_ = 0;
  bool retrying_ = false;
  TMPNotifyValues notifyValue_ = TMPNotifyValues::nvSuccessful;
  QPointer<QWidget> display_;
  QRect displayRect_;
  QSize videoSize_;
  QPointer<VideoView> view_;
  TMediaBackendMaker maker_;
  TMediaClock* clock_ = nullptr;
  TSteadyMediaClock steadyClock_;
  // Made by the first Open, kept until the player is destroyed (or given another maker).
  std::unique_ptr<TMediaBackend> backend_;
};

}  // namespace brisolet::platform
