#include "platform/MediaPlayer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/Guard.h"
#include "platform/VideoView.h"

namespace brisolet::platform {

namespace {

// What the worker thread's player made of a file.
struct Verdict {
  enum Kind { TimedOut, Loaded, Invalid };
  Kind kind = TimedOut;
  bool hasVideo = false;
  QString error;  // the back end's text for Invalid
};

// Loads `url` in a player of its own on a worker thread, whose event loop carries that player's
// messages, and waits (blocking, processing no event of the GUI thread) for its verdict.
Verdict CheckFile(const QUrl& url) {
  auto verdict = std::make_shared<Verdict>();
  QThread* worker = QThread::create([url, verdict] {
    QMediaPlayer player;
    QEventLoop loop;
    QString firstError;
    bool decided = false;
    QObject::connect(&player, &QMediaPlayer::errorOccurred, &loop,
                     [&](QMediaPlayer::Error, const QString& text) {
                       if (firstError.isEmpty()) firstError = text;
                     });
    QObject::connect(&player, &QMediaPlayer::mediaStatusChanged, &loop,
                     [&](QMediaPlayer::MediaStatus status) {
                       if (decided) return;
                       if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
                         verdict->kind = Verdict::Loaded;
                         verdict->hasVideo = player.hasVideo();
                       } else if (status == QMediaPlayer::InvalidMedia) {
                         verdict->kind = Verdict::Invalid;
                         verdict->error = firstError.isEmpty() ? player.errorString() : firstError;
                       } else {
                         return;
                       }
                       decided = true;
                       loop.quit();
                     });
    QTimer::singleShot(TMediaPlayer::kOpenTimeoutMs, &loop, &QEventLoop::quit);
    player.setSource(url);
    if (!decided) loop.exec();
  });
  worker->start();
  // The worker ends by itself at its own time limit; the extra margin only covers a back end that
  // hangs while tearing its player down. Then the thread is left to finish on its own.
  if (!worker->wait(QDeadlineTimer(TMediaPlayer::kOpenTimeoutMs + 5000))) {
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    return Verdict{};
  }
  delete worker;
  return *verdict;
}

// The back end's texts end in "."; ours get theirs from the error box.
QString WithoutFinalStop(QString text) {
  text = text.trimmed();
  while (text.endsWith(u'.')) text.chop(1);
  return text;
}

[[noreturn]] void Fail(const QString& message) { throw TMediaPlayerError(message.toStdString()); }

}  // namespace

TMediaPlayer::TMediaPlayer(QObject* owner) : QObject(owner) {}

TMediaPlayer::~TMediaPlayer() {
  // The back end's last signals must not reach a player half torn down.
  if (player_) {
    player_->disconnect(this);
    sink_->disconnect(this);
    delete player_;
    delete sink_;
  }
  delete view_.data();
}

void TMediaPlayer::EnsureMediaStack() {
  if (player_) return;
  // Loads Qt Multimedia's back end and GStreamer: the first time in the process, a few hundred ms.
  player_ = new QMediaPlayer(this);
  sink_ = new QVideoSink(this);
  player_->setVideoSink(sink_);
  connect(player_, &QMediaPlayer::mediaStatusChanged, this,
          [this](QMediaPlayer::MediaStatus status) { OnStatusChanged(status); });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this] { OnError(); });
  connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) { OnFrame(frame); });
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
  const Verdict verdict = CheckFile(url);
  switch (verdict.kind) {
    case Verdict::TimedOut:
      Fail(QStringLiteral("The video file %1 did not open within %2 seconds")
               .arg(path)
               .arg(kOpenTimeoutMs / 1000));
    case Verdict::Invalid:
      // GStreamer's only sign of a codec it has no decoder for is this text.
      if (verdict.error.contains(QStringLiteral("missing a plug-in"), Qt::CaseInsensitive))
        Fail(QStringLiteral("The video file %1 uses a codec that cannot be played here").arg(path));
      Fail(QStringLiteral("The file %1 is not a playable video (%2)").arg(path, WithoutFinalStop(verdict.error)));
    case Verdict::Loaded:
      if (!verdict.hasVideo) Fail(QStringLiteral("The file %1 holds no video").arg(path));
      break;
  }

  sourceReady_ = false;
  player_->setSource(url);
  open_ = true;
  displayRect_ = QRect(0, 0, 0, 0);
  PlaceView();
}

void TMediaPlayer::Close() {
  if (!open_) return;
  // The playback ends here; its notification is resolved before the back end can report anything
  // of its own about the stop.
  if (notifyPending_) ResolveNotification(TMPNotifyValues::nvAborted);
  open_ = false;
  sourceReady_ = false;
  player_->stop();
  player_->setSource(QUrl());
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
  // At the end of the media Qt's player starts again from the beginning by itself.
  player_->play();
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

void TMediaPlayer::OnFrame(const QVideoFrame& frame) {
  // Frames still queued from a file closed since are not this opening's.
  if (!open_ || !sourceReady_ || !view_ || !frame.isValid()) return;
  const QSize before = view_->FrameSize();
  view_->SetFrame(frame);
  if (displayRect_.width() == 0 && displayRect_.height() == 0 && view_->FrameSize() != before) PlaceView();
}

void TMediaPlayer::OnStatusChanged(int status) {
  switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
      if (open_) sourceReady_ = true;
      break;
    case QMediaPlayer::EndOfMedia:
      if (notifyPending_) ResolveNotification(TMPNotifyValues::nvSuccessful);
      break;
    default:
      break;
  }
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
