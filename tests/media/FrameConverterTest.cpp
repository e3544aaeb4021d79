// The converter's pictures pixel by pixel, on frames made here with detail in every sample (each
// luma and chroma sample its own pseudo-random value, so that a pixel taken from a wrong column or
// row stands out): each shown pixel is the frame's pixel nearest to its centre, converted as the
// standards say, but for the rounding of the conversion. A picture shown smaller than its frame is
// picked out of the planes before it is converted; one shown larger goes by libswscale's rows
// (4:2:0) or the converter's own: both ways must show the same pixels. Sizes down and up, odd ones,
// and parts of a larger shown picture (a video cropped to the screen's shape).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/media/backend/FrameConverter.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace brisolet::media {
namespace {

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

uint8_t Noise(uint32_t plane, uint32_t x, uint32_t y) {
  uint32_t h = plane * 0x9e3779b9u ^ x * 0x85ebca6bu ^ y * 0xc2b2ae35u;
  h ^= h >> 15;
  h *= 0x2c1b3c6du;
  h ^= h >> 12;
  return uint8_t(h >> 24);
}

// A frame of `format` with every sample its own value; video-range samples kept within their range
// where the format is video range, so that nothing is clamped away.
FramePtr MakeFrame(AVPixelFormat format, int width, int height) {
  FramePtr frame(av_frame_alloc());
  frame->format = format;
  frame->width = width;
  frame->height = height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  for (int p = 0; p < 3; ++p) {
    const int w = p == 0 ? width : AV_CEIL_RSHIFT(width, desc->log2_chroma_w);
    const int h = p == 0 ? height : AV_CEIL_RSHIFT(height, desc->log2_chroma_h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) frame->data[p][std::ptrdiff_t(y) * frame->linesize[p] + x] = Noise(p, x, y);
  }
  return frame;
}

// The frame's pixel at (x, y) as the standards convert it, in floating point: BT.601 below 720 rows,
// BT.709 from there, video or full range as the format says, each chroma sample standing for the
// pixels it lies on.
uint32_t Exact(const AVFrame& frame, int x, int y) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame.format));
  const bool full = frame.format == AV_PIX_FMT_YUVJ420P || frame.format == AV_PIX_FMT_YUVJ422P ||
                    frame.format == AV_PIX_FMT_YUVJ444P;
  const double kr = frame.height >= 720 ? 0.2126 : 0.299;
  const double kb = frame.height >= 720 ? 0.0722 : 0.114;
  const double kg = 1.0 - kr - kb;
  const int cx = x >> desc->log2_chroma_w;
  const int cy = y >> desc->log2_chroma_h;
  const double luma = frame.data[0][std::ptrdiff_t(y) * frame.linesize[0] + x];
  const double cb = frame.data[1][std::ptrdiff_t(cy) * frame.linesize[1] + cx] - 128.0;
  const double cr = frame.data[2][std::ptrdiff_t(cy) * frame.linesize[2] + cx] - 128.0;
  const double l = full ? luma : (luma - 16.0) * 255.0 / 219.0;
  const double c = full ? 1.0 : 255.0 / 224.0;
  const double r = l + 2.0 * (1.0 - kr) * c * cr;
  const double b = l + 2.0 * (1.0 - kb) * c * cb;
  const double g = l - 2.0 * (1.0 - kb) * kb / kg * c * cb - 2.0 * (1.0 - kr) * kr / kg * c * cr;
  const auto level = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
  return 0xff000000u | level(r) << 16 | level(g) << 8 | level(b);
}

int Channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xffu); }

int Distance(uint32_t a, uint32_t b) {
  return std::max({std::abs(Channel(a, 16) - Channel(b, 16)), std::abs(Channel(a, 8) - Channel(b, 8)),
                   std::abs(Channel(a, 0) - Channel(b, 0))});
}

struct ConvertCase {
  const char* name;
  AVPixelFormat format;
  int frameWidth, frameHeight;
  // The picture shown, and the part of it the canvas holds.
  int shownWidth, shownHeight;
  int left, top, width, height;
};

class FrameConverterTest : public testing::TestWithParam<ConvertCase> {};

// The rounding of libswscale's conversion and of the converter's own fixed point; a pixel from a
// wrong sample is off by far more (the samples are noise).
constexpr int kRounding = 3;

TEST_P(FrameConverterTest, ShowsThePixelsOfTheWholeFrameStretched) {
  const ConvertCase& c = GetParam();
  const FramePtr frame = MakeFrame(c.format, c.frameWidth, c.frameHeight);
  ASSERT_NE(frame, nullptr);

  // The canvas inside a marked larger picture, rows off the 64-byte line.
  const int stride = c.width + 5;
  constexpr uint32_t kMark = 0xff123456u;
  std::vector<uint32_t> memory(std::size_t(stride) * std::size_t(c.height + 2), kMark);
  const Canvas canvas{memory.data() + stride + 2, c.width, c.height, std::ptrdiff_t(stride) * 4};
  FrameConverter converter;
  ASSERT_TRUE(converter.Convert(*frame, canvas, Shown{c.shownWidth, c.shownHeight, c.left, c.top}));

  StretchTable table;
  table.Prepare(c.frameWidth, c.frameHeight, c.shownWidth, c.shownHeight);
  int far = 0, worst = 0, around = 0, firstFarRow = 1 << 30;
  for (int y = -1; y <= c.height; ++y)
    for (int x = -2; x < stride - 2; ++x) {
      const uint32_t got = memory[std::size_t((y + 1) * stride + x + 2)];
      if (y < 0 || y >= c.height || x < 0 || x >= c.width) {
        around += got != kMark;
        continue;
      }
      const int fx = table.columns[std::size_t(c.left + x)];
      const int fy = table.rows[std::size_t(c.top + y)];
      const int d = Distance(got | 0xff000000u, Exact(*frame, fx, fy));
      worst = std::max(worst, d);
      far += d > kRounding;
      if (d > kRounding) firstFarRow = std::min(firstFarRow, fy);
    }
  EXPECT_EQ(far, 0) << "pixels off the frame's nearest pixel by more than rounding (worst " << worst
                    << ", from the frame's row " << firstFarRow << ")";
  EXPECT_EQ(around, 0) << "pixels beyond the canvas written";

  // The same part again, converted by the same converter (its tables kept): the same pixels.
  std::vector<uint32_t> again(std::size_t(c.width) * std::size_t(c.height), 0);
  ASSERT_TRUE(converter.Convert(*frame, Canvas{again.data(), c.width, c.height, std::ptrdiff_t(c.width) * 4},
                                Shown{c.shownWidth, c.shownHeight, c.left, c.top}));
  int differ = 0;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      differ += (again[std::size_t(y * c.width + x)] | 0xff000000u) !=
                (memory[std::size_t((y + 1) * stride + x + 2)] | 0xff000000u);
  EXPECT_EQ(differ, 0);
}

// Pictures shown smaller than their frames are picked before they are converted; the others keep
// their ways. Each layout down and up, odd sizes, a 1080p frame at 320 x 240, and parts of a picture
// larger than its canvas, as a video cropped to the screen's shape shows one.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FrameConverterTest,
    testing::Values(
        ConvertCase{"Hd420At320x240", AV_PIX_FMT_YUV420P, 1920, 1080, 320, 240, 0, 0, 320, 240},
        ConvertCase{"Hd420CroppedPart", AV_PIX_FMT_YUV420P, 1920, 1080, 427, 240, 53, 0, 320, 240},
        ConvertCase{"Sd420Half", AV_PIX_FMT_YUV420P, 640, 480, 320, 240, 0, 0, 320, 240},
        ConvertCase{"Odd420Down", AV_PIX_FMT_YUV420P, 333, 251, 101, 77, 0, 0, 101, 77},
        ConvertCase{"Odd420NarrowerTaller", AV_PIX_FMT_YUV420P, 333, 251, 200, 300, 0, 0, 200, 300},
        ConvertCase{"Odd420WiderHalfHeight", AV_PIX_FMT_YUV420P, 333, 251, 401, 99, 0, 0, 401, 99},
        ConvertCase{"Odd420Up", AV_PIX_FMT_YUV420P, 161, 121, 403, 303, 0, 0, 403, 303},
        ConvertCase{"Odd420UpPart", AV_PIX_FMT_YUV420P, 161, 121, 403, 303, 101, 51, 151, 101},
        ConvertCase{"Full420Down", AV_PIX_FMT_YUVJ420P, 640, 480, 213, 160, 0, 0, 213, 160},
        ConvertCase{"Full420OnePixel", AV_PIX_FMT_YUVJ420P, 640, 480, 1, 1, 0, 0, 1, 1},
        ConvertCase{"Full422Down", AV_PIX_FMT_YUVJ422P, 641, 479, 300, 200, 0, 0, 300, 200},
        ConvertCase{"Full422DownPart", AV_PIX_FMT_YUVJ422P, 641, 479, 500, 400, 77, 33, 300, 200},
        ConvertCase{"Full422Up", AV_PIX_FMT_YUVJ422P, 161, 121, 400, 300, 0, 0, 400, 300},
        ConvertCase{"Full444Down", AV_PIX_FMT_YUVJ444P, 640, 480, 319, 241, 0, 0, 319, 241},
        ConvertCase{"Full444Up", AV_PIX_FMT_YUVJ444P, 99, 67, 250, 170, 0, 0, 250, 170},
        ConvertCase{"Video444DownPart", AV_PIX_FMT_YUV444P, 800, 720, 640, 360, 160, 40, 320, 240}),
    [](const testing::TestParamInfo<ConvertCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::media
