// Where a pass starts when the decoder is asked for a random start: at the key frame at or before
// that fraction of the stream's duration, its times counted from there, the pass after it from the
// first frame again; a file whose duration is not known starts at its first frame. The videos are
// made by ffmpeg's command-line tool, 60 frames at 30 a second whose luma tells each frame's number.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "platform/media/backend/VideoDecoder.h"
#include "tests/support/TempDir.h"

namespace brisolet::media {
namespace {

constexpr int kFrames = 60;

using ScratchDir = test_support::TempDir;

// Frame n's luma is 16 + 3n in the video range; a full-range (JPEG) stream holds it as 3n * 255 / 219.
int FrameNumber(const AVFrame& frame) {
  const int luma = frame.data[0][0];
  const bool fullRange = frame.color_range == AVCOL_RANGE_JPEG || frame.format == AV_PIX_FMT_YUVJ420P;
  return int(std::lround(fullRange ? luma * 219.0 / (3 * 255) : (luma - 16) / 3.0));
}

struct Pass {
  std::vector<int> numbers;
  std::vector<int64_t> starts;
};

Pass ReadPass(VideoDecoder& decoder) {
  Pass pass;
  VideoDecoder::Frame frame;
  while (decoder.Next(frame)) {
    pass.numbers.push_back(FrameNumber(*frame.frame));
    pass.starts.push_back(frame.startUs);
    av_frame_free(&frame.frame);
  }
  return pass;
}

struct StartCase {
  const char* name;
  const char* file;
  const char* encoding;  // ffmpeg's output arguments
  double fraction;
  bool starts;     // StartAt finds the place
  int firstFrame;  // the pass's first frame
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class VideoDecoderStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(VideoDecoderStartTest, StartsAtTheKeyFrameAtOrBeforeTheFraction) {
  const StartCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = (dir.path() / c.file).string();
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i "
      "\"nullsrc=s=64x48:r=30:d=2,format=yuv444p,geq=lum='16+3*N':cb=128:cr=128\" "
      "-frames:v " +
      std::to_string(kFrames) + " " + c.encoding + " </dev/null 2>/dev/null";
  ASSERT_EQ(std::system((command.find("pipe:1") != std::string::npos ? command + " > '" + file + "'"
                                                                     : command + " '" + file + "'")
                            .c_str()),
            0)
      << command;

  VideoDecoder decoder;
  const VideoDecoder::OpenResult opened =
      decoder.OpenFile(file, VideoDecoder::Clock::now() + std::chrono::seconds(10));
  ASSERT_EQ(opened.error, VideoDecoder::Error::None) << opened.detail;
  EXPECT_EQ(decoder.StartAt(c.fraction), c.starts);
  const Pass first = ReadPass(decoder);
  ASSERT_FALSE(first.numbers.empty());
  EXPECT_EQ(first.numbers.front(), c.firstFrame);
  EXPECT_EQ(first.numbers.back(), kFrames - 1) << "the pass goes on to the file's end";
  EXPECT_EQ(int(first.numbers.size()), kFrames - c.firstFrame);
  EXPECT_EQ(first.starts.front(), 0) << "its times count from the frame it starts at";
  EXPECT_NEAR(double(first.starts.back()), (kFrames - 1 - c.firstFrame) * 1e6 / 30, 1000);

  ASSERT_TRUE(decoder.Rewind());
  const Pass second = ReadPass(decoder);
  ASSERT_EQ(int(second.numbers.size()), kFrames) << "the next pass is the whole file";
  EXPECT_EQ(second.numbers.front(), 0);
  EXPECT_EQ(second.starts.front(), 0);
}

constexpr char kMotionJpeg[] = "-c:v mjpeg -pix_fmt yuvj420p -q:v 2";
constexpr char kH264[] = "-c:v libx264 -pix_fmt yuv420p -crf 10 -g 20 -keyint_min 20 -sc_threshold 0";
constexpr char kStreamedMatroska[] = "-c:v mjpeg -pix_fmt yuvj420p -q:v 2 -f matroska pipe:1";

INSTANTIATE_TEST_SUITE_P(Starts, VideoDecoderStartTest,
                         testing::Values(
                             // Every Motion JPEG frame is a key frame: the one at the fraction itself.
                             StartCase{"MotionJpegHalf", "clip.avi", kMotionJpeg, 0.5, true, 30},
                             StartCase{"MotionJpegTenth", "clip.avi", kMotionJpeg, 0.1, true, 6},
                             StartCase{"MotionJpegAll", "clip.avi", kMotionJpeg, 1.0, true, kFrames - 1},
                             // A key frame every 20 frames: the one before.
                             StartCase{"H264MatroskaHalf", "clip.mkv", kH264, 0.5, true, 20},
                             StartCase{"H264Mp4NineTenths", "clip.mp4", kH264, 0.9, true, 40},
                             StartCase{"H264Mp4Start", "clip.mp4", kH264, 0.01, true, 0},
                             // Written to a pipe, the Matroska file tells no duration: the first frame.
                             StartCase{"StreamedMatroskaHalf", "clip.mkv", kStreamedMatroska, 0.5, false, 0},
                             StartCase{"Zero", "clip.avi", kMotionJpeg, 0.0, false, 0}),
                         [](const testing::TestParamInfo<StartCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace brisolet::media
