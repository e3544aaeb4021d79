// The player's media stack on Qt Multimedia (GStreamer beneath), built as the module
// libbrisolet_media.so that TMediaPlayer loads at its first Open. Only this module links Qt
// Multimedia.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/media/MediaPlayerBackend.h"

#ifdef BRISOLET_HAVE_SWSCALE
extern "C" {
#include <libswscale/swscale.h>
}
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRISOLET_STRETCH_AVX2 1
#endif
#endif

namespace brisolet::platform {
namespace {

#ifdef BRISOLET_HAVE_SWSCALE
// libswscale's name for a frame's pixel format, and whether its chroma planes come swapped (YV12);
// AV_PIX_FMT_NONE for those it is not given.
struct SourceFormat {
  AVPixelFormat format = AV_PIX_FMT_NONE;
  bool swapChroma = false;
};

SourceFormat SwsFormatOf(QVideoFrameFormat::PixelFormat format) {
  // Qt's packed RGB names give the bytes in memory order, as libswscale's do.
  switch (format) {
    case QVideoFrameFormat::Format_YUV420P: return {AV_PIX_FMT_YUV420P};
    case QVideoFrameFormat::Format_YV12: return {AV_PIX_FMT_YUV420P, true};
    case QVideoFrameFormat::Format_YUV422P: return {AV_PIX_FMT_YUV422P};
    case QVideoFrameFormat::Format_NV12: return {AV_PIX_FMT_NV12};
    case QVideoFrameFormat::Format_NV21: return {AV_PIX_FMT_NV21};
    case QVideoFrameFormat::Format_UYVY: return {AV_PIX_FMT_UYVY422};
    case QVideoFrameFormat::Format_YUYV: return {AV_PIX_FMT_YUYV422};
    case QVideoFrameFormat::Format_BGRA8888: return {AV_PIX_FMT_BGRA};
    case QVideoFrameFormat::Format_BGRX8888: return {AV_PIX_FMT_BGR0};
    case QVideoFrameFormat::Format_RGBA8888: return {AV_PIX_FMT_RGBA};
    case QVideoFrameFormat::Format_RGBX8888: return {AV_PIX_FMT_RGB0};
    case QVideoFrameFormat::Format_ARGB8888: return {AV_PIX_FMT_ARGB};
    case QVideoFrameFormat::Format_XRGB8888: return {AV_PIX_FMT_0RGB};
    case QVideoFrameFormat::Format_ABGR8888: return {AV_PIX_FMT_ABGR};
    case QVideoFrameFormat::Format_XBGR8888: return {AV_PIX_FMT_0BGR};
    default: return {};
  }
}

bool IsYuv420(AVPixelFormat format) {
  return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_NV12 || format == AV_PIX_FMT_NV21;
}

bool IsYuv(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_NV21:
    case AV_PIX_FMT_UYVY422:
    case AV_PIX_FMT_YUYV422:
      return true;
    default:
      return false;
  }
}

// One row of the stretch: line[x] = in[columns[x]] for x < width, the columns rising.
//
// The rows are written once and read only by the X server (or the next paint), and the writing is
// what the stretch costs: a plain store first reads the cache line it writes. Where the processor
// has AVX2, eight target pixels at a time are picked from the eight source pixels at their first
// column (one permute, wherever the eight span no more than eight, as in any widening) and written
// past the cache. Measured in the saver, 640 x 480 at 800 x 600: 0.27 ms a frame against 0.55 ms.
// A caller that used the streaming path ends with StretchRowsDone() before anyone reads the rows.
void StretchRowPlain(quint32* line, const quint32* in, const int* columns, int width) {
  for (int x = 0; x < width; ++x) line[x] = in[columns[x]];
}

#ifdef BRISOLET_STRETCH_AVX2
// `in` must have eight readable pixels from each column it is given (the band's rows are padded).
__attribute__((target("avx2"))) void StretchRowAvx2(quint32* line, const quint32* in, const int* columns,
                                                    int width) {
  int x = 0;
  // The streaming stores want 32-byte aligned targets.
  for (; x < width && (reinterpret_cast<quintptr>(line + x) & 31) != 0; ++x) line[x] = in[columns[x]];
  for (; x + 8 <= width; x += 8) {
    const int base = columns[x];
    if (columns[x + 7] - base > 7) {
      for (int i = 0; i < 8; ++i) line[x + i] = in[columns[x + i]];
      continue;
    }
    const __m256i picks = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)),
                                           _mm256_set1_epi32(base));
    const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(line + x), _mm256_permutevar8x32_epi32(source, picks));
  }
  for (; x < width; ++x) line[x] = in[columns[x]];
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

using StretchRowFunction = void (*)(quint32*, const quint32*, const int*, int);

StretchRowFunction StretchRowFor() {
#ifdef BRISOLET_STRETCH_AVX2
  if (HaveAvx2()) return StretchRowAvx2;
#endif
  return StretchRowPlain;
}

// The streaming stores made visible to other readers (the X server's process among them).
void StretchRowsDone() {
#ifdef BRISOLET_STRETCH_AVX2
  _mm_sfence();
#endif
}

// Converts frames to RGB at their own size (libswscale), keeping its context from one frame to the
// next while the size and format stay. Used on the GUI thread only. Measured for a 640 x 480 Motion
// JPEG frame: 0.13 ms, against about 1.3 ms for QVideoFrame::toImage(); libswscale's own scaling
// to 800 x 600 would cost 1.2 ms more, where the widget's unsmoothed stretching paint costs 0.2 ms.
class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter() {
    sws_freeContext(context_);
    for (SwsContext* context : bandContexts_) sws_freeContext(context);
  }
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  bool Convert(const QVideoFrame& source, QImage& target) {
    if (target.format() != QImage::Format_RGB32 || target.size() != source.size()) return false;
    const QVideoFrameFormat format = source.surfaceFormat();
    if (ConvertPacked(source, format.pixelFormat(), target)) return true;
    const SourceFormat from = SwsFormatOf(format.pixelFormat());
    // libswscale's vector code writes a row's last pixels wrongly (black) into rows that do not
    // end on a 64-byte line, as a picture 66 pixels wide has them: such a picture is made band by
    // band through a buffer of whole lines.
    if (IsYuv420(from.format) && target.bytesPerLine() % 64 != 0) return Stretch(source, target, true);
    const QSize size = source.size();
    if (from.format == AV_PIX_FMT_NONE || size.isEmpty()) return false;
    if (format.scanLineDirection() != QVideoFrameFormat::TopToBottom || format.isMirrored()) return false;
    const Key key = KeyOf(format, from.format, size, target.size());
    if (!context_ || !(key == key_)) {
      sws_freeContext(context_);
      context_ = MakeContext(key, size.height());
      if (!context_) return false;
      key_ = key;
    }
    QVideoFrame frame(source);
    if (!frame.map(QVideoFrame::ReadOnly)) return false;
    const Planes planes = PlanesOf(frame, from.swapChroma);
    uint8_t* out[4] = {target.bits(), nullptr, nullptr, nullptr};
    const int outStrides[4] = {int(target.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(context_, planes.data, planes.strides, 0, size.height(), out, outStrides);
    frame.unmap();
    return rows == target.height();
  }

  // The frame stretched (nearest pixel, sampled at the centres) to fill `target`: libswscale turns
  // a band of kBandRows rows at a time into RGB in a buffer small enough to stay in the cache, and
  // the target's rows are picked from it. Against converting the whole frame first and stretching
  // that, no picture of the frame's size is written and read back: measured in the saver, 640 x 480
  // Motion JPEG at 800 x 600, about a tenth less CPU for the whole program.
  bool Stretch(const QVideoFrame& source, QImage& target, bool sameSize = false) {
    const QSize size = source.size();
    if (target.format() != QImage::Format_RGB32 || target.isNull() || size.isEmpty()) return false;
    if ((target.size() == size) != sameSize) return false;
    const QVideoFrameFormat format = source.surfaceFormat();
    const SourceFormat from = SwsFormatOf(format.pixelFormat());
    // 4:2:0 only (what GStreamer's JPEG decoder gives, and most video): other layouts take the
    // long way.
    if (!IsYuv420(from.format)) return false;
    // An odd last row shares its chroma row with none: the bands were not shown to match the
    // whole frame there either.
    if (size.height() % 2 != 0) return false;
    if (format.scanLineDirection() != QVideoFrameFormat::TopToBottom || format.isMirrored()) return false;
    const Key key = KeyOf(format, from.format, size, target.size());
    if (!(key == bandKey_)) {
      for (SwsContext*& context : bandContexts_) {
        sws_freeContext(context);
        context = nullptr;
      }
      bandKey_ = Key{};
      const int lastRows = size.height() % kBandRows;
      // Each band is a picture of its own, converted at its own size.
      Key band = key;
      band.to = QSize(size.width(), kBandRows);
      bandContexts_[0] = MakeContext(band, kBandRows);
      band.to.setHeight(lastRows);
      if (lastRows != 0) bandContexts_[1] = MakeContext(band, lastRows);
      if (!bandContexts_[0] || (lastRows != 0 && !bandContexts_[1])) return false;
      // Rows of whole 64-byte lines: libswscale's vector code may write up to a line past a row;
      // the extra row below the band lets the stretch read eight pixels from any column.
      bandStride_ = (size.width() * 4 + 63) / 64 * 64;
      band_.assign(std::size_t(bandStride_ / 4) * (kBandRows + 1), 0);
      columns_.resize(std::size_t(target.width()));
      for (int x = 0; x < target.width(); ++x)
        columns_[std::size_t(x)] = int((qint64(2 * x + 1) * size.width()) / (qint64(2) * target.width()));
      rows_.resize(std::size_t(target.height()));
      for (int y = 0; y < target.height(); ++y)
        rows_[std::size_t(y)] = int((qint64(2 * y + 1) * size.height()) / (qint64(2) * target.height()));
      bandKey_ = key;
    }
    QVideoFrame frame(source);
    if (!frame.map(QVideoFrame::ReadOnly)) return false;
    int have = -1;  // the first frame row in band_
    bool ok = true;
    const int width = target.width();
    const int* columns = columns_.data();
    const StretchRowFunction stretchRow = StretchRowFor();
    for (int y = 0; y < target.height() && ok; ++y) {
      const int row = rows_[std::size_t(y)];
      if (have < 0 || row >= have + kBandRows) {
        have = row - row % kBandRows;
        const int rowsHere = std::min(kBandRows, size.height() - have);
        const Planes planes = PlanesOf(frame, from.swapChroma, have);
        uint8_t* out[4] = {reinterpret_cast<uint8_t*>(band_.data()), nullptr, nullptr, nullptr};
        const int outStrides[4] = {bandStride_, 0, 0, 0};
        SwsContext* context = rowsHere == kBandRows ? bandContexts_[0] : bandContexts_[1];
        ok = sws_scale(context, planes.data, planes.strides, 0, rowsHere, out, outStrides) == rowsHere;
      }
      auto* line = reinterpret_cast<quint32*>(target.scanLine(y));
      const quint32* in = band_.data() + std::size_t(row - have) * std::size_t(bandStride_ / 4);
      stretchRow(line, in, columns, width);
    }
    StretchRowsDone();
    frame.unmap();
    return ok;
  }

 private:
  // Rows per band: a multiple of the chroma's two rows, 20 kB of RGB for a 640-pixel frame.
  static constexpr int kBandRows = 8;

  // A mapped frame's planes in libswscale's order, from frame row `firstRow` on; past row 0 only
  // for 4:2:0, whose chroma rows each stand for two rows of the frame.
  struct Planes {
    const uint8_t* data[4] = {};
    int strides[4] = {};
  };
  static Planes PlanesOf(const QVideoFrame& frame, bool swapChroma, int firstRow = 0) {
    Planes planes;
    for (int i = 0; i < frame.planeCount() && i < 4; ++i) {
      planes.strides[i] = frame.bytesPerLine(i);
      planes.data[i] = frame.bits(i) + qsizetype(i > 0 ? firstRow >> 1 : firstRow) * planes.strides[i];
    }
    if (swapChroma) {
      std::swap(planes.data[1], planes.data[2]);
      std::swap(planes.strides[1], planes.strides[2]);
    }
    return planes;
  }

  struct Key;
  // What a conversion of `source`'s frames of `from`'s size to `to` depends on.
  static Key KeyOf(const QVideoFrameFormat& source, AVPixelFormat format, QSize from, QSize to) {
    const bool full = source.colorRange() == QVideoFrameFormat::ColorRange_Full;
    const int space = source.colorSpace() == QVideoFrameFormat::ColorSpace_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    return Key{from, to, format, full, space};
  }

  // A context converting `rows` rows of the key's width (its whole height, or one band) to BGRA at
  // the key's target size.
  static SwsContext* MakeContext(const Key& key, int rows) {
    SwsContext* context = sws_getContext(key.from.width(), rows, key.format, key.to.width(), key.to.height(),
                                         AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    // Motion JPEG is full range, most other YUV video is video range. 16.16 fixed point.
    if (context && IsYuv(key.format))
      sws_setColorspaceDetails(context, sws_getCoefficients(key.space), key.full ? 1 : 0,
                               sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    return context;
  }

  // 32-bit RGB frames (what GStreamer gives for MS Video 1 and uncompressed video) by a plain loop
  // over the pixels: 0.1 ms for 640 x 480 where libswscale's shuffle took 0.75 ms.
  static bool ConvertPacked(const QVideoFrame& source, QVideoFrameFormat::PixelFormat pixelFormat, QImage& target) {
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN) return false;
    quint32 (*pixel)(quint32) = nullptr;  // a pixel as read from memory -> 0xffRRGGBB
    switch (pixelFormat) {
      case QVideoFrameFormat::Format_BGRA8888:
      case QVideoFrameFormat::Format_BGRX8888:
        pixel = [](quint32 v) { return v | 0xff000000u; };
        break;
      case QVideoFrameFormat::Format_ABGR8888:
      case QVideoFrameFormat::Format_XBGR8888:
        pixel = [](quint32 v) { return (v >> 8) | 0xff000000u; };
        break;
      case QVideoFrameFormat::Format_RGBA8888:
      case QVideoFrameFormat::Format_RGBX8888:
        pixel = [](quint32 v) { return ((v & 0xffu) << 16) | (v & 0xff00u) | ((v >> 16) & 0xffu) | 0xff000000u; };
        break;
      case QVideoFrameFormat::Format_ARGB8888:
      case QVideoFrameFormat::Format_XRGB8888:
        pixel = [](quint32 v) { return qbswap(v) | 0xff000000u; };
        break;
      default:
        return false;
    }
    QVideoFrame frame(source);
    if (!frame.map(QVideoFrame::ReadOnly)) return false;
    const QVideoFrameFormat format = frame.surfaceFormat();
    const bool upsideDown = format.scanLineDirection() == QVideoFrameFormat::BottomToTop;
    const int width = target.width(), height = target.height();
    const bool fits = frame.bits(0) && frame.bytesPerLine(0) >= width * 4 && !format.isMirrored();
    if (fits) {
      for (int y = 0; y < height; ++y) {
        const uchar* line = frame.bits(0) + qsizetype(upsideDown ? height - 1 - y : y) * frame.bytesPerLine(0);
        auto* out = reinterpret_cast<quint32*>(target.scanLine(y));
        for (int x = 0; x < width; ++x) {
          quint32 v;
          std::memcpy(&v, line + 4 * x, 4);
          out[x] = pixel(v);
        }
      }
    }
    frame.unmap();
    return fits;
  }

  // What context_ was made for.
  struct Key {
    QSize from, to;
    AVPixelFormat format = AV_PIX_FMT_NONE;
    bool full = false;
    int space = 0;
    bool operator==(const Key&) const = default;
  };
  SwsContext* context_ = nullptr;
  Key key_;
  // For Stretch: the contexts for a whole band and for the frame's last, shorter one, what they and
  // the tables are for, the band's RGB, and for each target column and row the frame's.
  SwsContext* bandContexts_[2] = {nullptr, nullptr};
  Key bandKey_;
  std::vector<quint32> band_;
  int bandStride_ = 0;
  std::vector<int> columns_;
  std::vector<int> rows_;
};

#else
// Without libswscale frames take the road through QVideoFrame::toImage().
class FrameConverter {
 public:
  bool Convert(const QVideoFrame&, QImage&) { return false; }
  bool Stretch(const QVideoFrame&, QImage&) { return false; }
};
#endif

class QtVideoFrame : public TVideoFrame {
 public:
  QtVideoFrame(const QVideoFrame& frame, std::shared_ptr<FrameConverter> scaler, bool last)
      : frame_(frame), converter_(std::move(scaler)), last_(last) {}
  QSize Size() const override { return frame_.size(); }
  // The conversion is the costly part; it happens only for the frame that is painted.
  QImage ToImage() const override { return frame_.toImage(); }
  bool ConvertInto(QImage& target) const override { return converter_->Convert(frame_, target); }
  bool StretchInto(QImage& target) const override { return converter_->Stretch(frame_, target); }
  qint64 StartTime() const override { return frame_.startTime(); }
  qint64 EndTime() const override { return frame_.endTime(); }
  bool IsLast() const override { return last_; }

 private:
  QVideoFrame frame_;
  std::shared_ptr<FrameConverter> converter_;
  bool last_ = false;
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
//
// The loop point. GStreamer posts its end of stream when the last frame's time is over, and Qt's
// player, when it handles that, waits for the pipeline to pause. Should a first frame be under way
// then, after a seek to the start, the two wait for each other (Qt's sink hands each frame to the
// GUI thread and waits for it) until Qt gives up after 300 ms, and so long the last frame stands.
// So the back end never seeks while that end of stream may be on its way: halfway through the
// last frame's time it pauses (the frame stays) and seeks to the start at once, so that the end of
// stream never comes and the next Play only resumes (Hold). When it is too late for that (the last
// frame came late, the GUI thread being held up), it lets Qt's player reach its end of media and
// starts again from there.
class QtMediaBackend : public QObject, public TMediaBackend {
 public:
  explicit QtMediaBackend(const TMediaEvents& events) : events_(events) {
    // The first one in the process loads Qt Multimedia's back end and GStreamer: a few hundred ms.
    player_ = new QMediaPlayer(this);
    sink_ = new QVideoSink(this);
    player_->setVideoSink(sink_);
    holdTimer_.setSingleShot(true);
    holdTimer_.setTimerType(Qt::PreciseTimer);
    connect(&holdTimer_, &QTimer::timeout, this, [this] { Hold(); });
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
      if (status == QMediaPlayer::EndOfMedia) {
        holdTimer_.stop();
        if (EndOfOldPlayback()) return;
      }
      if (events_.statusChanged) events_.statusChanged(StatusOf(status));
    });
    connect(player_, &QMediaPlayer::errorOccurred, this, [this] {
      if (events_.errorOccurred) events_.errorOccurred();
    });
    // The player sends an empty frame when it stops; the last picture stays.
    connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      if (frame.isValid()) Deliver(frame);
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
  void SetSource(const QUrl& file) override {
    Forget();
    player_->setSource(file);
  }
  void Play(bool fromStart) override {
    if (held_) {
      // A Play that takes over while the last frame stands has nothing left to play.
      if (!fromStart) return;
      held_ = false;
      rewound_ = true;
      resumedAt_.start();
      player_->play();
      return;
    }
    if (fromStart) holdTimer_.stop();
    if (fromStart && player_->mediaStatus() != QMediaPlayer::EndOfMedia) {
      if (player_->playbackState() == QMediaPlayer::PlayingState && EndOfStreamMayBeUnderWay()) {
        playOnAtEnd_ = true;
        return;
      }
      rewound_ = true;
      player_->setPosition(StartMs());
      if (player_->playbackState() != QMediaPlayer::PlayingState) player_->play();
      return;
    }
    // After its end of media Qt's player starts from the beginning by itself; elsewhere it goes on
    // from where it is.
    player_->play();
  }
  void Stop() override {
    Forget();
    player_->stop();
  }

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

  // The frame's end reaches the file's duration. Qt's duration is whole ms, so the frame's end lies
  // up to 1 ms beyond it; no more than half a frame, so that the frame before never counts.
  bool EndsTheFile(const QVideoFrame& frame) const {
    const qint64 start = frame.startTime();
    const qint64 end = frame.endTime();
    const qint64 duration = player_->duration() * 1000;
    if (start < 0 || end <= start || duration <= 0) return false;
    const qint64 tolerance = std::min<qint64>(kEndToleranceUs, (end - start) / 2);
    return end >= duration - tolerance;
  }

  void Deliver(const QVideoFrame& frame) {
    // The next playback's first frame, made ready while the last one stands.
    if (held_) return;
    MeasureResumeDelay(frame);
    const bool last = EndsTheFile(frame);
    if (last) {
      // An end of media from now on is this playback's own: it comes only after its last frame.
      rewound_ = false;
      lastFrameEndUs_ = frame.endTime();
      // Halfway through the frame's time: after its paint, long before its end.
      holdTimer_.start(int((frame.endTime() - frame.startTime()) / 2000));
    }
    if (events_.frameArrived) events_.frameArrived(std::make_unique<QtVideoFrame>(frame, converter_, last));
  }

  // GStreamer's end of stream may have been posted already, or may be posted before a seek takes
  // effect: the position is close to the last frame's end.
  bool EndOfStreamMayBeUnderWay() const {
    return player_->position() * 1000 >= lastFrameEndUs_ - kEndOfStreamMarginUs;
  }

  void Hold() {
    if (held_ || player_->playbackState() != QMediaPlayer::PlayingState ||
        player_->mediaStatus() == QMediaPlayer::EndOfMedia || EndOfStreamMayBeUnderWay())
      return;
    held_ = true;
    player_->pause();
    player_->setPosition(StartMs());
  }

  void MeasureResumeDelay(const QVideoFrame& frame) {
    if (resumedAt_.isValid()) {
      // Each measurement is the sink's latency and some wait for the GUI thread: the least is the
      // latency.
      const qint64 delayUs = resumedAt_.nsecsElapsed() / 1000;
      resumeDelayUs_ = resumeDelayUs_ < 0 ? delayUs : std::min(resumeDelayUs_, delayUs);
      resumedAt_.invalidate();
    }
    if (frame.startTime() != 0 || frame.endTime() <= 0) return;
    firstFrameUs_ = frame.endTime();
    // Before the first resume: the first frame comes twice at the start of a playback, when the
    // pipeline is ready (paused) and when it plays, the sink's latency after that.
    if (resumeDelayUs_ < 0 && firstFrameAt_.isValid()) guessedDelayUs_ = firstFrameAt_.nsecsElapsed() / 1000;
    firstFrameAt_.start();
  }

  // Where a replay starts in the file. Qt's pipeline counts as live, so its sink shows each frame
  // its processing deadline (15 ms here) after the frame's time: after a resume the first frame
  // would come that late, and every frame after it, while the player has put up its kept copy of
  // the first frame at once. Starting that far into the first frame makes the second one follow
  // the replay's start by its own time. The delay is what resumes took so far, up to half a frame.
  qint64 StartMs() const {
    const qint64 delayUs = resumeDelayUs_ >= 0 ? resumeDelayUs_ : guessedDelayUs_;
    if (delayUs <= 0 || firstFrameUs_ <= 0) return 0;
    return std::min(delayUs, firstFrameUs_ / 2) / 1000;
  }

  // An end of media that the player must not hear of: that of a playback it has ended itself and
  // replayed (or will replay) since. Qt's player has stopped for it; a replay under way plays on,
  // from the start again.
  bool EndOfOldPlayback() {
    if (playOnAtEnd_) {
      playOnAtEnd_ = false;
      rewound_ = true;
    } else if (!held_ && !rewound_) {
      return false;
    }
    // Qt's player is still inside its own handling of the end.
    if (rewound_) QMetaObject::invokeMethod(this, [this] { if (rewound_) player_->play(); }, Qt::QueuedConnection);
    return true;
  }

  void Forget() {
    holdTimer_.stop();
    resumedAt_.invalidate();
    firstFrameAt_.invalidate();
    firstFrameUs_ = 0;
    held_ = false;
    rewound_ = false;
    playOnAtEnd_ = false;
  }

  static constexpr qint64 kEndToleranceUs = 1500;
  static constexpr qint64 kEndOfStreamMarginUs = 5000;

  TMediaEvents events_;
  QMediaPlayer* player_ = nullptr;
  QVideoSink* sink_ = nullptr;
  // Shared with the frames, which may outlive the back end in the picture's widget.
  std::shared_ptr<FrameConverter> converter_ = std::make_shared<FrameConverter>();
  // Paused on the last frame and sought back to the start (Hold); frames are not passed on.
  bool held_ = false;
  // Sought back to the start (or resumed after Hold) for a Play from the start, and no last frame
  // has come since: an end of media now is the old playback's.
  bool rewound_ = false;
  // A Play from the start came while the end of stream may be under way: Qt's player starts again
  // at its end of media.
  bool playOnAtEnd_ = false;
  // The end of the last frame passed on, in microseconds.
  qint64 lastFrameEndUs_ = 0;
  // The end of the file's first frame, in microseconds (0 until it has come).
  qint64 firstFrameUs_ = 0;
  // Since the last resume from Hold, until the first frame after it.
  QElapsedTimer resumedAt_;
  // The least time from a resume to the first frame, in microseconds; -1 before the first.
  qint64 resumeDelayUs_ = -1;
  // Until then, the time between the first frame's two deliveries (0: none seen).
  qint64 guessedDelayUs_ = 0;
  // Since the first frame was last passed on.
  QElapsedTimer firstFrameAt_;
  QTimer holdTimer_;
};

}  // namespace
}  // namespace brisolet::platform

extern "C" brisolet::platform::TMediaBackend* BRISOLET_MEDIA_BACKEND_FACTORY(
    const brisolet::platform::TMediaEvents& events) {
  return new brisolet::platform::QtMediaBackend(events);
}
