// A player that is made, given a file name, a display and a rectangle, and closed, but never opened,
// loads nothing of the media stack: an image saver and the preview stay small.
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "MediaFixtures.h"
#include "platform/MediaPlayer.h"

namespace brisolet::platform {
namespace {

bool GStreamerLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read /proc/self/maps";
    return false;
  }
  return maps.readAll().contains("libgstreamer-1.0");
}

TEST(MediaLazyTest, OnlyOpenLoadsGStreamer) {
  ASSERT_FALSE(GStreamerLoaded()) << "nothing in this process has loaded GStreamer yet";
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
  }
  EXPECT_FALSE(GStreamerLoaded()) << "a player that was never opened must not load the media stack";

  // The check sees it once a file is opened.
  QTemporaryDir dir;
  const QString video = test::MakeVideo(dir.path(), QStringLiteral("v.avi"), QStringLiteral("rawvideo"),
                                        QSize(32, 24), 5, {QColor(255, 0, 0)});
  ASSERT_FALSE(video.isEmpty());
  TMediaPlayer player;
  player.SetFileName(video.toStdString());
  player.Open();
  EXPECT_TRUE(GStreamerLoaded());
}

}  // namespace
}  // namespace brisolet::platform
