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
//   nothing decodable, not open within kOpenTimeoutMs), written without a final "." (the error box
//   adds it).
// - Opening does not hold the screen. The probe and the first frame run on the back end's thread;
//   meanwhile Open waits in an event loop of its own that serves the window system (input, paints,
//   exposure, the termination signals' notifier, and the calls queued for them) but no timer
//   (QEventLoop::X11ExcludeTimers: the program's timer ticks and the player's own clock wait), and
//   the notifications of every player are held until no Open waits any more. So the timer ticks and
//   notifications of the program never run inside a handler, while the saver's window is up and
//   black, a key ends it, SIGTERM ends it, and the designer repaints and its Cancel works. (Windows'
//   event dispatcher does not leave timers out of a loop: there the wait is a HandlerWait, and a
//   program timer's tick that falls due meanwhile waits for the timer's next interval.) The form's
//   window is up by then: the framework runs OnShow once its
//   window is shown (platform/framework/Form.h).
//   An Open that ends this way is given up: when the form that owns the player goes away (hidden or
//   closed: input ended the saver, the designer was cancelled), the application ends, or a handler
//   that ran meanwhile closed the player or opened another file. A given-up Open returns without an
//   error (there is nothing to report: its form is going away), nothing is open, and Play and the
//   display calls do nothing until the next Open or Close, so that the handler that called Open ends
//   quietly. (Why a wait and not an Open that returns at once: the forms keep the control's rules,
//   Open reports its error by throwing and the handlers run in the order they always have.)
// - Close closes the video; it does nothing when none is open.
// - Play plays from the current position, from the start when the last playback has ended, and
//   asks for a notification. That notification comes exactly once: when the playback's last frame
//   has stood its time (Successful), when a later Play takes its place (Superseded), when Close or
//   a new Open ends it (Aborted). Play while nothing is open throws (after a given-up Open it does
//   nothing). A Play that takes over while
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
//   (a VideoView, the player's own output) standing at DisplayRect. With no Display the player's
//   own output draws nothing.
// - Further outputs (VideoOutput.h) can be attached (AddOutput): each frame shown goes to the own
//   output and to every one attached, decoded once for all of them. Their owners place them; Close
//   makes them black.
// - DisplayRect is (left, top, width, height) in that window, the last two being the extents of the
//   picture, as a QRect(x, y, width, height) holds them. Width and height both 0 mean the video's own
//   size, at (left, top). While no video is open a DisplayRect is ignored (not kept); each Open starts
//   at the video's own size at (0, 0).
// - A sound track is not played: the program shows pictures only.
//
// State. The player is in one of the states of TMediaPlayer::State at a time; TMediaPlayer::Become
// is the one place a state changes, and TMediaPlayer::Changes the one table of the changes there
// are. Beside the state one
// fact stands alone: whether a form's Play waits for its notification. It is no state of the
// playback (a form may Play in any of them, and the player replays by itself after a failure
// without one), so it is kept on its own.
//
// Pacing. The back end decodes a few frames ahead on a thread of its own; the player shows each
// frame on the GUI thread at its time in the file (a frame whose time has passed by the time the
// next one is due is skipped), and no faster than the display's screen refreshes (a frame due
// sooner after the one before waits for the next refresh, and is skipped when its successor is due
// by then).
//
// The loop. Every frame carries the number of its pass through the file (VideoFrame::Pass). After
// the last frame the back end goes on with the first one again, the next pass, so the loop is
// seamless: the playback ends when the last frame's own time is over (the last frame stands until
// then, and after the end until a replay or Close), and a replay that the notification's handler
// asks for shows the pass's first frame, which the player keeps, at once (handed to
// every output again), skips the back end's first
// frame of the next pass (the same picture), and shows the second one a frame's time later. Close
// takes the picture away.
//
// A failed playback. A pass of which no frame could be read comes from the back end as one
// PassFailed frame, and the back end then reads nothing more. The player alone times the tries
// (kFirstRetryUs, doubled up to kLongestRetryUs): at each it has the back end open the file again by
// its name (MediaSource::Reopen), and the pass that follows plays or fails again.
//
// The next file. A folder's files play one after the other without a gap: while one plays, the
// next is opened on a back end of its own (PrepareNext; its probe and first frame on that back
// end's thread, its verdict posted through OnNextVerdict), and when the current playback ends,
// PlayNext makes it the open file: its first frame, decoded long before, replaces the last frame
// at once on every output (no black, no frame of anything else between), and the old back end is
// closed off the GUI thread. The next file is no state of the playback: it has a small state of
// its own (NextState) beside the one State, and PlayNext's change of file is Closed -> Ready ->
// Playing in the one table.
//
// Random start. SetStartFraction before an Open starts that Open's first pass midway, at a key
// frame (MediaSource::OpenFrom); the replays start at the beginning as always. That first pass's
// first frame is not the file's, so it is not kept to stand in for the replay's: the replay shows
// the back end's first frame of the next pass when it is due.
//
// Not shown. While nobody can see the picture (the display is off, the window covered: the saver's
// DisplayState) the form Suspends the player: it takes no frame and shows none, and asks its clock
// for no wake-up, so the back end, its few frames decoded ahead, sleeps; it paints the standing
// picture once through the toolkit, whose copy of the window the window system shows again when
// the window is uncovered (the pictures put straight onto the screen pass that copy by). The
// playback's time stands still meanwhile: Resume shows the frame that stood at Suspend at once (handed to
// every output again, so that a window that lost its picture gets it back before anything else), and goes on
// from where the playback stopped, the next frame a frame's time later. (Going on from where the
// time says would mean decoding through everything in between, as fast as the machine goes: the
// back end has no seek, and a loop of a few seconds would be caught up with only by chance.)
// A Play, Open or Close while suspended keeps the player suspended; a notification due meanwhile
// comes after Resume. A gap in the clock that nobody asked for -- the process was stopped
// (SIGSTOP, as a screen-saver host does) or the machine slept -- is taken for a pause as well:
// a frame more than kGapUs behind its time moves the playback's time on by the gap, so that the
// player neither skips through the frames it missed nor races to catch up.
//
// Nothing of the media stack is loaded before the first Open: the first Open loads the module that
// holds it (MediaSource.h), so an image saver or the preview never maps FFmpeg's libraries.
// When the module cannot be loaded, Open throws TMediaPlayerError "The video player could not be
// loaded: <reason>". A file that is missing or unreadable is reported before the module is loaded.
// Measured figures: bench/README.md.

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/MediaClock.h"
#include "platform/media/MediaSource.h"
#include "platform/media/VideoOutput.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {

// Why a notification came, as the control reports it.
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// Makes the back end a player works with.
using MediaSourceMaker = std::function<std::unique_ptr<MediaSource>(const MediaSourceEvents& events)>;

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
  // How long the back end tries to open the file and decode its first frame.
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
  void UseSource(MediaSourceMaker maker, MediaClock* clock = nullptr);

  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& fileName) { fileName_ = fileName; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

  void Open();
  void Close();
  void Play();
  bool IsOpen() const { return IsOpenState(state_); }

  QWidget* Display() const { return display_; }
  void SetDisplay(QWidget* display);

  // The rectangle as last set while open; (0, 0, 0, 0) (the own size) right after Open.
  QRect DisplayRect() const { return displayRect_; }
  void SetDisplayRect(const QRect& rect);

  // The reason of the notification being delivered (and of the last one delivered before).
  TMPNotifyValues NotifyValue() const { return notifyValue_; }
  std::function<void()> OnNotify;

  // The widget that draws the picture on Display, while there is one (the player's own output): the
  // saver lets it put frames straight onto the screen (VideoView::SetDirectToScreen); tests read it.
  VideoView* View() const { return view_; }

  enum class State {
    Closed,           // nothing open (before the first Open, after Close and after a failed Open)
    Opening,          // Open waits for the back end's verdict
    GivenUp,          // an Open given up while it waited: Play and the display calls do nothing
    Ready,            // open, not played yet
    Playing,          // frames are shown at their times
    LastFrameStands,  // the pass's last frame is shown until its time is over (lastEndUs_)
    Ended,            // the playback is over; its last frame stays; a Play replays from the start
    WaitingToRetry,   // a pass found no frame; the player tries again at retryAtUs_
  };
  // For tests.
  State CurrentState() const { return state_; }
  // The changes of state there are: the one table of them (Become keeps to it).
  static bool Changes(State from, State to);
  // How many changes not in the table any player has made (none, unless the player is wrong).
  static int RefusedChanges() { return refusedChanges_.load(); }

  // The next file: opened beside the current one, so that it plays without a gap when the current
  // one has ended (a folder's files in turn).
  //
  // Opens `fileName` in the background, on a back end of its own, while the current file plays: its
  // probe and first frame are done on that back end's thread, nothing is shown, nothing held.
  // Replaces (and closes) a next file prepared before. Allowed in any state, also while nothing is
  // open. It never waits: a name that Open would refuse at once (missing, a folder, not a regular
  // file, the module not loaded) is a Failed verdict like any other, told through OnNextVerdict.
  // Open and Close leave the next file alone; UseSource and the player's end close it.
  void PrepareNext(const std::string& fileName);
  enum class NextState { None, Opening, Ready, Failed };
  NextState NextFileState() const { return next_.state; }
  const std::string& NextFileName() const { return next_.name; }
  // The prepared file's own size, once Ready.
  QSize NextVideoSize() const { return next_.size; }
  // The TMediaPlayerError message text, once Failed (the message Open would have thrown).
  const std::string& NextError() const { return next_.error; }
  // Posted (from the event loop, like OnNotify, and held like it while an Open waits) when the
  // prepared file's verdict comes: Ready or Failed. Not run for a verdict that a later PrepareNext
  // or PlayNext has taken the place of.
  std::function<void()> OnNextVerdict;
  // Only when NextFileState() is Ready: the prepared file becomes the open one (FileName() is its
  // name, the old back end is closed, off the GUI thread if closing can block), its first frame is
  // handed at once to the own output and every attached output at `displayRect` (as SetDisplayRect
  // takes it), and it plays, asking for a notification as Play does. A playback of the old file
  // still waiting for its notification gets it as Superseded first. No black and no stale frame:
  // the old file's last frame stands until the new first frame replaces it. Throws
  // TMediaPlayerError when not Ready. Afterwards NextFileState() is None. From a handler that runs
  // while an Open waits, it takes that Open's place (the Open returns quietly). The module's back
  // end is closed on a thread of its own: stopping its decoding thread waits for the frame being
  // decoded (3 ms of a 1080p H.264 file, 14 ms of a 4K one, measured); a test's back end at once.
  void PlayNext(const QRect& displayRect);
  // Random start: the next Open (not PrepareNext) starts its first pass at the key frame at or
  // before `fraction` (0..1) of the file's duration; later passes start at the beginning, as always.
  // 0 (the default, reset by each Open) is the first frame, exactly as before. A file whose
  // duration is unknown or that cannot seek starts at its first frame. A fraction beyond 0..1 is
  // taken as the nearer end.
  void SetStartFraction(double fraction);

  // Attaches `output` (not owned; its owner places it): from now on it is handed every frame shown,
  // the one standing at once. Nothing when it is attached already or is the own View(). An output
  // that is destroyed is forgotten.
  void AddOutput(VideoOutput* output);
  // Detaches `output`: it keeps its last picture, and gets no more frames.
  void RemoveOutput(VideoOutput* output);

  // Nobody sees the picture from now on, or sees it again (see "Not shown" above). Each does
  // nothing a second time.
  void Suspend();
  void Resume();
  bool Suspended() const { return suspended_; }
  // A frame this late is taken for a gap in the clock (see above).
  static constexpr qint64 kGapUs = 500000;

 private:
  static bool IsOpenState(State state) {
    return state != State::Closed && state != State::Opening && state != State::GivenUp;
  }
  // The one place the state changes.
  void Become(State next);
  static std::atomic<int> refusedChanges_;
  // The name's refusal, as Open throws it (empty when the file may be opened; `absolutePath` is
  // then what the back end opens), and the message of a verdict (empty for Loaded).
  static QString NameForMessage(const std::string& fileName);
  static QString Refusal(const std::string& fileName, std::string& absolutePath);
  static QString VerdictMessage(const MediaVerdict& verdict, const std::string& fileName);
  // Tells a back end's events apart: the open file's back end and the next file's each have one,
  // which goes with the back end when PlayNext makes the next file the open one. `serial` is the
  // Open (or PrepareNext) the back end works for.
  struct SourceTag {
    std::atomic<int> serial{0};
    // Pump found no frame of this back end's queued: its next frame wakes the player (read on the
    // back end's thread). Each back end has its own, so the next file's frames, queued while the
    // current one plays, do not take the current one's wake-up.
    std::atomic<bool> awaitingFrame{true};
  };
  std::unique_ptr<MediaSource> MakeSource(const std::shared_ptr<SourceTag>& tag);
  void OnSourceOpened(const std::shared_ptr<SourceTag>& tag, int serial, const MediaVerdict& verdict);
  // Waits for the back end's verdict as Open does (see above); false when the Open was given up.
  bool WaitForVerdict(int serial);
  void OnOpened(int serial, const MediaVerdict& verdict);
  void OnNextOpened(const MediaVerdict& verdict);
  void DeliverNextVerdict(int serial);
  // Closes a back end no longer used: the module's on a thread of its own (see PlayNext).
  void Retire(std::unique_ptr<MediaSource> source);
  void EndWaits();
  void RetryNow();
  void EnsureBackend();
  MediaClock& Clock() { return clock_ ? *clock_ : steadyClock_; }
  // Shows what is due and asks to be woken for what comes next.
  void Pump();
  void Show(std::shared_ptr<const VideoFrame> frame);
  // The frame to the own output and every one attached.
  void HandToOutputs(std::shared_ptr<const VideoFrame> frame);
  void ForgetGoneOutputs();
  // The largest size the outputs show the picture at, to the back end when it has changed.
  void TellShownSize();
  void StartPlayback();
  // Where a playback started now has its time 0: the clock's now, or while suspended the Suspend's.
  qint64 PlaybackNowUs();
  // The time between two refreshes of the display's screen.
  qint64 ShowStepUs() const;
  void Complete();
  void PlaybackFailed();
  void ResolveNotification(TMPNotifyValues value);
  void Deliver(TMPNotifyValues value);
  void PlaceView();

  std::string fileName_;
  bool enabled_ = true;
  State state_ = State::Closed;
  // A form's Play waits for its notification (see "State" above).
  bool notifyPending_ = false;
  // On the clock: where the current pass's time 0 lies, and where the last frame's time ends.
  qint64 originUs_ = 0;
  qint64 lastEndUs_ = 0;
  // When the last frame was shown; frames are shown no faster than the screen refreshes.
  qint64 lastShownUs_ = 0;
  // The pass of the last frame taken (-1 right after Open), and the pass whose first frame the kept
  // one stood in for at a replay (-1: none).
  int lastPass_ = -1;
  int standInPass_ = -1;
  // The pass whose first frame is not the file's (the first pass of a random start; -1: none).
  int unkeptPass_ = -1;
  // The first frame of the pass, as shown; shown again at once by a replay from the end.
  std::shared_ptr<const VideoFrame> kept_;
  // After a failed playback: how many have failed in a row, and when the next try is.
  int failures_ = 0;
  qint64 retryAtUs_ = 0;
  // Counts the Opens; the back end's verdict is matched to its Open by it (read on its thread).
  std::atomic<int> openSerial_{0};
  // While Open waits: the verdict once it has come, and the loops waiting (a handler that runs in
  // one may open again).
  std::optional<MediaVerdict> verdict_;
  std::vector<QEventLoop*> waits_;
  TMPNotifyValues notifyValue_ = TMPNotifyValues::nvSuccessful;
  QPointer<QWidget> display_;
  QRect displayRect_;
  QSize videoSize_;
  QPointer<VideoView> view_;
  // The outputs attached besides view_, each with its token of life (VideoOutput::Alive).
  struct Attached {
    VideoOutput* output;
    std::weak_ptr<const void> alive;
  };
  std::vector<Attached> outputs_;
  // What the back end was told last (TellShownSize).
  QSize toldShownSize_;
  // The frame shown last, handed at once to an output attached while it stands.
  std::shared_ptr<const VideoFrame> shown_;
  MediaSourceMaker maker_;
  MediaClock* clock_ = nullptr;
  SteadyMediaClock steadyClock_;
  // Made by the first Open (or taken over from the next file by PlayNext), kept until the player
  // is destroyed (or given another maker).
  std::unique_ptr<MediaSource> backend_;
  std::shared_ptr<SourceTag> backendTag_;
  // The next file (PrepareNext), on a back end of its own until PlayNext makes it the open one.
  struct Next {
    NextState state = NextState::None;
    std::string name;
    QSize size;
    std::string error;
    std::unique_ptr<MediaSource> source;
    std::shared_ptr<SourceTag> tag;
  };
  Next next_;
  // Counts the PrepareNexts and PlayNexts: a verdict is told only to the PrepareNext it answers.
  int nextSerial_ = 0;
  // The back ends that PlayNext put aside, each closing on a thread of its own.
  struct Retired {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Retired> retired_;
  // Where the next Open starts its first pass (SetStartFraction).
  double startFraction_ = 0;

  // Suspended (nobody sees the picture), since when on the clock.
  bool suspended_ = false;
  qint64 suspendedAtUs_ = 0;
  // The playback's times moved on by `us`: a pause, or a gap in the clock.
  void Delay(qint64 us);
};

}  // namespace brisolet::platform
