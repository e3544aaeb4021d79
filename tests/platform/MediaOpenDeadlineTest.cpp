// The media module's Open against its deadline: an open that runs out of time says so, and leaves
// no decoding thread and no open file behind, whether the time ran out while the file was read or
// while its first frame was decoded; the next open of the same back end still plays. The opening
// runs on the back end's thread and tells its verdict from there.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/media/MediaPlayerModule.h"
#include "platform/media/MediaSource.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::platform {
namespace {

int Entries(const char* folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(MediaOpenDeadlineTest, AnOpenOutOfTimeIsCancelledAndLeavesNoThreadOrFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Large frames of noise: the first one takes a while to decode, so that short deadlines run out
  // at different steps of the open.
  const std::string file = QDir(dir.path()).filePath(QStringLiteral("slow.avi")).toStdString();
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i 'nullsrc=s=2048x2048:r=25,geq=random(1)*255:128:128' -frames:v 3 "
      "-c:v mjpeg -q:v 2 '" +
      file + "' </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const MediaSourceFactory create = MediaPlayerModule::Load({QStringLiteral(BRISOLET_TEST_MEDIA_MODULE_DIR)});
  ASSERT_NE(create, nullptr);
  test::BackendVerdicts verdicts;
  std::unique_ptr<MediaSource> backend(create(verdicts.Events()));
  // The module and FFmpeg's libraries are loaded and have made what they keep for the process.
  ASSERT_EQ(verdicts.Open(*backend, file, 20000).kind, MediaVerdict::Loaded);
  backend->Close();
  const int threads = Entries("/proc/self/task");
  const int files = Entries("/proc/self/fd");

  int timedOut = 0;
  for (const int ms : {0, 1, 2, 5, 10, 20, 40, 60, 80, 120, 160, 250, 400}) {
    const MediaVerdict verdict = verdicts.Open(*backend, file, ms);
    if (verdict.kind == MediaVerdict::TimedOut) {
      ++timedOut;
      EXPECT_EQ(backend->Front(), nullptr) << ms << " ms";
    } else {
      EXPECT_EQ(verdict.kind, MediaVerdict::Loaded) << ms << " ms";
    }
    backend->Close();
    EXPECT_EQ(Entries("/proc/self/task"), threads) << "after an open of " << ms << " ms";
    EXPECT_EQ(Entries("/proc/self/fd"), files) << "after an open of " << ms << " ms";
  }
  EXPECT_GE(timedOut, 1);

  const MediaVerdict again = verdicts.Open(*backend, file, 20000);
  EXPECT_EQ(again.kind, MediaVerdict::Loaded);
  EXPECT_NE(backend->Front(), nullptr);
  backend->Close();
  EXPECT_EQ(Entries("/proc/self/task"), threads);
}

}  // namespace
}  // namespace brisolet::platform
