// A player whose module is nowhere to be found: this program is not told the build tree's folder,
// and no module lies beside it nor in ../lib/brisolet, as when the module was not installed. Open says so,
// nothing opens, and the media stack stays unloaded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "MediaFixtures.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/MediaPlayerModule.h"

namespace brisolet::platform {
namespace {

bool Mapped(const char* library) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "cannot read /proc/self/maps";
    return false;
  }
  return maps.readAll().contains(library);
}

class MediaUnavailableTest : public testing::Test {
 protected:
  void SetUp() override {
    // The tests' main() points the player at the build tree's module; this program must find none.
    qunsetenv("BRISOLET_MEDIA_DIR");
    for (const QString& folder : MediaPlayerModule::SearchPath()) {
      if (QFile::exists(QDir(folder).filePath(MediaPlayerModule::FileName())))
        FAIL() << "a module lies in " << folder.toStdString() << ": this program must not find one";
    }
    ASSERT_TRUE(dir_.isValid());
    video_ = test::MakeVideo(dir_.path(), QStringLiteral("v.avi"), QStringLiteral("rawvideo"), QSize(32, 24),
                             5, {QColor(255, 0, 0)});
    ASSERT_FALSE(video_.isEmpty());
  }
  QTemporaryDir dir_;
  QString video_;
};

TEST_F(MediaUnavailableTest, OpenSaysThePlayerCouldNotBeLoadedAndEveryOpenTriesAgain) {
  TMediaPlayer player;
  player.SetFileName(video_.toStdString());
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE(attempt);
    std::string message;
    try {
      player.Open();
      ADD_FAILURE() << "Open must fail";
    } catch (const TMediaPlayerError& error) {
      message = error.what();
    }
    EXPECT_TRUE(
        message.starts_with("The video player could not be loaded: libbrisolet_media.so is in none of "))
        << message;
    EXPECT_NE(message.find(
                  QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/brisolet"))
                      .toStdString()),
              std::string::npos)
        << message;
    EXPECT_FALSE(message.ends_with('.')) << message;
    EXPECT_FALSE(player.IsOpen());
    EXPECT_THROW(player.Play(), TMediaPlayerError);
    EXPECT_NO_THROW(player.Close());
  }
  EXPECT_FALSE(Mapped("libavcodec.so"));
}

TEST_F(MediaUnavailableTest, AMissingFileIsReportedAsSuch) {
  TMediaPlayer player;
  player.SetFileName(QDir(dir_.path()).filePath(QStringLiteral("nope.avi")).toStdString());
  try {
    player.Open();
    FAIL() << "Open must fail";
  } catch (const TMediaPlayerError& error) {
    EXPECT_NE(std::string(error.what()).find("does not exist"), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace brisolet::platform
