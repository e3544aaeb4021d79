// The decoder's frame times for files faster than any screen: an intra-only stream keeps its speed
// and leaves out what no screen could show; a stream whose pictures depend on each other is
// decoded whole, so its frames are spread out to the shortest frame instead. Files of an ordinary
// rate keep their own times. The videos are made by ffmpeg's command-line tool.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/backend/VideoDecoder.h"
#include "tests/support/TempDir.h"

namespace brisolet::media {
namespace {

using ScratchDir = test_support::TempDir;

// Every frame's start of one pass, in µs.
std::vector<int64_t> Starts(const std::string& file) {
  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened =
      decoder.OpenFile(file, VideoDecoder::Clock::now() + std::chrono::seconds(10));
  EXPECT_EQ(opened.error, VideoDecoder::Error::None) << opened.detail;
  std::vector<int64_t> starts;
  VideoDecoder::Frame frame;
  while (decoder.Next(frame)) {
    starts.push_back(frame.startUs);
    EXPECT_GT(frame.endUs, frame.startUs);
    av_frame_free(&frame.frame);
  }
  return starts;
}

struct RateCase {
  const char* name;
  const char* codec;  // ffmpeg's encoder
  int fps;
  int frames;
  // What one pass must look like.
  int leastFrames;
  int mostFrames;
  int64_t shortestGapUs;  // no two frames closer than this
  int64_t lastStartUs;    // the last frame's start, within 1 %
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class VideoDecoderRateTest : public testing::TestWithParam<RateCase> {};

TEST_P(VideoDecoderRateTest, FramesComeNoFasterThanTheScreenShowsThem) {
  const RateCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = (dir.path() / "clip.avi").string();
  const std::string command = "ffmpeg -v error -y -f lavfi -i 'testsrc=s=160x120:r=" + std::to_string(c.fps) +
                              "' -frames:v " + std::to_string(c.frames) + " -c:v " + c.codec + " '" + file +
                              "' </dev/null >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const std::vector<int64_t> starts = Starts(file);
  ASSERT_GE(static_cast<int>(starts.size()), c.leastFrames);
  ASSERT_LE(static_cast<int>(starts.size()), c.mostFrames);
  EXPECT_EQ(starts.front(), 0);
  for (std::size_t i = 1; i < starts.size(); ++i)
    ASSERT_GE(starts[i] - starts[i - 1], c.shortestGapUs) << "frame " << i;
  EXPECT_NEAR(static_cast<double>(starts.back()), static_cast<double>(c.lastStartUs),
              static_cast<double>(c.lastStartUs) / 100);
}

constexpr int64_t kShortest = VideoDecoder::kShortestFrameUs;

INSTANTIATE_TEST_SUITE_P(
    Rates, VideoDecoderRateTest,
    testing::Values(
        // 500 frames over half a second: about 60 are decoded, at the file's own speed.
        RateCase{"MotionJpegAt1000", "mjpeg", 1000, 500, 55, 65, kShortest, 492000},
        // All 200 frames, one every shortest frame: the file plays slower than it claims.
        RateCase{"H264At1000", "libx264", 1000, 200, 200, 200, kShortest, 199 * kShortest},
        RateCase{"H264At25", "libx264", 25, 50, 50, 50, 40000, 49 * 40000},
        RateCase{"MotionJpegAt25", "mjpeg", 25, 50, 50, 50, 40000, 49 * 40000}),
    [](const testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::media
