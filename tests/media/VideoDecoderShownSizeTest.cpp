// A video shown at half its size or less is decoded with less work where the codec allows it
// (Motion JPEG at a half, a quarter or an eighth of the size; H.264 and HEVC without their
// deblocking filter), and the picture shown stays what the nearest-pixel stretch of the whole
// decode would show: each shown pixel lies within the colours of the frame's pixels it stands for
// (the pixels under it and the ones next to them, any of which a stretch could have picked), but
// for the codecs' rounding and, for a reduced Motion JPEG, a few pixels at saturated edges. Both ways decoded
// side by side, frame by frame. The videos are made by ffmpeg's command-line tool.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
}

#include "platform/media/backend/FrameConverter.h"
#include "platform/media/backend/VideoDecoder.h"
#include "tests/support/TempDir.h"

namespace brisolet::media {
namespace {

using ScratchDir = test_support::TempDir;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The frame as an output of width x height shows it.
Picture Shown(const AVFrame& frame, int width, int height) {
  Picture picture{width, height, std::vector<uint32_t>(std::size_t(width) * std::size_t(height))};
  FrameConverter converter;
  if (!converter.Convert(frame, Canvas{picture.pixels.data(), width, height, std::ptrdiff_t(width) * 4}))
    picture.pixels.clear();
  return picture;
}

int Channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xffu); }

// The shown pixels of `reduced` that lie further than `slack` levels outside the colours of the
// pixels of `whole` (the frame at its own size) they stand for: those under the shown pixel and
// `margin` more on each side (one: those a stretch may pick; a frame decoded 2^n times smaller
// has chroma samples that stand for 2^(n+1) pixels of the whole frame, aligned to them).
int OutsideFootprint(const Picture& reduced, const Picture& whole, int margin, int slack) {
  int outside = 0;
  for (int y = 0; y < reduced.height; ++y) {
    const int top = std::max(0, int(int64_t(y) * whole.height / reduced.height) - margin);
    const int bottom =
        std::min(whole.height - 1, int((int64_t(y) + 1) * whole.height / reduced.height) + margin);
    for (int x = 0; x < reduced.width; ++x) {
      const int left = std::max(0, int(int64_t(x) * whole.width / reduced.width) - margin);
      const int right =
          std::min(whole.width - 1, int((int64_t(x) + 1) * whole.width / reduced.width) + margin);
      bool within = true;
      for (int shift : {16, 8, 0}) {
        int least = 255, most = 0;
        for (int fy = top; fy <= bottom; ++fy)
          for (int fx = left; fx <= right; ++fx) {
            const int c = Channel(whole.At(fx, fy), shift);
            least = std::min(least, c);
            most = std::max(most, c);
          }
        const int c = Channel(reduced.At(x, y), shift);
        within = within && c >= least - slack && c <= most + slack;
      }
      outside += !within;
    }
  }
  return outside;
}

struct ShownSizeCase {
  const char* name;
  const char* codec;  // ffmpeg's encoder and its options
  int width, height;  // the video's
  int shownWidth, shownHeight;
  int reduction;  // how many times smaller each side is decoded
  bool skipsLoopFilter;
  // How far the reduced decode may stray: at most this share of the shown pixels by more than 12
  // levels (where a reduced Motion JPEG averages saturated detail that the stretch would pick one
  // pixel of), and none by more than `most` levels.
  int percentBeyond12;
  int most;
};
void PrintTo(const ShownSizeCase& c, std::ostream* os) { *os << c.name; }

class VideoDecoderShownSizeTest : public testing::TestWithParam<ShownSizeCase> {};

TEST_P(VideoDecoderShownSizeTest, ShownPixelsStayWithinWhatTheWholeDecodeShows) {
  const ShownSizeCase& c = GetParam();
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = (dir.path() / "video.mkv").string();
  const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=" + std::to_string(c.width) +
                              "x" + std::to_string(c.height) + ":rate=25:duration=1.2 " + c.codec + " '" +
                              file + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const auto deadline = VideoDecoder::Clock::now() + std::chrono::seconds(10);
  VideoDecoder whole, reduced;
  ASSERT_EQ(whole.OpenFile(file, deadline).error, VideoDecoder::Error::None);
  // Told before the first frame, as the player tells it once its outputs stand.
  reduced.SetShownSize(c.shownWidth, c.shownHeight);
  ASSERT_EQ(reduced.OpenFile(file, deadline).error, VideoDecoder::Error::None);
  EXPECT_EQ(reduced.Reduction(), c.reduction);
  EXPECT_EQ(reduced.SkipsLoopFilter(), c.skipsLoopFilter);
  EXPECT_EQ(whole.Reduction(), 1);
  EXPECT_FALSE(whole.SkipsLoopFilter());

  int frames = 0;
  for (;;) {
    VideoDecoder::Frame a, b;
    const bool hasA = whole.Next(a);
    const bool hasB = reduced.Next(b);
    ASSERT_EQ(hasA, hasB) << "both ways decode the same frames";
    if (!hasA) break;
    SCOPED_TRACE("frame " + std::to_string(frames));
    EXPECT_EQ(b.startUs, a.startUs);
    EXPECT_EQ(a.frame->width, c.width);
    EXPECT_EQ(b.frame->width, (c.width + c.reduction - 1) / c.reduction) << "decoded at the reduced size";
    EXPECT_EQ(b.frame->height, (c.height + c.reduction - 1) / c.reduction);
    EXPECT_EQ(b.width, c.width) << "a reduced frame stands for the video's own size";
    EXPECT_EQ(b.height, c.height);
    const Picture own = Shown(*a.frame, c.width, c.height);
    const Picture small = Shown(*b.frame, c.shownWidth, c.shownHeight);
    ASSERT_FALSE(own.pixels.empty());
    ASSERT_FALSE(small.pixels.empty());
    const int margin = std::max(1, c.reduction);
    const int shown = c.shownWidth * c.shownHeight;
    EXPECT_LE(OutsideFootprint(small, own, margin, 12), shown * c.percentBeyond12 / 100)
        << "shown pixels more than 12 levels beyond what the whole decode shows there";
    EXPECT_EQ(OutsideFootprint(small, own, margin, c.most), 0)
        << "shown pixels more than " << c.most << " levels beyond what the whole decode shows there";
    // The whole decode's own stretch keeps to the rule but for the rounding of the conversion.
    EXPECT_EQ(OutsideFootprint(Shown(*a.frame, c.shownWidth, c.shownHeight), own, 1, 3), 0);
    av_frame_free(&a.frame);
    av_frame_free(&b.frame);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, VideoDecoderShownSizeTest,
    testing::Values(
        ShownSizeCase{"MotionJpegQuarter", "-c:v mjpeg -q:v 2", 1280, 960, 320, 240, 4, false, 4, 128},
        ShownSizeCase{"MotionJpegHalfOddShown", "-c:v mjpeg -q:v 2", 1280, 960, 601, 479, 2, false, 4, 128},
        ShownSizeCase{"MotionJpegEighth", "-c:v mjpeg -q:v 2", 1280, 960, 160, 120, 8, false, 4, 128},
        ShownSizeCase{"MotionJpegLargerThanHalf", "-c:v mjpeg -q:v 2", 1280, 960, 700, 500, 1, false, 0, 3},
        ShownSizeCase{"H264Quarter", "-c:v libx264 -preset veryfast -g 12 -pix_fmt yuv420p", 1280, 720, 320,
                      180, 1, true, 1, 32},
        ShownSizeCase{"H264LargerThanHalf", "-c:v libx264 -preset veryfast -g 12 -pix_fmt yuv420p", 1280, 720,
                      641, 361, 1, false, 0, 3}),
    [](const testing::TestParamInfo<ShownSizeCase>& info) { return std::string(info.param.name); });

// A shown size told while the video plays: a Motion JPEG takes it up with its next frame, and
// takes the whole size up again as soon as it is shown larger; the frames keep their size and times.
TEST(VideoDecoderShownSizeChangeTest, AMotionJpegTakesANewShownSizeWithItsNextFrame) {
  ScratchDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::string file = (dir.path() / "video.avi").string();
  const std::string command =
      "ffmpeg -v error -y -f lavfi -i testsrc2=size=640x480:rate=25:duration=1 -c:v mjpeg '" + file + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  VideoDecoder decoder;
  ASSERT_EQ(decoder.OpenFile(file, VideoDecoder::Clock::now() + std::chrono::seconds(10)).error,
            VideoDecoder::Error::None);
  const struct {
    int shownWidth, shownHeight;
    int decodedWidth;
  } steps[] = {{0, 0, 640}, {160, 120, 160}, {320, 240, 320}, {640, 480, 640}, {100, 100, 160}, {0, 0, 640}};
  int64_t last = -1;
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.shownWidth) + " x " + std::to_string(step.shownHeight));
    decoder.SetShownSize(step.shownWidth, step.shownHeight);
    VideoDecoder::Frame frame;
    // The decoder holds one frame back: the one after it is decoded at the new size.
    ASSERT_TRUE(decoder.Next(frame));
    av_frame_free(&frame.frame);
    ASSERT_TRUE(decoder.Next(frame));
    EXPECT_EQ(frame.frame->width, step.decodedWidth);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 480);
    EXPECT_GT(frame.startUs, last);
    last = frame.startUs;
    av_frame_free(&frame.frame);
  }
}

}  // namespace
}  // namespace brisolet::media
