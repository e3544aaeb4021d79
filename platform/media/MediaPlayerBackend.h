#pragma once
// The media stack beneath TMediaPlayer, as the module libbrisolet_media.so (platform/media/) gives
// it. The program does not link Qt Multimedia: an image saver and the preview never map it nor
// GStreamer, and the player loads the module at its first Open (TMediaPlayerModule). The module
// offers one entry point, kMediaBackendFactoryName, that makes a back end for one player.
//
// These classes are all that the program and the module share. Both are built together, and the
// entry point's name carries a version, so that a module of a build whose classes differ is refused
// instead of called.

#include <QImage>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace brisolet::platform {

// The error that the player's Open and Play raise; its message is the device's error text.
class TMediaPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One picture as the back end delivered it; it becomes an image only when it is painted.
class TVideoFrame {
 public:
  virtual ~TVideoFrame() = default;
  virtual QSize Size() const = 0;
  // The picture at its own size.
  virtual QImage ToImage() const = 0;
  // The picture at its own size written into `target`, a Format_RGB32 image of that size (a buffer
  // kept from frame to frame, so no image is allocated per frame). False, leaving `target` as it
  // was, for a pixel format it cannot do so; then ToImage does.
  virtual bool ConvertInto(QImage& target) const = 0;
  // The picture stretched to fill `target`, a Format_RGB32 image of another size: each pixel shows
  // the frame's pixel nearest to its centre (as VideoView's own stretch does), converted a few rows
  // at a time, so that no picture of the frame's size is written and read again on the way. False,
  // leaving `target` as it was, for a format it cannot do so; then ConvertInto and the view's
  // stretch do.
  virtual bool StretchInto(QImage& target) const = 0;
  // The span of the file the frame stands for, in microseconds from the file's start; -1 each
  // when the back end does not know it.
  virtual qint64 StartTime() const = 0;
  virtual qint64 EndTime() const = 0;
  // The frame is the file's last one: its end reaches the file's duration. False when either is
  // unknown; then only the back end's EndOfMedia tells the end of a playback.
  virtual bool IsLast() const = 0;
};

// What a trial load of a file made of it.
struct TMediaVerdict {
  enum Kind { TimedOut, Loaded, Invalid };
  Kind kind = TimedOut;
  bool hasVideo = false;
  QString error;  // the back end's own text, for Invalid
};

// The states of the loaded file that the player acts on.
enum class TMediaStatus { Loaded, EndOfMedia, Other };

// What a back end tells its player. Each runs on the GUI thread from its event loop, never inside
// a call into the back end; none runs once the back end is destroyed.
struct TMediaEvents {
  std::function<void(TMediaStatus)> statusChanged;
  std::function<void()> errorOccurred;
  // Only valid frames are passed on.
  std::function<void(std::unique_ptr<TVideoFrame>)> frameArrived;
};

class TMediaBackend {
 public:
  virtual ~TMediaBackend() = default;
  // Loads `file` in a player of its own on a worker thread and waits, processing no event of the
  // calling thread, for its verdict or at most timeoutMs.
  virtual TMediaVerdict Probe(const QUrl& file, int timeoutMs) = 0;
  // The file to play (an empty URL: none); it is loaded in the background.
  virtual void SetSource(const QUrl& file) = 0;
  // Plays from the current position. With `fromStart` the playback has ended (the player has seen
  // the last frame's time run out, or the end of media), though the back end may not have reached
  // its own end of media yet: it starts again from the beginning either way, and an end of media
  // that the old playback reports after this is not passed on.
  // After a frame marked IsLast the back end may stand still on it, with the first frame made
  // ready, and report no end of media: the player tells that end by the frame's time. A Play
  // without `fromStart` then changes nothing.
  virtual void Play(bool fromStart) = 0;
  virtual void Stop() = 0;
};

using TMediaBackendFactory = TMediaBackend* (*)(const TMediaEvents& events);

}  // namespace brisolet::platform

// The module's entry point: a new back end, which the caller owns, made and used on the GUI thread.
// Its name carries the version of the classes above; change it whenever they change.
#define BRISOLET_MEDIA_BACKEND_FACTORY brisolet_media_backend_v4
extern "C" Q_DECL_EXPORT brisolet::platform::TMediaBackend* BRISOLET_MEDIA_BACKEND_FACTORY(
    const brisolet::platform::TMediaEvents& events);

namespace brisolet::platform {

#define BRISOLET_MEDIA_STRINGIFY_(name) #name
#define BRISOLET_MEDIA_STRINGIFY(name) BRISOLET_MEDIA_STRINGIFY_(name)
inline constexpr char kMediaBackendFactoryName[] = BRISOLET_MEDIA_STRINGIFY(BRISOLET_MEDIA_BACKEND_FACTORY);
static_assert(std::is_same_v<TMediaBackendFactory, decltype(&BRISOLET_MEDIA_BACKEND_FACTORY)>);

}  // namespace brisolet::platform
