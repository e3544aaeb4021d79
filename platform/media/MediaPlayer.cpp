#include "platform/media/MediaPlayer.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>

#include "platform/controls/Guard.h"
#include "platform/media/MediaPlayerBackend.h"
#include "platform/media/MediaPlayerModule.h"
#include "platform/media/VideoView.h"

namespace brisolet::platform {

namespace {

// The back end's texts end in "."; ours get theirs from the error box.
QString WithoutFinalStop(QString text) {
  text = text.trimmed();
  while (text.endsWith(u'.')) text.chop(1);
  return text;
}

[[noreturn]] void Fail(const QString& message) { throw TMediaPlayerError(message.toStdString()); }

}  // namespace

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {
  lastFrameTimer_.setSingleShot(true);
  lastFrameTimer_.setTimerType(Qt::PreciseTimer);
  connect(&lastFrameTimer_, &QTimer::timeout, this, [this] { OnLastFrameOver(); });
}

TMediaPlayer::~TMediaPlayer() {
  // The back end says nothing more once it is gone.
  backend_.reset();
  delete view_.data();
}

void TMediaPlayer::EnsureMediaStack() {
  if (backend_) return;
  // The first time in the process this loads the module, Qt Multimedia's back end and GStreamer:
  // a few hundred ms.
  const TMediaBackendFactory create = TMediaPlayerModule::Get();
  TMediaEvents events;
  events.statusChanged = [this](TMediaStatus status) { OnStatusChanged(status); };
  events.errorOccurred = [this] { OnError(); };
  events.frameArrived = [this](std::unique_ptr<TVideoFrame> frame) { OnFrame(std::move(frame)); };
  backend_.reset(create(events));
}

void TMediaPlayer::Open() {
  Close();
  if (fileName_.empty()) Fail(QStringLiteral("No video file is named"));
  const QString path = QString::fromUtf8(fileName_);
  const QFileInfo info(path);
  if (!info.exists()) Fail(QStringLiteral("The video file %1 does not exist").arg(path));
  if (info.isDir()) Fail(QStringLiteral("%1 is a folder, not a video file").arg(path));
  {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      Fail(QStringLiteral("The video file %1 cannot be read (%2)").arg(path, file.errorString()));
  }

  EnsureMediaStack();
  const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
  const TMediaVerdict verdict = backend_->Probe(url, kOpenTimeoutMs);
  switch (verdict.kind) {
    case TMediaVerdict::TimedOut:
      Fail(QStringLiteral("The video file %1 did not open within %2 seconds")
               .arg(path)
               .arg(kOpenTimeoutMs / 1000));
    case TMediaVerdict::Invalid:
      // GStreamer's only sign of a codec it has no decoder for is this text.
      if (verdict.error.contains(QStringLiteral("missing a plug-in"), Qt::CaseInsensitive))
        Fail(QStringLiteral("The video file %1 uses a codec that cannot be played here").arg(path));
      Fail(QStringLiteral("The file %1 is not a playable video (%2)").arg(path, WithoutFinalStop(verdict.error)));
    case TMediaVerdict::Loaded:
      if (!verdict.hasVideo) Fail(QStringLiteral("The file %1 holds no video").arg(path));
      break;
  }

  sourceReady_ = false;
  firstFrameNext_ = true;
  atEnd_ = false;
  backend_->SetSource(url);
  open_ = true;
  displayRect_ = QRect(0, 0, 0, 0);
  PlaceView();
}

void TMediaPlayer::Close() {
  if (!open_) return;
  // The playback ends here; its notification is resolved before the back end can report anything
  // of its own about the stop.
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvAborted);
  lastFrameTimer_.stop();
  open_ = false;
  sourceReady_ = false;
  firstFrameNext_ = false;
  atEnd_ = false;
  backend_->Stop();
  backend_->SetSource(QUrl());
  displayRect_ = QRect(0, 0, 0, 0);
  if (view_) {
    view_->Clear();
    view_->hide();
  }
}

void TMediaPlayer::Play() {
  if (!open_) Fail(QStringLiteral("No video is open"));
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvSuperseded);
  notifyPending_ = true;
  // A Play that takes over while the last frame stands keeps lastFrameTimer_: it ends with that
  // frame's time, as the playback it supersedes would have. A timer left from the playback before
  // must not end a replay.
  const bool fromStart = atEnd_;
  atEnd_ = false;
  if (fromStart) lastFrameTimer_.stop();
  // The back end's first frame comes some ms after the rewind: the kept one stands in for it from
  // now on. On the screen here and now, before the back end is asked to resume, so that what the
  // back end sets in motion cannot put it off: painted, unless the view has put it straight on.
  if (fromStart && view_ && view_->ShowFirstFrame() && !view_->PutDirectly()) view_->repaint();
  backend_->Play(fromStart);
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
  if (rect.width() == 0 && rect.height() == 0) rect.setSize(view_->FrameSize());
  view_->setGeometry(rect);
  view_->raise();
  view_->show();
}

void TMediaPlayer::OnFrame(std::unique_ptr<TVideoFrame> frame) {
  // Frames still queued from a file closed since are not this opening's.
  if (!open_ || !sourceReady_ || !frame) return;
  if (frame->IsLast()) {
    // The playback ends when the last frame's own time is over; the back end's end of media comes
    // only after that. A little earlier still (kEndLeadMs, up to half the frame's time), so that
    // the replay's first frame, which reaches the screen through the notification, the program's
    // Play and a paint, replaces this one no later than its time.
    const qint64 shownMs = (frame->EndTime() - frame->StartTime() + 500) / 1000;
    lastFrameTimer_.start(int(shownMs - std::min<qint64>(kEndLeadMs, shownMs / 2)));
  }
  if (!view_) return;
  const QSize before = view_->FrameSize();
  view_->SetFrame(std::move(frame), firstFrameNext_);
  firstFrameNext_ = false;
  if (displayRect_.width() == 0 && displayRect_.height() == 0 && view_->FrameSize() != before) PlaceView();
}

void TMediaPlayer::OnStatusChanged(TMediaStatus status) {
  switch (status) {
    case TMediaStatus::Loaded:
      if (open_) sourceReady_ = true;
      break;
    case TMediaStatus::EndOfMedia:
      // No news when the last frame's time has ended the playback already.
      if (open_) Complete(TPlaybackEnd::EndOfMedia);
      break;
    case TMediaStatus::Other:
      break;
  }
}

void TMediaPlayer::OnLastFrameOver() {
  if (open_) Complete(TPlaybackEnd::LastFrameTime);
}

void TMediaPlayer::Complete(TPlaybackEnd how) {
  // The back end's end of media can come first when the last frame came late.
  lastFrameTimer_.stop();
  atEnd_ = true;
  if (!notifyPending_) return;
  lastEnd_ = how;
  ResolveNotification(TMPNotifyValues::nvSuccessful);
}

void TMediaPlayer::OnError() {
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvFailure);
}

void TMediaPlayer::ResolveNotification(TMPNotifyValues value) {
  notifyPending_ = false;
  // Queued on this object: it runs from the event loop after the current handler, and not at all
  // once the player is gone.
  QMetaObject::invokeMethod(this, [this, value] { Deliver(value); }, Qt::QueuedConnection);
}

void TMediaPlayer::Deliver(TMPNotifyValues value) {
  notifyValue_ = value;
  if (!OnNotify) return;
  const std::function<void()> handler = OnNotify;
  Guard(handler);
}

}  // namespace brisolet::platform
