#pragma once
// FrameConverter: a decoded frame (libavcodec's AVFrame, any pixel format libswscale reads) written
// into a canvas of 32-bit pixels 0xffRRGGBB -- the direct put's shared memory or the window's
// backing store -- stretched to the size it is shown at, each pixel showing the frame's pixel
// nearest to its centre (the picture of an unsmoothed QPainter stretch). A canvas may hold only a
// part of the shown picture (the part of a video view that lies on its window): only that part is
// converted. This is the one place where the program converts and stretches a frame; the table of
// the stretch (StretchTable) is made here alone. Plain C++ on libswscale, no Qt.
//
// One pass, no picture of the frame's size on the way: libswscale turns a band of kBandRows rows at a
// time into RGB in a buffer small enough to stay in the cache, and the canvas's rows are picked
// from it (where the processor has AVX2, eight pixels at a time, written past the cache). Measured
// in the saver, 640 x 480 Motion JPEG at 800 x 600: a tenth less CPU for the whole program than
// converting the frame first and stretching that, and the AVX2 row 0.27 ms a frame against 0.55.
//
// A picture shown smaller than its frame (a 1080p video in a 320 x 240 panel) is not converted
// whole: 8-bit planar Y'CbCr of every common layout (4:2:0, 4:2:2, 4:4:4) has the samples of the
// shown pixels picked out of the decoder's own planes, by the same stretch table, and only those
// converted, so a frame costs what is shown of it. Against the frame converted whole and stretched
// the picture is the same, but for the rounding of the conversion (one or two levels where
// libswscale would have converted the frame).
//
// It keeps libswscale's contexts and the stretch table from frame to frame while the sizes and the
// format stay: one converter for each output, as each shows its own size. One converter is used by
// one thread at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

struct AVFrame;
struct AVPixFmtDescriptor;
struct SwsContext;

namespace brisolet::media {

struct Canvas {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t strideBytes = 0;
};

// Where a canvas lies in the picture as it is shown: the frame stretched to width x height, of which
// the canvas holds the part of its own size from (left, top) on.
struct Shown {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
};

// For each column and row of the shown picture, the frame's column and row nearest to its centre.
struct StretchTable {
  // Made anew only when a size differs from the last one's.
  void Prepare(int fromWidth, int fromHeight, int toWidth, int toHeight);
  std::vector<int> columns;
  std::vector<int> rows;
  int fromWidth = 0, fromHeight = 0, toWidth = 0, toHeight = 0;
};

// Y'CbCr to RGB in 16.16 fixed point: r = (y - yOffset) * yScale + rv * cr, and so on.
struct YuvCoefficients {
  int yOffset = 0;
  int yScale = 0;
  int rv = 0, gu = 0, gv = 0, bu = 0;
};

class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // The whole picture at the canvas's size. False, the canvas untouched or partly written, for a
  // frame libswscale cannot read.
  bool Convert(const AVFrame& frame, const Canvas& target);
  // The part `shown` says of the picture shown at its size. False also for a part that does not lie
  // within the shown picture.
  bool Convert(const AVFrame& frame, const Canvas& target, const Shown& shown);

 private:
  // Rows per band: a multiple of any format's chroma rows, 40 kB of RGB for a 640-pixel frame.
  static constexpr int kBandRows = 16;

  struct Key {
    int format = -1;
    int width = 0, height = 0;
    bool full = false;
    int space = 0;
    bool operator==(const Key&) const = default;
  };
  bool Prepare(const Key& key);
  static SwsContext* MakeContext(const Key& key, int rows);
  void Release();
  // 8-bit planar YUV by the converter's own rows, one frame row at a time.
  bool ConvertPlanarYuv(const AVFrame& frame, const AVPixFmtDescriptor& desc, const Key& key,
                        const Canvas& target, const Shown& shown);

  Key key_;
  // For a whole band and for the frame's last, shorter one.
  SwsContext* contexts_[2] = {nullptr, nullptr};
  // For the whole frame at once, where the canvas's rows allow it.
  SwsContext* whole_ = nullptr;
  std::vector<uint32_t> band_;
  int bandStride_ = 0;  // in pixels
  StretchTable table_;
  // For the own rows: a row's length in band_ (0: band_ is libswscale's), the widened chroma rows,
  // and the coefficients.
  int rowStride_ = 0;
  std::vector<uint8_t> chroma_;
  YuvCoefficients coefficients_;
  // The samples of one shown row picked out of the planes (luma, then the two chroma), for a
  // picture shown narrower than the frame.
  std::vector<uint8_t> picked_;
};

}  // namespace brisolet::media
