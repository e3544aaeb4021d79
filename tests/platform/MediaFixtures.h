#pragma once
// Test videos for the media-player tests, made with ffmpeg at test time: a few frames of distinct
// solid colours, so that a grab can tell which frame is on the screen.

#include <QColor>
#include <QSize>
#include <QString>
#include <vector>

namespace brisolet::test {

// The frame colours every test video cycles through, in order.
const std::vector<QColor>& FrameColours();

// Writes `name` into `dir`: a video of `codec` ("rawvideo", "msvideo1", "mjpeg", "libx264" or
// "libvpx") in the container that the name's extension tells ffmpeg (.avi, .mp4, .mkv, .webm, .mov),
// one frame per colour at `fps` frames a second. Returns the full path, or an empty string after reporting a
// test failure (ffmpeg missing or failing).
QString MakeVideo(const QString& dir, const QString& name, const QString& codec, QSize size, int fps,
                  const std::vector<QColor>& colours = FrameColours());

// Writes `name` into `dir`: a Matroska file with the Motion JPEG video of MakeVideo and a sound
// track of `soundSeconds`, longer than the video, so that the file's duration is the sound's and
// the video's last frame ends before it.
QString MakeVideoWithLongerSound(const QString& dir, const QString& name, QSize size, int fps,
                                 double soundSeconds, const std::vector<QColor>& colours = FrameColours());

// A copy of the MS Video 1 AVI `from` whose codec code is replaced by one no decoder knows.
QString MakeUnknownCodecVideo(const QString& from, const QString& to);

// A short WAV file: a media file without any video.
QString MakeAudioOnly(const QString& dir, const QString& name);

// One letter for a frame colour ('R', 'G', 'B', 'Y'), 'M' for magenta (the test windows'
// background), 'K' for black, '?' for anything else.
// Lossy codecs shift colours a little; the classes are far apart.
char ColourLetter(const QColor& colour);

}  // namespace brisolet::test
