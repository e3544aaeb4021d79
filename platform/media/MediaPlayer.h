#pragma once
// TMediaPlayer: the media-player control the forms play their video with (the saver's and the
// designer's MediaPlayer1). It has the control's rules, on Qt Multimedia (GStreamer beneath):
//
//   MediaPlayer1 = new TMediaPlayer(this);
//   MediaPlayer1->OnNotify = [this] { MediaPlayer1Notify(); };
//   MediaPlayer1->SetFileName(settings.FileName);   // UTF-8, as the settings hold it
//   ...
//   MediaPlayer1->Open();                           // throws TMediaPlayerError on failure
//   MediaPlayer1->SetDisplay(ShowPanel);
//   MediaPlayer1->SetDisplayRect(QRect(left, top, width, height));
//   MediaPlayer1->Play();
//
// - FileName is UTF-8 text (std::string), as SaverSettings keeps it.
// - Enabled is a plain mark for the forms; it changes nothing in the player.
// - Open opens FileName, closing a video that is open first. The kind of file is told by its content,
//   not its extension: anything with a video track that GStreamer can decode opens (AVI with raw,
//   MS Video 1 or Motion JPEG video, and more). A failure throws TMediaPlayerError with a message
//   naming the file and the reason (not found, unreadable, not a video, codec not supported), written
//   without a final "." (the error box adds it).
// - Close closes the video; it does nothing when none is open.
// - Play plays from the current position, rewinding to the start first when the position is at the
//   end, and asks for a notification. That notification comes exactly once: when the playback reaches
//   its end (Successful), when a later Play takes its place (Superseded), when Close or a new Open ends
//   it (Aborted), or when playback fails (Failure). Play while nothing is open throws. A Play that
//   takes over while the last frame stands ends when that frame's time is over.
// - OnNotify runs for each notification, always POSTED: from the event loop, after the handler that
//   caused it has returned, never inside Play, Close or Open. NotifyValue tells which kind it was.
//   An exception out of OnNotify goes to the error box (through the framework's Guard).
//   Notifications still queued when the player is destroyed are dropped.
// - Display is the window the video is drawn into. The picture is drawn by a child of that window
//   (a VideoView) standing at DisplayRect. With no Display nothing is drawn.
// - DisplayRect is (left, top, width, height) in that window, the last two being the extents of the
//   picture, as a QRect(x, y, width, height) holds them. Width and height both 0 mean the video's own
//   size, at (left, top). While no video is open a DisplayRect is ignored (not kept); each Open starts
//   at the video's own size at (0, 0). The own size is known from the first frame on.
// - The last frame stays on the screen until the first frame of the next playback replaces it, so a
//   loop shows no black picture between the end and the restart. Close takes the picture away.
//   The first frame of a file is kept once it has come: a Play at the end shows it at once, before
//   the decoder delivers it again a few ms later (that frame is simply painted again). Close and
//   a new Open drop it.
// - A sound track is not played: the program shows pictures only.
//
// Where a playback ends. The end is the moment the last frame's own time is over, told from the
// frames' times and the file's duration (the back end marks the frame whose end reaches it), less
// kEndLeadMs, which the replay's first frame may take to reach the screen. The back end's end of
// media comes only after that moment (GStreamer's end of stream, its bus, Qt's player), and with
// the notification, the Play and the repaint after it the last frame of a loop stood 39 to 47 ms
// instead of its 40 (at 25 frames a second); from the frames' times it stands 28 to 38 ms. The
// back end, for its part, stands still on the last frame halfway through its time and makes the
// first frame ready, so that the end of stream never comes and a Play only resumes; it starts
// the replay a little into the first frame, by the delay its sink adds to every frame, so that
// the second frame follows the kept first one by about its own time (40 to 46 ms, not 56).
// A file whose frames do not tell the end (no times, or a duration that the video does not reach,
// as with a longer sound track) ends at the back end's end of media, as before.
//
// Nothing of the media stack is loaded before the first Open: the program does not link Qt
// Multimedia; the first Open loads the module that holds it (MediaPlayerBackend.h), so an image
// saver or the preview never maps Qt Multimedia, Qt Network nor GStreamer (that costs 15-70 MB and
// a few hundred ms). When the module cannot be loaded, Open throws TMediaPlayerError "The video
// player could not be loaded: <reason>". A file that is missing or unreadable is reported before
// the module is loaded.
//
// How Open stays synchronous. Qt's player loads a file asynchronously: its verdict comes by events
// through the GUI thread's event loop. The forms need the verdict inside Open (an open failure stops
// the handler right there), and the program relies on no tick or notification running inside a
// handler, so Open must not spin the GUI thread's event loop. Instead Open asks a short-lived player
// on a worker thread, with that thread's own event loop, to load the file, and blocks the GUI thread
// (processing nothing) until that player has said Loaded or Invalid, or at most kOpenTimeoutMs. Then
// the GUI thread's own player takes the file, which it loads in the background, and Open returns.
// The price is that the file is loaded twice and that the GUI thread stands still while it is being
// checked: Open of a 640 x 480 AVI took 17 to 64 ms here (the first one in a process also loads
// the module, Qt Multimedia, GStreamer and its decoders: 56 ms in media_playback_bench).

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/media/MediaPlayerBackend.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {

class TMediaBackend;
class TVideoFrame;
enum class TMediaStatus;

// Why a notification came, as the control reports it.
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// How the player told that a playback had reached its end: by the last frame's own time running
// out, or by the back end's end of media (files whose frames carry no usable times).
enum class TPlaybackEnd { None, LastFrameTime, EndOfMedia };

class TMediaPlayer : public QObject {
  Q_OBJECT

 public:
  // How long Open waits for the file's verdict before it gives up.
  static constexpr int kOpenTimeoutMs = 10000;
  // How much earlier than the moment the last frame's own time is over the playback counts as
  // ended. What the replay's first frame takes from then to the screen (the timer's lateness, the
  // posted notification, the program's Play, the paint and the X server's round trip), beyond
  // what the last frame itself took, was 1 ms typically and 4 ms in 1 of 20 loop points; in a
  // few loop points in a hundred a thread of the program or the X server was held up for 4 to
  // 8 ms more on these shared machines. At 8 ms early the last frame stands 28 to 38 ms of its 40.
  static constexpr int kEndLeadMs = 8;

  explicit TMediaPlayer(QObject* owner = nullptr);
  ~TMediaPlayer() override;
  TMediaPlayer(const TMediaPlayer&) = delete;
  TMediaPlayer& operator=(const TMediaPlayer&) = delete;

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
  // How the last playback that completed was found to have ended (for tests).
  TPlaybackEnd LastEnd() const { return lastEnd_; }

 private:
  void EnsureMediaStack();
  void ResolveNotification(TMPNotifyValues value);
  void Deliver(TMPNotifyValues value);
  void OnFrame(std::unique_ptr<TVideoFrame> frame);
  void OnLastFrameOver();
  void Complete(TPlaybackEnd how);
  void PlaceView();
  void OnStatusChanged(TMediaStatus status);
  void OnError();

  std::string fileName_;
  bool enabled_ = true;
  bool open_ = false;
  // The current opening has loaded; frames count from then on.
  bool sourceReady_ = false;
  bool notifyPending_ = false;
  // The next frame is the first of this opening (the view keeps it).
  bool firstFrameNext_ = false;
  // The playback has reached the end of the file; a Play starts from the beginning.
  bool atEnd_ = false;
  TMPNotifyValues notifyValue_ = TMPNotifyValues::nvSuccessful;
  TPlaybackEnd lastEnd_ = TPlaybackEnd::None;
  // Runs while the last frame of the file stands: when it fires, the playback has ended.
  QTimer lastFrameTimer_;
  QPointer<QWidget> display_;
  QRect displayRect_;
  QPointer<VideoView> view_;
  // Made by the first Open, kept until the player is destroyed.
  std::unique_ptr<TMediaBackend> backend_;
};

}  // namespace brisolet::platform
