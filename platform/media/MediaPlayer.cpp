#include "platform/media/MediaPlayer.h"

#include <QEvent>
#include <QFile>
#include <QScreen>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/controls/FrameCount.h"
#include "platform/controls/Guard.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemPath.h"
#include "platform/media/MediaPlayerModule.h"
#include "platform/media/MediaSource.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {

namespace {

// The back end's texts may end in "."; ours get theirs from the error box.
QString WithoutFinalStop(QString text) {
  text = text.trimmed();
  while (text.endsWith(u'.')) text.chop(1);
  return text;
}

[[noreturn]] void Fail(const QString& message) { throw TMediaPlayerError(message.toStdString()); }

// How many Opens wait, in all players, and the notifications held meanwhile (in the order they
// came): they are delivered once no Open waits any more. A notification is a playback's end, or
// (no value) a next file's verdict, with the serial of the PrepareNext it answers.
int g_openWaits = 0;
struct HeldNotification {
  QPointer<TMediaPlayer> player;
  std::optional<TMPNotifyValues> value;
  int nextSerial = 0;
};
std::vector<HeldNotification>& HeldNotifications() {
  static std::vector<HeldNotification> held;
  return held;
}

// While Open waits: ends the wait when the window of the player's form is hidden (closed too).
class FormGoneWatch : public QObject {
 public:
  FormGoneWatch(QWidget* window, QEventLoop& loop) : window_(window), loop_(&loop) {
    if (window_) window_->installEventFilter(this);
  }
  ~FormGoneWatch() override {
    if (window_) window_->removeEventFilter(this);
  }
  FormGoneWatch(const FormGoneWatch&) = delete;
  FormGoneWatch& operator=(const FormGoneWatch&) = delete;
  bool gone = false;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Hidden by the program (closed, cancelled, ended); not merely minimized by the user, which
    // comes as a spontaneous hide.
    if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) {
      gone = true;
      loop_->exit();
    }
    return false;
  }
  QPointer<QWidget> window_;
  QEventLoop* loop_;
};

}  // namespace

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() {
  // The back ends' threads are stopped before anything they could call on goes.
  for (Retired& retired : retired_) retired.thread.join();
  backend_.reset();
  next_.source.reset();
  Clock().Cancel();
  delete view_.data();
}

bool TMediaPlayer::Changes(State from, State to) {
  using S = State;
  switch (to) {
    case S::Opening:  // Open, which closes first
      return from == S::Closed;
    case S::GivenUp:  // the wait given up; or closed by a handler that ran in it
      return from == S::Opening || from == S::Closed;
    case S::Ready:  // the verdict: Loaded; PlayNext, the next file in place of the one it closed
      return from == S::Opening || from == S::Closed;
    case S::Closed:  // Close; a failed verdict
      return from != S::Closed;
    case S::Playing:  // Play (from Ended a replay; the player's own after a failure), the retry
      return from == S::Ready || from == S::Ended || from == S::WaitingToRetry;
    case S::LastFrameStands:  // the pass's last frame is shown
      return from == S::Playing;
    case S::Ended:  // the last frame's time is over
      return from == S::LastFrameStands;
    case S::WaitingToRetry:  // a pass found no frame
      return from == S::Playing;
  }
  return false;
}

std::atomic<int> TMediaPlayer::refusedChanges_{0};

void TMediaPlayer::Become(State next) {
  // A change the table does not hold is a fault of the player's own; it is counted (the tests look)
  // and made all the same, so that the program goes on.
  if (!Changes(state_, next)) ++refusedChanges_;
  state_ = next;
}

void TMediaPlayer::UseSource(MediaSourceMaker maker, MediaClock* clock) {
  Close();
  backend_.reset();
  ++nextSerial_;
  next_ = Next{};
  Clock().Cancel();
  maker_ = std::move(maker);
  clock_ = clock;
}

std::unique_ptr<MediaSource> TMediaPlayer::MakeSource(const std::shared_ptr<SourceTag>& tag) {
  MediaSourceEvents events;
  // From the back end's thread: the verdict and the frames are looked at from the event loop, by
  // the role the back end has then (the open file's, the next file's, or none any more).
  events.opened = [this, tag](const MediaVerdict& verdict) {
    const int serial = tag->serial.load();
    QMetaObject::invokeMethod(
        this, [this, tag, serial, verdict] { OnSourceOpened(tag, serial, verdict); }, Qt::QueuedConnection);
  };
  events.frameQueued = [this, tag] {
    // Only a player that found no frame to look at is woken: one that has its next frame already
    // wakes at that frame's time (a wake-up for every frame queued would be a second one a frame).
    if (!tag->awaitingFrame.exchange(false)) return;
    QMetaObject::invokeMethod(
        this,
        [this, tag] {
          if (tag == backendTag_) Pump();
        },
        Qt::QueuedConnection);
  };
  if (maker_) return maker_(events);
  // The first time in the process this loads the module and FFmpeg's libraries.
  const MediaSourceFactory create = MediaPlayerModule::Get();
  return std::unique_ptr<MediaSource>(create(events));
}

void TMediaPlayer::EnsureBackend() {
  if (backend_) return;
  auto tag = std::make_shared<SourceTag>();
  backend_ = MakeSource(tag);
  backendTag_ = std::move(tag);
  // A new back end has been told no shown size.
  toldShownSize_ = QSize();
}

void TMediaPlayer::OnSourceOpened(const std::shared_ptr<SourceTag>& tag, int serial,
                                  const MediaVerdict& verdict) {
  if (tag == backendTag_) {
    OnOpened(serial, verdict);
  } else if (tag == next_.tag && serial == nextSerial_ && next_.state == NextState::Opening) {
    OnNextOpened(verdict);
  }
}

QString TMediaPlayer::NameForMessage(const std::string& fileName) {
  // The name's bytes go to the system and the back end unchanged (a Linux name need not be UTF-8);
  // a message shows them decoded as the system's file names are, and shortened.
  return QFile::decodeName(QByteArray::fromStdString(files::NameForMessage(fileName)));
}

QString TMediaPlayer::Refusal(const std::string& fileName, std::string& absolutePath) {
  if (fileName.empty()) return QStringLiteral("No video file is named");
  const QString path = NameForMessage(fileName);
  if (files::FileNameTooLong(fileName))
    return QStringLiteral("The video file name %1 is longer than the system takes").arg(path);
  const std::filesystem::path name = files::PathFromName(fileName);
  {
    // Looked at before anything opens it, and opened without blocking: a named pipe, a terminal or
    // a device would otherwise hold the back end's first read for ever.
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored))
      return QStringLiteral("%1 is a folder, not a video file").arg(path);
    const files::OpenedFile opened = files::OpenRegularFile(name);
    const QString reason = QString::fromStdString(std::generic_category().message(opened.error));
    switch (opened.refused) {
      case files::Refusal::None:
      case files::Refusal::TooLarge:
        break;
      case files::Refusal::Missing:
        return QStringLiteral("The video file %1 does not exist").arg(path);
      case files::Refusal::NotRegular:
        return QStringLiteral("The file %1 is not a playable video (it is not a regular file)").arg(path);
      case files::Refusal::TooLong:
        return QStringLiteral("The video file name %1 is longer than the system takes").arg(path);
      case files::Refusal::Denied:
      case files::Refusal::Failed:
        return QStringLiteral("The video file %1 cannot be read (%2)").arg(path, reason);
    }
  }
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(name, ignored);
  if (absolute.empty()) absolute = name;
  absolutePath = files::NameFromPath(absolute);
  return {};
}

QString TMediaPlayer::VerdictMessage(const MediaVerdict& verdict, const std::string& fileName) {
  const QString path = NameForMessage(fileName);
  const QString detail = WithoutFinalStop(verdict.detail);
  switch (verdict.kind) {
    case MediaVerdict::Loaded:
      return {};
    case MediaVerdict::TimedOut:
      return QStringLiteral("The video file %1 did not open within %2 seconds")
          .arg(path)
          .arg(kOpenTimeoutMs / 1000);
    case MediaVerdict::NotAVideo:
      if (detail.isEmpty()) return QStringLiteral("The file %1 is not a playable video").arg(path);
      return QStringLiteral("The file %1 is not a playable video (%2)").arg(path, detail);
    case MediaVerdict::NoVideo:
      return QStringLiteral("The file %1 holds no video").arg(path);
    case MediaVerdict::NoDecoder:
      return QStringLiteral("The video file %1 uses the %2 codec, which this build cannot decode%3")
          .arg(path, detail.isEmpty() ? QStringLiteral("unknown") : detail,
               QLatin1String(kMissingDecoderHint));
    case MediaVerdict::Refused:
      return QStringLiteral("The video file %1 uses the %2 codec, whose decoder refused this file's data")
          .arg(path, detail.isEmpty() ? QStringLiteral("unknown") : detail);
    case MediaVerdict::TooCostly:
      return QStringLiteral(
                 "The video file %1 has frames of %2 x %3 pixels, more than fit in the %4 MB this "
                 "player keeps for a video's frames")
          .arg(path)
          .arg(verdict.size.width())
          .arg(verdict.size.height())
          .arg(kMediaFrameBudgetBytes >> 20);
    case MediaVerdict::TooLarge:
      return QStringLiteral(
                 "The video file %1 has frames of %2 x %3 pixels, larger than the %4 x %4 this "
                 "player shows")
          .arg(path)
          .arg(verdict.size.width())
          .arg(verdict.size.height())
          .arg(kMediaLargestSide);
    case MediaVerdict::NoPicture:
      return QStringLiteral("The video file %1 holds no frame that can be decoded").arg(path);
  }
  return QStringLiteral("The file %1 is not a playable video").arg(path);
}

void TMediaPlayer::Open() {
  Close();
  // A random start is for this Open alone.
  const double startFraction = std::exchange(startFraction_, 0.0);
  std::string absolute;
  const QString refusal = Refusal(fileName_, absolute);
  if (!refusal.isEmpty()) Fail(refusal);

  EnsureBackend();
  const int serial = ++openSerial_;
  backendTag_->serial = serial;
  verdict_.reset();
  Become(State::Opening);
  if (startFraction > 0)
    backend_->OpenFrom(absolute, kOpenTimeoutMs, startFraction);
  else
    backend_->Open(absolute, kOpenTimeoutMs);
  if (!WaitForVerdict(serial)) return;
  const MediaVerdict verdict = *std::exchange(verdict_, std::nullopt);
  if (verdict.kind != MediaVerdict::Loaded) {
    backend_->Close();
    Become(State::Closed);
    Fail(VerdictMessage(verdict, fileName_));
  }

  Become(State::Ready);
  lastPass_ = -1;
  standInPass_ = -1;
  // The first pass of a random start begins midway: its first frame is not the file's.
  unkeptPass_ = startFraction > 0 ? 0 : -1;
  lastShownUs_ = std::numeric_limits<qint64>::min() / 2;
  videoSize_ = verdict.size;
  displayRect_ = QRect(0, 0, 0, 0);
  PlaceView();
  // The frames queued while Open waited.
  QMetaObject::invokeMethod(
      this, [this] { Pump(); }, Qt::QueuedConnection);
}

bool TMediaPlayer::WaitForVerdict(int serial) {
  QEventLoop loop;
  QWidget* owner = qobject_cast<QWidget*>(parent());
  FormGoneWatch watch(owner ? owner->window() : nullptr, loop);
  waits_.push_back(&loop);
  ++g_openWaits;
  const HandlerWait holdTicks;
  // An application already ending (QCoreApplication::exit makes every loop return at once) gives
  // the Open up here.
  if (!verdict_) loop.exec(QEventLoop::X11ExcludeTimers);
  --g_openWaits;
  std::erase(waits_, &loop);
  if (g_openWaits == 0) {
    // Delivered in the order they came, from the event loop.
    for (const HeldNotification& held : std::exchange(HeldNotifications(), {}))
      if (held.player)
        QMetaObject::invokeMethod(
            held.player.data(),
            [player = held.player.data(), value = held.value, serial = held.nextSerial] {
              if (value)
                player->Deliver(*value);
              else
                player->DeliverNextVerdict(serial);
            },
            Qt::QueuedConnection);
  }
  // A later Open, from a handler that ran meanwhile, has taken over: its state stands.
  if (serial != openSerial_.load()) return false;
  if (state_ == State::Opening && verdict_ && !watch.gone) return true;
  // Given up: the form went away, the application ends, or a handler closed the player.
  verdict_.reset();
  if (backend_) backend_->Close();
  Become(State::GivenUp);
  return false;
}

void TMediaPlayer::OnOpened(int serial, const MediaVerdict& verdict) {
  if (serial != openSerial_.load() || state_ != State::Opening) return;
  verdict_ = verdict;
  EndWaits();
}

void TMediaPlayer::EndWaits() {
  for (QEventLoop* loop : waits_) loop->exit();
}

void TMediaPlayer::Close() {
  if (state_ == State::Closed) return;
  // The playback ends here; its notification is resolved before anything else can happen.
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvAborted);
  Clock().Cancel();
  const bool wasOpening = state_ == State::Opening;
  Become(State::Closed);
  failures_ = 0;
  retryAtUs_ = 0;
  lastPass_ = -1;
  standInPass_ = -1;
  unkeptPass_ = -1;
  kept_.reset();
  if (backend_) backend_->Close();
  displayRect_ = QRect(0, 0, 0, 0);
  videoSize_ = QSize();
  shown_.reset();
  if (view_) {
    view_->Clear();
    view_->hide();
  }
  ForgetGoneOutputs();
  for (const Attached& attached : outputs_) attached.output->Clear();
  // An Open waiting (a handler that ran in its wait closed the player) is given up.
  if (wasOpening) EndWaits();
}

void TMediaPlayer::Play() {
  // The form whose Open was given up is going away: its handler ends quietly.
  if (state_ == State::GivenUp) return;
  if (!IsOpen()) Fail(QStringLiteral("No video is open"));
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvSuperseded);
  notifyPending_ = true;
  switch (state_) {
    case State::Ready:
    case State::Ended:
      StartPlayback();
      return;
    default:
      // A Play that takes over goes on from where the playback stands, the last frame included;
      // one that comes while the player waits to try again starts with that try, no sooner.
      return;
  }
}

qint64 TMediaPlayer::PlaybackNowUs() {
  // While suspended the playback's time stands at the Suspend: Resume moves it on by the whole
  // suspension, so a playback started meanwhile starts there.
  return suspended_ ? suspendedAtUs_ : Clock().NowUs();
}

void TMediaPlayer::StartPlayback() {
  Clock().Cancel();
  const qint64 now = PlaybackNowUs();
  if (state_ == State::Ended) {
    // The replay's first frame follows the last one when that one's time is over, or now when the
    // Play comes later.
    originUs_ = std::max(now, lastEndUs_);
    // The kept first frame stands in for the next pass's, here and now: painted, unless the view
    // has put it straight on.
    if (kept_) {
      standInPass_ = lastPass_ + 1;
      Show(kept_);
      if (view_ && !view_->PutDirectly()) view_->repaint();
    }
  } else {
    originUs_ = now;
  }
  Become(State::Playing);
  Pump();
}

void TMediaPlayer::RetryNow() {
  if (state_ != State::WaitingToRetry) return;
  // The file by its name again: the next pass plays it, or fails once more. Another file may have
  // come under the name, so no kept frame stands in for the new pass's first.
  backend_->Reopen();
  originUs_ = PlaybackNowUs();
  Become(State::Playing);
  Pump();
}

void TMediaPlayer::Pump() {
  if (suspended_) return;
  if (state_ != State::Playing && state_ != State::LastFrameStands) return;
  for (;;) {
    const qint64 now = Clock().NowUs();
    if (state_ == State::LastFrameStands) {
      if (lastEndUs_ > now) {
        Clock().WakeAt(lastEndUs_, [this] { Pump(); });
        return;
      }
      Complete();
      return;
    }
    // The back end tells when the next one is there: the mark is set before looking, so that a
    // frame queued meanwhile is told.
    backendTag_->awaitingFrame.store(true);
    const VideoFrame* next = backend_->Front();
    if (!next) return;
    backendTag_->awaitingFrame.store(false);
    const bool first = next->Pass() != lastPass_;
    // A frame is shown at its time to within half a wake-up step, on either side.
    const qint64 lead = Clock().FrameLeadUs();
    // Far behind its time: the process did not run for a while (see "Not shown"), a pause.
    if (now - (originUs_ + next->StartTime()) > kGapUs) Delay(now - (originUs_ + next->StartTime()));
    const qint64 at = originUs_ + next->StartTime();
    if (at - lead > now) {
      Clock().WakeAt(at - lead, [this] { Pump(); });
      return;
    }
    // No faster than the screen refreshes: a frame due sooner after the last one shown waits for
    // the next refresh, by when its successor may be due and it is dropped.
    const qint64 nextShow = lastShownUs_ + ShowStepUs();
    if (!first && !next->IsLast() && !next->PassFailed() && nextShow - lead > now) {
      Clock().WakeAt(nextShow - lead, [this] { Pump(); });
      return;
    }
    std::unique_ptr<VideoFrame> frame = backend_->Take();
    lastPass_ = frame->Pass();
    if (frame->PassFailed()) {
      PlaybackFailed();
      return;
    }
    const bool last = frame->IsLast();
    if (last) {
      Become(State::LastFrameStands);
      lastEndUs_ = originUs_ + frame->EndTime();
    }
    // The kept first frame stood in for this one at the replay.
    if (first && lastPass_ == standInPass_) continue;
    std::shared_ptr<const VideoFrame> shown(std::move(frame));
    if (first) {
      // A pass begun midway (a random start) has none of the file's first frame to keep: the replay
      // then waits for the back end's.
      kept_ = lastPass_ == unkeptPass_ ? nullptr : shown;
    } else if (!last) {
      // Behind time (the GUI thread was held up): a frame whose successor is due already is not
      // shown.
      const VideoFrame* after = backend_->Front();
      if (after && after->Pass() == lastPass_ && originUs_ + after->StartTime() - lead <= now) continue;
    }
    Show(std::move(shown));
  }
}

qint64 TMediaPlayer::ShowStepUs() const {
  const QScreen* screen = display_ ? display_->screen() : nullptr;
  const qreal rate = screen ? screen->refreshRate() : 0;
  // A screen that tells no rate, or an absurd one, is taken for one of 60 Hz.
  return rate >= 20 && rate <= 1000 ? qint64(1000000 / rate) : 1000000 / 60;
}

void TMediaPlayer::Show(std::shared_ptr<const VideoFrame> frame) {
  lastShownUs_ = PlaybackNowUs();
  HandToOutputs(std::move(frame));
}

void TMediaPlayer::HandToOutputs(std::shared_ptr<const VideoFrame> frame) {
  shown_ = std::move(frame);
  // Nobody sees it: it is handed on at Resume.
  if (suspended_) return;
  ForgetGoneOutputs();
  if (!view_ && outputs_.empty()) return;
  // One frame shown, on however many outputs.
  CountFrame();
  const QSize before = view_ ? view_->FrameSize() : QSize();
  // Each output after the first may take the picture of one handed the frame before it, where it
  // shows the frame at the same size and part (a video on every monitor at the stored size).
  std::vector<VideoOutput*> handed;
  handed.reserve(outputs_.size() + 1);
  if (view_) {
    view_->SetFrame(shown_, handed);
    handed.push_back(view_.data());
  }
  for (const Attached& attached : outputs_) {
    attached.output->SetFrame(shown_, handed);
    handed.push_back(attached.output);
  }
  if (view_ && displayRect_.width() == 0 && displayRect_.height() == 0 && view_->FrameSize() != before)
    PlaceView();
  TellShownSize();
}

void TMediaPlayer::TellShownSize() {
  // The largest picture any output shows; not known when one of them does not tell.
  QSize largest(0, 0);
  bool known = true;
  const auto take = [&](const VideoOutput& output) {
    const QSize size = output.ShownSize();
    known = known && size.isValid() && !size.isEmpty();
    largest = largest.expandedTo(size);
  };
  if (view_) take(*view_);
  for (const Attached& attached : outputs_) take(*attached.output);
  if (!known) largest = QSize();
  if (backend_ && largest != toldShownSize_) backend_->SetShownSize(largest);
  toldShownSize_ = largest;
}

void TMediaPlayer::AddOutput(VideoOutput* output) {
  // The own output gets every frame already.
  if (!output || output == static_cast<VideoOutput*>(view_.data())) return;
  ForgetGoneOutputs();
  for (const Attached& attached : outputs_)
    if (attached.output == output) return;
  outputs_.push_back({output, output->Alive()});
  if (shown_) output->SetFrame(shown_);
}

void TMediaPlayer::RemoveOutput(VideoOutput* output) {
  std::erase_if(outputs_, [output](const Attached& attached) { return attached.output == output; });
}

void TMediaPlayer::ForgetGoneOutputs() {
  std::erase_if(outputs_, [](const Attached& attached) { return attached.alive.expired(); });
}

void TMediaPlayer::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  suspendedAtUs_ = Clock().NowUs();
  // No wake-up: the back end fills its few frames and sleeps.
  Clock().Cancel();
  // Uncovered, the window first shows the toolkit's own copy of it again, which the pictures put
  // straight onto the screen have passed by: it is given the standing picture now, so that no older
  // one comes back before Resume puts this one.
  ForgetGoneOutputs();
  if (view_) view_->update();
  for (const Attached& attached : outputs_)
    if (auto* widget = dynamic_cast<QWidget*>(attached.output)) widget->update();
}

void TMediaPlayer::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  Delay(Clock().NowUs() - suspendedAtUs_);
  // The picture that stood at Suspend, at once, before the next frame's time.
  if (shown_ && IsOpen()) HandToOutputs(shown_);
  if (state_ == State::WaitingToRetry) {
    Clock().WakeAt(retryAtUs_, [this] { RetryNow(); });
    return;
  }
  Pump();
}

void TMediaPlayer::Delay(qint64 us) {
  if (us <= 0) return;
  originUs_ += us;
  lastEndUs_ += us;
  lastShownUs_ += us;
  if (state_ == State::WaitingToRetry) retryAtUs_ += us;
}

void TMediaPlayer::Complete() {
  Clock().Cancel();
  Become(State::Ended);
  failures_ = 0;
  retryAtUs_ = 0;
  if (notifyPending_) {
    ResolveNotification(TMPNotifyValues::nvSuccessful);
  } else {
    // No form's Play waits: this is the player's own playback after a failure (the form whose
    // playback failed no longer replays it), and it goes on replaying the file.
    StartPlayback();
  }
}

void TMediaPlayer::PlaybackFailed() {
  Clock().Cancel();
  // Tried again after a second, then after twice as long each time, up to kLongestRetryUs; the
  // failure is reported once, to the playback that met it.
  const qint64 backoff = std::min(kFirstRetryUs << std::min(failures_, 5), kLongestRetryUs);
  ++failures_;
  retryAtUs_ = Clock().NowUs() + backoff;
  Become(State::WaitingToRetry);
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvFailure);
  Clock().WakeAt(retryAtUs_, [this] { RetryNow(); });
}

void TMediaPlayer::SetDisplay(QWidget* display) {
  display_ = display;
  PlaceView();
}

void TMediaPlayer::SetDisplayRect(const QRect& rect) {
  if (!IsOpen()) return;
  displayRect_ = rect;
  PlaceView();
}

void TMediaPlayer::PlaceView() {
  if (!IsOpen() || !display_) {
    if (view_) view_->hide();
    return;
  }
  if (!view_) {
    view_ = new VideoView(display_);
  } else if (view_->parentWidget() != display_) {
    view_->setParent(display_);
  }
  QRect rect = displayRect_;
  if (rect.width() == 0 && rect.height() == 0)
    rect.setSize(view_->FrameSize().isValid() ? view_->FrameSize() : videoSize_);
  view_->Place(rect);
  view_->raise();
  view_->show();
}

void TMediaPlayer::ResolveNotification(TMPNotifyValues value) {
  notifyPending_ = false;
  // Queued on this object: it runs from the event loop after the current handler, and not at all
  // once the player is gone.
  QMetaObject::invokeMethod(
      this, [this, value] { Deliver(value); }, Qt::QueuedConnection);
}

void TMediaPlayer::Deliver(TMPNotifyValues value) {
  // Not inside a handler whose Open waits: held until no Open waits any more.
  if (g_openWaits > 0) {
    HeldNotifications().push_back({this, value, 0});
    return;
  }
  notifyValue_ = value;
  if (!OnNotify) return;
  const std::function<void()> handler = OnNotify;
  Guard(handler);
}

void TMediaPlayer::PrepareNext(const std::string& fileName) {
  // A verdict still on its way belongs to the file replaced here: it is not told.
  const int serial = ++nextSerial_;
  next_.state = NextState::Opening;
  next_.name = fileName;
  next_.size = QSize();
  next_.error.clear();
  std::string absolute;
  QString refusal = Refusal(fileName, absolute);
  if (refusal.isEmpty() && !next_.source) {
    try {
      auto tag = std::make_shared<SourceTag>();
      next_.source = MakeSource(tag);
      next_.tag = std::move(tag);
    } catch (const TMediaPlayerError& error) {
      // The module could not be loaded: Open would say so too.
      refusal = QString::fromStdString(error.what());
    }
  }
  if (!refusal.isEmpty()) {
    if (next_.source) next_.source->Close();
    next_.state = NextState::Failed;
    next_.error = refusal.toStdString();
    QMetaObject::invokeMethod(
        this, [this, serial] { DeliverNextVerdict(serial); }, Qt::QueuedConnection);
    return;
  }
  // The opening it had begun is given up first, so that its verdict, should it come meanwhile, is
  // not taken for this file's.
  next_.source->Close();
  next_.tag->serial = serial;
  next_.source->Open(absolute, kOpenTimeoutMs);
}

void TMediaPlayer::OnNextOpened(const MediaVerdict& verdict) {
  const QString message = VerdictMessage(verdict, next_.name);
  if (message.isEmpty()) {
    next_.state = NextState::Ready;
    next_.size = verdict.size;
  } else {
    next_.source->Close();
    next_.state = NextState::Failed;
    next_.error = message.toStdString();
  }
  QMetaObject::invokeMethod(
      this, [this, serial = nextSerial_] { DeliverNextVerdict(serial); }, Qt::QueuedConnection);
}

void TMediaPlayer::DeliverNextVerdict(int serial) {
  if (g_openWaits > 0) {
    HeldNotifications().push_back({this, std::nullopt, serial});
    return;
  }
  // Replaced by a later PrepareNext, or played already.
  if (serial != nextSerial_ || (next_.state != NextState::Ready && next_.state != NextState::Failed)) return;
  if (!OnNextVerdict) return;
  const std::function<void()> handler = OnNextVerdict;
  Guard(handler);
}

void TMediaPlayer::PlayNext(const QRect& displayRect) {
  if (next_.state != NextState::Ready) Fail(QStringLiteral("No next video is ready to play"));
  // The old file's playback ends here, taken over.
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvSuperseded);
  Clock().Cancel();
  // An Open waiting (PlayNext from a handler that ran in its wait) is taken over: it returns
  // quietly and the file played here stands.
  const bool wasOpening = state_ == State::Opening;
  ++openSerial_;
  verdict_.reset();
  if (state_ != State::Closed) Become(State::Closed);

  std::unique_ptr<MediaSource> old = std::exchange(backend_, std::move(next_.source));
  backendTag_ = std::exchange(next_.tag, nullptr);
  backendTag_->serial = openSerial_.load();
  // The next file's back end has been told no shown size: the first frame handed on tells it.
  toldShownSize_ = QSize();
  fileName_ = std::move(next_.name);
  videoSize_ = next_.size;
  next_ = Next{};
  ++nextSerial_;
  failures_ = 0;
  retryAtUs_ = 0;
  lastPass_ = -1;
  standInPass_ = -1;
  unkeptPass_ = -1;
  kept_.reset();
  lastShownUs_ = std::numeric_limits<qint64>::min() / 2;
  Become(State::Ready);

  // The view goes to its new place still showing the old file's last frame; no paint runs before
  // the new first frame has replaced it, a few lines below.
  displayRect_ = displayRect;
  PlaceView();
  if (view_ && display_ && displayRect.width() == 0 && displayRect.height() == 0)
    view_->Place(QRect(displayRect.topLeft(), videoSize_));
  notifyPending_ = true;
  originUs_ = PlaybackNowUs();
  // Suspended, the new first frame is shown at Resume, and not the old file's last one before it.
  if (suspended_) shown_.reset();
  Become(State::Playing);
  // The first frame is queued since the verdict: it is due now, and shown at once.
  Pump();
  if (view_ && view_->isVisible() && !view_->PutDirectly()) view_->repaint();
  Retire(std::move(old));
  if (wasOpening) EndWaits();
}

void TMediaPlayer::Retire(std::unique_ptr<MediaSource> source) {
  if (!source) return;
  std::erase_if(retired_, [](Retired& retired) {
    if (!retired.done->load()) return false;
    retired.thread.join();
    return true;
  });
  // A test's back end never blocks, and is not made for other threads.
  if (maker_) return;
  // Closing stops the back end's decoding thread, which may be in the middle of a large frame:
  // that wait is no business of the GUI thread.
  auto done = std::make_shared<std::atomic<bool>>(false);
  retired_.push_back({std::thread([source = std::move(source), done]() mutable {
                        source.reset();
                        done->store(true);
                      }),
                      done});
}

void TMediaPlayer::SetStartFraction(double fraction) {
  startFraction_ = fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

}  // namespace brisolet::platform
