#pragma once
// The media stack beneath TMediaPlayer: a decoder of one file that keeps a few frames decoded
// ahead (the source), and the converter that turns its frames into pixels for one output. The
// program does not link FFmpeg's libraries: an image saver and the preview never map them, and the
// player loads the module libbrisolet_media.so (platform/media/backend/) at its first Open
// (MediaPlayerModule). The module offers one entry point, kMediaSourceFactoryName, that makes a
// back end for one player; tests give a player a back end of their own instead
// (TMediaPlayer::UseSource).
//
// A frame is only data for the outputs: it has no conversion of its own. It names the maker of the
// converters that read frames of its kind (VideoFrame::ConverterFactory: the module's, or a test
// back end's), and each output makes one converter of its own from that maker and from then on
// calls only it (VideoOutput.h): an output has its own size, its own libswscale contexts and its
// own stretch table, and it never calls back into the back end. So the module has no second entry
// point for converters: the maker comes with the module's frames, and the version of the entry
// point below covers both classes.
//
// These classes are all that the program and the module share. Both are built together, and the
// entry point's name carries a version, so that a module of a build whose classes differ is refused
// instead of called.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "platform/media/MediaLimits.h"

namespace brisolet::platform {

// The error that the player's Open and Play raise; its message is the device's error text.
class TMediaPlayerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class VideoFrame;

// Writes frames of one kind into 32-bit pixels 0xffRRGGBB for one output. Made for an output by the
// factory its frames name, used by that output alone, on the GUI thread; it keeps what it needs
// from frame to frame (libswscale's contexts, the stretch table for the output's size).
class VideoConverter {
 public:
  virtual ~VideoConverter() = default;
  // Writes the rectangle `part` of `frame`'s picture stretched to `shown` into `target` with the
  // part's top-left corner at `at`: each pixel of the shown picture shows the frame's pixel nearest
  // to its centre (the picture of an unsmoothed QPainter stretch), and a `shown` of the frame's own
  // size is the frame itself. Only the part is converted, a few rows of the frame at a time, so
  // that no picture of the frame's or the shown size is written on the way. `target` is a
  // Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied image (a canvas of the direct put,
  // the window's backing store); `part` lies within `shown`, and `part` moved to `at` within
  // `target`. False, the target's part left unfinished, for a frame it cannot convert (of another
  // kind, or a pixel format it does not read).
  virtual bool Convert(const VideoFrame& frame, QSize shown, const QRect& part, QImage& target,
                       QPoint at) = 0;
};

// A new converter, which the caller owns.
using VideoConverterFactory = VideoConverter* (*)();

// One picture as the back end decoded it; an output converts the part of it that it shows.
class VideoFrame {
 public:
  virtual ~VideoFrame() = default;
  virtual QSize Size() const = 0;
  // The maker of the converters that read this frame (the same for every frame of one back end).
  virtual VideoConverterFactory ConverterFactory() const = 0;
  // The span of the file the frame stands for, in microseconds from the file's first frame; -1
  // each when not known (a frame that is not the player's to time).
  virtual qint64 StartTime() const = 0;
  virtual qint64 EndTime() const = 0;
  // The frame is the file's last one; the next frame the back end gives is the file's first again.
  virtual bool IsLast() const = 0;
  // The pass through the file the frame belongs to: 0 for the frames after Open, one more for each
  // pass after (each start from the file's first frame, after its last one or after a Reopen). A
  // frame whose pass differs from the one before it is its pass's first.
  virtual int Pass() const { return 0; }
  // The frame stands for a pass of the file of which no frame could be read (the file was cut
  // short or replaced while it played): the playback it ends has failed. It has no picture, and it
  // is also its pass's last; the back end decodes nothing more until Reopen.
  virtual bool PassFailed() const { return false; }
};

// What opening a file made of it.
struct MediaVerdict {
  enum Kind {
    Loaded,
    TimedOut,
    NotAVideo,  // not a file the demuxer knows, or damaged beyond reading; `detail` says why
    NoVideo,    // no video track
    NoDecoder,  // `detail` names the codec
    Refused,    // the codec's decoder is here and refused the file's data; `detail` names the codec
    TooLarge,   // `size` is what the file claims
    TooCostly,  // `size` is what the file claims: its frames do not fit kMediaFrameBudgetBytes
    NoPicture,  // not one frame could be decoded
  };
  Kind kind = TimedOut;
  QString detail;
  QSize size;
};

// What a back end tells its player. Both are called on the back end's own thread, never inside a
// call into the back end, and not once Close (or the next Open) has returned.
struct MediaSourceEvents {
  // Opening has come to its verdict (Open's first frame decoded, or why not).
  std::function<void(const MediaVerdict& verdict)> opened;
  // A frame has been queued.
  std::function<void()> frameQueued;
};

class MediaSource {
 public:
  virtual ~MediaSource() = default;
  // Starts opening `path` (closing what was open) and returns at once: the demuxer's probe and the
  // first frame run on a thread of the back end's own, for at most timeoutMs, and end in one
  // MediaSourceEvents::opened with the verdict (Loaded once the first frame is queued). Once Loaded,
  // frames are decoded ahead on that thread, a few at a time: the file's frames in order, and after
  // the last one the first one again (the next pass's), on and on. A pass that finds no frame is
  // reported by a PassFailed frame, and then nothing is decoded until Reopen: when to try again is
  // the player's to say. `path` is the file's name as the system takes it: its bytes, which need
  // not be UTF-8.
  virtual void Open(const std::string& path, int timeoutMs) = 0;
  // As Open, and the first pass starts at the key frame at or before `fraction` (0..1) of the file's
  // duration instead of its first frame (a random start); its frames' times count from that frame,
  // as a pass's do from its first, and the passes after it start at the file's first frame, as
  // always. A file whose duration is not known, or that cannot seek, starts at its first frame. A
  // back end that cannot seek opens as Open does.
  virtual void OpenFrom(const std::string& path, int timeoutMs, double fraction) {
    static_cast<void>(fraction);
    Open(path, timeoutMs);
  }
  // After a failed pass: the file opened again by its name (a file copied over the name is another
  // file) and a new pass begun, which brings its frames or another PassFailed frame. Nothing
  // otherwise.
  virtual void Reopen() = 0;
  // Stops the opening or the decoding and forgets the file and its frames; nothing when nothing is
  // open. It does not wait for a read that hangs in the system (a stalled network share): an
  // opening thread caught in one is left to end by itself, and tells nothing more.
  virtual void Close() = 0;
  // The next frame without taking it (null while none is decoded); valid until Take or Close.
  virtual const VideoFrame* Front() = 0;
  // Takes the next frame (null while none is decoded); the back end decodes another in its place.
  virtual std::unique_ptr<VideoFrame> Take() = 0;
};

using MediaSourceFactory = MediaSource* (*)(const MediaSourceEvents& events);

}  // namespace brisolet::platform

// The module's entry point: a new back end, which the caller owns, made and used on the GUI thread
// (and destroyed there, or on a thread of the caller's once nothing else calls it).
// Its name carries the version of the classes above; change it whenever they change.
#define BRISOLET_MEDIA_BACKEND_FACTORY brisolet_media_backend_v10
extern "C" Q_DECL_EXPORT brisolet::platform::MediaSource* BRISOLET_MEDIA_BACKEND_FACTORY(
    const brisolet::platform::MediaSourceEvents& events);

namespace brisolet::platform {

#define BRISOLET_MEDIA_STRINGIFY_(name) #name
#define BRISOLET_MEDIA_STRINGIFY(name) BRISOLET_MEDIA_STRINGIFY_(name)
inline constexpr char kMediaSourceFactoryName[] = BRISOLET_MEDIA_STRINGIFY(BRISOLET_MEDIA_BACKEND_FACTORY);
static_assert(std::is_same_v<MediaSourceFactory, decltype(&BRISOLET_MEDIA_BACKEND_FACTORY)>);

}  // namespace brisolet::platform
