// The player's media stack on Qt Multimedia (GStreamer beneath), built as the module
// libbrisolet_media.so that TMediaPlayer loads at its first Open. Only this module links Qt
// Multimedia.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include "platform/MediaPlayerBackend.h"

namespace brisolet::platform {
namespace {

class QtVideoFrame : public TVideoFrame {
 public:
  explicit QtVideoFrame(const QVideoFrame& frame) : frame_(frame) {}
  QSize Size() const override { return frame_.size(); }
  // The conversion is the costly part; it happens only for the frame that is painted.
  QImage ToImage() const override { return frame_.toImage(); }

 private:
  QVideoFrame frame_;
};

// Loads `url` in a player of its own on a worker thread, whose event loop carries that player's
// messages, and waits (blocking, processing no event of the calling thread) for its verdict.
TMediaVerdict CheckFile(const QUrl& url, int timeoutMs) {
  auto verdict = std::make_shared<TMediaVerdict>();
  QThread* worker = QThread::create([url, verdict, timeoutMs] {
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
                         verdict->kind = TMediaVerdict::Loaded;
                         verdict->hasVideo = player.hasVideo();
                       } else if (status == QMediaPlayer::InvalidMedia) {
                         verdict->kind = TMediaVerdict::Invalid;
                         verdict->error = firstError.isEmpty() ? player.errorString() : firstError;
                       } else {
                         return;
                       }
                       decided = true;
                       loop.quit();
                     });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    player.setSource(url);
    if (!decided) loop.exec();
  });
  worker->start();
  // The worker ends by itself at its own time limit; the extra margin only covers a back end that
  // hangs while tearing its player down. Then the thread is left to finish on its own.
  if (!worker->wait(QDeadlineTimer(timeoutMs + 5000))) {
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    return TMediaVerdict{};
  }
  delete worker;
  return *verdict;
}

// One QMediaPlayer drawing into a QVideoSink. The connections have this object as their context, so
// the player's and the sink's signals reach the events on this object's (the GUI) thread, and not
// at all once it is gone.
class QtMediaBackend : public QObject, public TMediaBackend {
 public:
  explicit QtMediaBackend(const TMediaEvents& events) : events_(events) {
    // The first one in the process loads Qt Multimedia's back end and GStreamer: a few hundred ms.
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(sink_);
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
      if (events_.statusChanged) events_.statusChanged(StatusOf(status));
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] {
      if (events_.errorOccurred) events_.errorOccurred();
    });
    // The player sends an empty frame when it stops; the last picture stays.
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      if (frame.isValid() && events_.frameArrived) events_.frameArrived(std::make_unique<QtVideoFrame>(frame));
    });
  }

  ~QtMediaBackend() override {
    // The back end's last signals must not reach a player half torn down.
    player_->disconnect(this);
    sink_->disconnect(this);
    delete player_;
    delete sink_;
  }

  QtMediaBackend(const QtMediaBackend&) = delete;
  QtMediaBackend& operator=(const QtMediaBackend&) = delete;

  TMediaVerdict Probe(const QUrl& file, int timeoutMs) override { return CheckFile(file, timeoutMs); }
  void SetSource(const QUrl& file) override { player_->setSource(file); }
  void Play() override { player_->play(); }
  void Stop() override { player_->stop(); }

 private:
  static TMediaStatus StatusOf(QMediaPlayer::MediaStatus status) {
    switch (status) {
      case QMediaPlayer::LoadedMedia:
      case QMediaPlayer::BufferingMedia:
      case QMediaPlayer::BufferedMedia:
        return TMediaStatus::Loaded;
      case QMediaPlayer::EndOfMedia:
        return TMediaStatus::EndOfMedia;
      default:
        return TMediaStatus::Other;
    }
  }

  TMediaEvents events_;
  QMediaPlayer* player_ = nullptr;
  QVideoSink* sink_ = nullptr;
};

}  // namespace
}  // namespace brisolet::platform

extern "C" brisolet::platform::TMediaBackend* BRISOLET_MEDIA_BACKEND_FACTORY(
    const brisolet::platform::TMediaEvents& events) {
  return new brisolet::platform::QtMediaBackend(events);
}
