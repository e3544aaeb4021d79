#include "platform/media/MediaPlayer.h"

#include <QFile>
#include <QScreen>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/controls/Guard.h"
#include "platform/files/RegularFile.h"
#include "platform/files/SystemPath.h"
#include "platform/media/MediaPlayerBackend.h"
#include "platform/media/MediaPlayerModule.h"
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

}  // namespace

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() {
  // The back end's thread is stopped before anything it could call on goes.
  backend_.reset();
  Clock().Cancel();
  delete view_.data();
}

void TMediaPlayer::UseBackend(TMediaBackendMaker maker, TMediaClock* clock) {
  Close();
  backend_.reset();
  Clock().Cancel();
  maker_ = std::move(maker);
  clock_ = clock;
}

void TMediaPlayer::EnsureBackend() {
  if (backend_) return;
  TMediaEvents events;
  // From the back end's thread: the frame is looked at from the event loop.
  events.frameQueued = [this] {
    QMetaObject::invokeMethod(
        this, [this] { Pump(); }, Qt::QueuedConnection);
  };
  if (maker_) {
    backend_ = maker_(events);
    return;
  }
  // The first time in the process this loads the module and FFmpeg's libraries.
  const TMediaBackendFactory create = TMediaPlayerModule::Get();
  backend_.reset(create(events));
}

void TMediaPlayer::Open() {
  Close();
  if (fileName_.empty()) Fail(QStringLiteral("No video file is named"));
  // The name's bytes go to the system and the back end unchanged (a Linux name need not be UTF-8);
  // a message shows them decoded as the system's file names are, and shortened.
  const QString path = QFile::decodeName(QByteArray::fromStdString(files::NameForMessage(fileName_)));
  if (files::FileNameTooLong(fileName_))
    Fail(QStringLiteral("The video file name %1 is longer than the system takes").arg(path));
  const std::filesystem::path name = files::PathFromName(fileName_);
  {
    // Looked at before anything opens it, and opened without blocking: a named pipe, a terminal or
    // a device would otherwise hold the GUI thread in open() or in the back end's first read.
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored))
      Fail(QStringLiteral("%1 is a folder, not a video file").arg(path));
    const files::OpenedFile opened = files::OpenRegularFile(name);
    const QString reason = QString::fromStdString(std::generic_category().message(opened.error));
    switch (opened.refused) {
      case files::Refusal::None:
      case files::Refusal::TooLarge:
        break;
      case files::Refusal::Missing:
        Fail(QStringLiteral("The video file %1 does not exist").arg(path));
      case files::Refusal::NotRegular:
        Fail(QStringLiteral("The file %1 is not a playable video (it is not a regular file)").arg(path));
      case files::Refusal::TooLong:
        Fail(QStringLiteral("The video file name %1 is longer than the system takes").arg(path));
      case files::Refusal::Denied:
      case files::Refusal::Failed:
        Fail(QStringLiteral("The video file %1 cannot be read (%2)").arg(path, reason));
    }
  }

  EnsureBackend();
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(name, ignored);
  if (absolute.empty()) absolute = name;
  const TMediaVerdict verdict = backend_->Open(files::NameFromPath(absolute), kOpenTimeoutMs);
  const QString detail = WithoutFinalStop(verdict.detail);
  switch (verdict.kind) {
    case TMediaVerdict::Loaded:
      break;
    case TMediaVerdict::TimedOut:
      Fail(QStringLiteral("The video file %1 did not open within %2 seconds")
               .arg(path)
               .arg(kOpenTimeoutMs / 1000));
    case TMediaVerdict::NotAVideo:
      if (detail.isEmpty()) Fail(QStringLiteral("The file %1 is not a playable video").arg(path));
      Fail(QStringLiteral("The file %1 is not a playable video (%2)").arg(path, detail));
    case TMediaVerdict::NoVideo:
      Fail(QStringLiteral("The file %1 holds no video").arg(path));
    case TMediaVerdict::NoDecoder:
      Fail(QStringLiteral("The video file %1 uses the %2 codec, which this build cannot decode%3")
               .arg(path, detail.isEmpty() ? QStringLiteral("unknown") : detail,
                    QLatin1String(kMissingDecoderHint)));
    case TMediaVerdict::TooLarge:
      Fail(QStringLiteral("The video file %1 has frames of %2 x %3 pixels, larger than the %4 x %4 this "
                          "player shows")
               .arg(path)
               .arg(verdict.size.width())
               .arg(verdict.size.height())
               .arg(kMediaLargestSide));
    case TMediaVerdict::NoPicture:
      Fail(QStringLiteral("The video file %1 holds no frame that can be decoded").arg(path));
  }

  open_ = true;
  firstFrameNext_ = true;
  lastShownUs_ = std::numeric_limits<qint64>::min() / 2;
  videoSize_ = verdict.size;
  displayRect_ = QRect(0, 0, 0, 0);
  PlaceView();
}

void TMediaPlayer::Close() {
  if (!open_) return;
  // The playback ends here; its notification is resolved before anything else can happen.
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvAborted);
  Clock().Cancel();
  open_ = false;
  playing_ = false;
  lastStands_ = false;
  atEnd_ = false;
  skipFirst_ = false;
  firstFrameNext_ = false;
  retrying_ = false;
  failures_ = 0;
  retryAtUs_ = 0;
  backend_->Close();
  displayRect_ = QRect(0, 0, 0, 0);
  videoSize_ = QSize();
  if (view_) {
    view_->Clear();
    view_->hide();
  }
}

void TMediaPlayer::Play() {
  if (!open_) Fail(QStringLiteral("No video is open"));
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvSuperseded);
  notifyPending_ = true;
  // A Play takes over from the player's own retries.
  retrying_ = false;
  // A Play that takes over goes on from where the playback stands, the last frame included.
  if (playing_) return;
  StartPlayback();
}

void TMediaPlayer::StartPlayback() {
  Clock().Cancel();
  const qint64 now = Clock().NowUs();
  if (atEnd_) {
    atEnd_ = false;
    // The replay's first frame follows the last one when that one's time is over, or now when the
    // Play comes later; after a failed playback, not before the back-off is over.
    originUs_ = std::max({now, lastEndUs_, retryAtUs_});
    // The kept first frame stands in for the back end's, here and now: painted, unless the view has
    // put it straight on.
    if (view_ && view_->ShowFirstFrame()) {
      skipFirst_ = true;
      if (!view_->PutDirectly()) view_->repaint();
    }
  } else {
    originUs_ = std::max(now, retryAtUs_);
  }
  playing_ = true;
  Pump();
}

void TMediaPlayer::Pump() {
  if (!open_ || !playing_) return;
  for (;;) {
    const qint64 now = Clock().NowUs();
    if (lastStands_) {
      if (lastEndUs_ > now) {
        Clock().WakeAt(lastEndUs_, [this] { Pump(); });
        return;
      }
      Complete();
      return;
    }
    const TVideoFrame* next = backend_->Front();
    // The back end tells when the next one is there.
    if (!next) return;
    // A frame is shown at its time to within half a wake-up step, on either side.
    const qint64 lead = Clock().FrameLeadUs();
    const qint64 at = originUs_ + next->StartTime();
    if (at - lead > now) {
      Clock().WakeAt(at - lead, [this] { Pump(); });
      return;
    }
    // No faster than the screen refreshes: a frame due sooner after the last one shown waits for
    // the next refresh, by when its successor may be due and it is dropped.
    const qint64 nextShow = lastShownUs_ + ShowStepUs();
    if (!firstFrameNext_ && !next->IsLast() && !next->PassFailed() && nextShow - lead > now) {
      Clock().WakeAt(nextShow - lead, [this] { Pump(); });
      return;
    }
    std::unique_ptr<TVideoFrame> frame = backend_->Take();
    if (frame->PassFailed()) {
      firstFrameNext_ = true;
      PlaybackFailed();
      return;
    }
    const bool first = firstFrameNext_;
    const bool last = frame->IsLast();
    firstFrameNext_ = last;
    if (last) {
      lastStands_ = true;
      lastEndUs_ = originUs_ + frame->EndTime();
    }
    if (first && skipFirst_) {
      skipFirst_ = false;
      continue;
    }
    skipFirst_ = false;
    // Behind time (the GUI thread was held up): a frame whose successor is due already is not shown.
    if (!first && !last) {
      const TVideoFrame* after = backend_->Front();
      if (after && originUs_ + after->StartTime() - lead <= now) continue;
    }
    Show(std::move(frame), first);
  }
}

qint64 TMediaPlayer::ShowStepUs() const {
  const QScreen* screen = display_ ? display_->screen() : nullptr;
  const qreal rate = screen ? screen->refreshRate() : 0;
  // A screen that tells no rate, or an absurd one, is taken for one of 60 Hz.
  return rate >= 20 && rate <= 1000 ? qint64(1000000 / rate) : 1000000 / 60;
}

void TMediaPlayer::Show(std::shared_ptr<const TVideoFrame> frame, bool first) {
  lastShownUs_ = Clock().NowUs();
  if (!view_) return;
  const QSize before = view_->FrameSize();
  view_->SetFrame(std::move(frame), first);
  if (displayRect_.width() == 0 && displayRect_.height() == 0 && view_->FrameSize() != before) PlaceView();
}

void TMediaPlayer::Complete() {
  Clock().Cancel();
  lastStands_ = false;
  playing_ = false;
  atEnd_ = true;
  failures_ = 0;
  retryAtUs_ = 0;
  if (notifyPending_) {
    ResolveNotification(TMPNotifyValues::nvSuccessful);
  } else if (retrying_) {
    // The file plays again after a failure: the player goes on replaying it, as the form whose
    // playback failed no longer does.
    StartPlayback();
  }
}

void TMediaPlayer::PlaybackFailed() {
  Clock().Cancel();
  lastStands_ = false;
  playing_ = false;
  atEnd_ = true;
  skipFirst_ = false;
  // Tried again after a second, then after twice as long each time, up to kLongestRetryUs; the
  // failure is reported once, to the playback that met it.
  const qint64 backoff = std::min(kFirstRetryUs << std::min(failures_, 5), kLongestRetryUs);
  ++failures_;
  lastEndUs_ = Clock().NowUs();
  retryAtUs_ = lastEndUs_ + backoff;
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvFailure);
  retrying_ = true;
  Clock().WakeAt(retryAtUs_, [this] {
    if (open_ && retrying_ && !playing_) StartPlayback();
  });
}

void TMediaPlayer::SetDisplay(QWidget* display) {
  display_ = display;
  PlaceView();
}

void TMediaPlayer::SetDisplayRect(const QRect& rect) {
  if (!open_) return;
  displayRect_ = rect;
  PlaceView();
}

void TMediaPlayer::PlaceView() {
  if (!open_ || !display_) {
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
  view_->setGeometry(rect);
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
  notifyValue_ = value;
  if (!OnNotify) return;
  const std::function<void()> handler = OnNotify;
  Guard(handler);
}

}  // namespace brisolet::platform
