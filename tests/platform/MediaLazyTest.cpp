// A player that is made, given a file name, a display and a rectangle, and closed, but never opened,
// loads nothing of the media stack: the program does not even link FFmpeg's libraries, and its module
// is loaded by the first Open. So an image saver and the preview stay small. Nor does the first Open
// bring any sound library or another media stack.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <string>

#include "MediaFixtures.h"
#include "platform/media/MediaPlayer.h"

namespace brisolet::platform {
namespace {

// The media stack, piece by piece: our module and FFmpeg's libraries.
constexpr const char* kMediaLibraries[] = {"libbrisolet_media.so", "libavformat.so", "libavcodec.so",
                                           "libswscale.so", "libavutil.so"};
// What the player never maps: FFmpeg's device library, sound servers, other media stacks. (Debian's
// libavcodec itself brings libswresample along; no sound is ever opened with it.)
constexpr const char* kNeverMapped[] = {"libavdevice.so",      "libpulse",         "libasound.so",
                                        "libQt6Multimedia.so", "libQt6Network.so", "libgstreamer-1.0.so"};

QByteArray Maps() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read /proc/self/maps";
    return {};
  }
  return maps.readAll();
}

// Checks that each library of the media stack is mapped (or not) in this process.
void ExpectMediaStackMapped(bool mapped, const char* when) {
  const QByteArray maps = Maps();
  for (const char* library : kMediaLibraries) {
    SCOPED_TRACE(library);
    EXPECT_EQ(maps.contains(library), mapped) << when;
  }
}

TEST(MediaLazyTest, OnlyOpenLoadsTheMediaStack) {
  ExpectMediaStackMapped(false, "nothing in this process has opened a video yet");
  QWidget window;
  window.resize(100, 100);
  window.show();
  {
    TMediaPlayer player;
    player.SetFileName("/nowhere/video.avi");
    player.SetEnabled(true);
    player.SetDisplay(&window);
    player.SetDisplayRect(QRect(0, 0, 50, 50));
    player.Close();
    EXPECT_THROW(player.Open(), TMediaPlayerError) << "the file does not exist";
    EXPECT_THROW(player.Play(), TMediaPlayerError);
  }
  ExpectMediaStackMapped(false, "a player that never opened a file must not load the media stack");

  // The check sees each of them once a file is opened.
  QTemporaryDir dir;
  const QString video = test::MakeVideo(dir.path(), QStringLiteral("v.avi"), QStringLiteral("rawvideo"),
                                        QSize(32, 24), 5, {QColor(255, 0, 0)});
  ASSERT_FALSE(video.isEmpty());
  TMediaPlayer player;
  player.SetFileName(video.toStdString());
  player.Open();
  ExpectMediaStackMapped(true, "after the first Open");
  const QByteArray maps = Maps();
  for (const char* library : kNeverMapped)
    EXPECT_FALSE(maps.contains(library)) << library << " after the first Open";
}

}  // namespace
}  // namespace brisolet::platform
