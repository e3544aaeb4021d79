#include "FrameConverter.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BRISOLET_STRETCH_AVX2 1
#endif

namespace brisolet::media {

namespace {

// One row of the stretch: line[x] = in[columns[x]] for x < width, the columns rising.
//
// The rows are written once and read only by the X server (or the next paint), and the writing is
// what the stretch costs: a plain store first reads the cache line it writes. Where the processor
// has AVX2, eight target pixels at a time are picked from the eight source pixels at their first
// column (one permute, wherever the eight span no more than eight, as in any widening) and written
// past the cache. A caller that used it ends with StretchRowsDone() before anyone reads the rows.
void StretchRowPlain(uint32_t* line, const uint32_t* in, const int* columns, int width) {
  for (int x = 0; x < width; ++x) line[x] = in[columns[x]];
}

#ifdef BRISOLET_STRETCH_AVX2
// `in` must have eight readable pixels from each column it is given (the band's rows are padded).
__attribute__((target("avx2"))) void StretchRowAvx2(uint32_t* line, const uint32_t* in, const int* columns,
                                                    int width) {
  int x = 0;
  // The streaming stores want 32-byte aligned targets.
  for (; x < width && (reinterpret_cast<std::uintptr_t>(line + x) & 31) != 0; ++x) line[x] = in[columns[x]];
  for (; x + 8 <= width; x += 8) {
    const int base = columns[x];
    if (columns[x + 7] - base > 7) {
      for (int i = 0; i < 8; ++i) line[x + i] = in[columns[x + i]];
      continue;
    }
    const __m256i picks = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + x)),
                                           _mm256_set1_epi32(base));
    const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + base));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(line + x), _mm256_permutevar8x32_epi32(source, picks));
  }
  for (; x < width; ++x) line[x] = in[columns[x]];
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

using StretchRowFunction = void (*)(uint32_t*, const uint32_t*, const int*, int);

StretchRowFunction StretchRowFor() {
#ifdef BRISOLET_STRETCH_AVX2
  if (HaveAvx2()) return StretchRowAvx2;
#endif
  return StretchRowPlain;
}

// The streaming stores made visible to other readers (the X server's process among them).
void StretchRowsDone() {
#ifdef BRISOLET_STRETCH_AVX2
  _mm_sfence();
#endif
}

// 8-bit planar YUV to 0xffRRGGBB, one row of the frame, in 16.16 fixed point. libswscale has a fast
// way only for 4:2:0 (and at the frame's own size); its general way took 1.0 ms for a 640 x 480
// 4:4:4 Motion JPEG frame (what ffmpeg makes of RGB pictures), where this loop, which the compiler
// turns into vector code, takes a quarter of that.
YuvCoefficients CoefficientsFor(int space, bool full) {
  double kr = 0.299, kb = 0.114;
  if (space == SWS_CS_ITU709) kr = 0.2126, kb = 0.0722;
  if (space == SWS_CS_BT2020) kr = 0.2627, kb = 0.0593;
  const double kg = 1.0 - kr - kb;
  const double yScale = full ? 1.0 : 255.0 / 219.0;
  const double cScale = full ? 1.0 : 255.0 / 224.0;
  const auto fixed = [](double v) { return int(v * 65536.0 + 0.5); };
  YuvCoefficients k;
  k.yOffset = full ? 0 : 16;
  k.yScale = fixed(yScale);
  k.rv = fixed(2.0 * (1.0 - kr) * cScale);
  k.bu = fixed(2.0 * (1.0 - kb) * cScale);
  k.gu = fixed(2.0 * (1.0 - kb) * kb / kg * cScale);
  k.gv = fixed(2.0 * (1.0 - kr) * kr / kg * cScale);
  return k;
}

inline void YuvRowBody(uint32_t* out, const uint8_t* y, const uint8_t* u, const uint8_t* v, int width,
                       const YuvCoefficients& k) {
  for (int x = 0; x < width; ++x) {
    const int luma = (int(y[x]) - k.yOffset) * k.yScale + (1 << 15);
    const int cb = int(u[x]) - 128;
    const int cr = int(v[x]) - 128;
    const int r = std::clamp((luma + k.rv * cr) >> 16, 0, 255);
    const int g = std::clamp((luma - k.gu * cb - k.gv * cr) >> 16, 0, 255);
    const int b = std::clamp((luma + k.bu * cb) >> 16, 0, 255);
    out[x] = 0xff000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  }
}

__attribute__((optimize("tree-vectorize"))) void YuvRowPlain(uint32_t* out, const uint8_t* y,
                                                             const uint8_t* u, const uint8_t* v, int width,
                                                             const YuvCoefficients& k) {
  YuvRowBody(out, y, u, v, width, k);
}

#ifdef BRISOLET_STRETCH_AVX2
__attribute__((target("avx2"), optimize("tree-vectorize"))) void YuvRowAvx2(uint32_t* out, const uint8_t* y,
                                                                            const uint8_t* u,
                                                                            const uint8_t* v, int width,
                                                                            const YuvCoefficients& k) {
  YuvRowBody(out, y, u, v, width, k);
}
#endif

using YuvRowFunction = void (*)(uint32_t*, const uint8_t*, const uint8_t*, const uint8_t*, int,
                                const YuvCoefficients&);

YuvRowFunction YuvRowFor() {
#ifdef BRISOLET_STRETCH_AVX2
  if (HaveAvx2()) return YuvRowAvx2;
#endif
  return YuvRowPlain;
}

// A chroma row of half the width, each sample doubled.
inline void WidenBody(uint8_t* __restrict out, const uint8_t* __restrict in, int width) {
  const int pairs = width / 2;
  for (int i = 0; i < pairs; ++i) {
    out[2 * i] = in[i];
    out[2 * i + 1] = in[i];
  }
  if (width % 2 != 0) out[width - 1] = in[pairs];
}

__attribute__((optimize("tree-vectorize"))) void WidenPlain(uint8_t* out, const uint8_t* in, int width) {
  WidenBody(out, in, width);
}

#ifdef BRISOLET_STRETCH_AVX2
__attribute__((target("avx2"), optimize("tree-vectorize"))) void WidenAvx2(uint8_t* out, const uint8_t* in,
                                                                           int width) {
  WidenBody(out, in, width);
}
#endif

void Widen(uint8_t* out, const uint8_t* in, int width) {
#ifdef BRISOLET_STRETCH_AVX2
  if (HaveAvx2()) return WidenAvx2(out, in, width);
#endif
  WidenPlain(out, in, width);
}

// 8-bit planar YUV with chroma of the full or half width and height: the converter's own rows.
// Shown at the frame's size or larger, 4:2:0 is left to libswscale's own vector code, which does it
// faster (0.28 ms against 0.47 for 640 x 480 at 800 x 600; for 4:2:2 the own rows take 0.62 ms
// against its 0.90, for 4:4:4 0.40 against 1.19). Shown smaller, every layout goes by the own rows,
// which then convert only the pixels shown (see ConvertPlanarYuv).
bool IsPlainPlanarYuv(const AVPixFmtDescriptor& desc) {
  return (desc.flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE)) == 0 &&
         (desc.flags & AV_PIX_FMT_FLAG_PLANAR) != 0 && desc.nb_components >= 3 && desc.comp[0].depth == 8 &&
         desc.comp[1].depth == 8 && desc.comp[2].depth == 8 && desc.comp[0].plane == 0 &&
         desc.comp[1].plane == 1 && desc.comp[2].plane == 2 && desc.comp[0].step == 1 &&
         desc.comp[1].step == 1 && desc.comp[2].step == 1 && desc.log2_chroma_w <= 1 &&
         desc.log2_chroma_h <= 1;
}

// libswscale's JPEG names are its plain formats at full range.
AVPixelFormat WithoutJpegRange(AVPixelFormat format, bool& full) {
  switch (format) {
    case AV_PIX_FMT_YUVJ420P:
      full = true;
      return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
      full = true;
      return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
      full = true;
      return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
      full = true;
      return AV_PIX_FMT_YUV440P;
    case AV_PIX_FMT_YUVJ411P:
      full = true;
      return AV_PIX_FMT_YUV411P;
    default:
      return format;
  }
}

bool IsYuv(const AVPixFmtDescriptor& desc) {
  return (desc.flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL)) == 0 && desc.nb_components >= 3;
}

// A picture shown narrower than the frame, or at half its height or less: most of the frame's
// pixels are not shown, and picking the shown ones out of the planes before converting them costs
// less than converting every row libswscale's bands would touch (a 1080p frame shown at 320 x 240
// is 2.07 megapixels converted for 77 kilopixels shown).
bool PicksFewer(int frameWidth, int frameHeight, const Shown& shown) {
  return shown.width < frameWidth || int64_t(shown.height) * 2 <= frameHeight;
}

// One row of the shown picture from planes of 8-bit samples: the luma sample of each column the
// table names and the chroma sample it lies on (chromaShift: 1 for half-width chroma), gathered.
inline void PickBody(uint8_t* __restrict y, uint8_t* __restrict u, uint8_t* __restrict v, const uint8_t* luma,
                     const uint8_t* cb, const uint8_t* cr, const int* columns, int width, int chromaShift) {
  for (int x = 0; x < width; ++x) {
    const int column = columns[x];
    y[x] = luma[column];
    u[x] = cb[column >> chromaShift];
    v[x] = cr[column >> chromaShift];
  }
}

}  // namespace

void StretchTable::Prepare(int fromW, int fromH, int toW, int toH) {
  if (fromW == fromWidth && fromH == fromHeight && toW == toWidth && toH == toHeight) return;
  // Nearest pixel, sampled at the centres: the picture of Qt's unsmoothed stretching paint.
  columns.resize(std::size_t(toW));
  for (int x = 0; x < toW; ++x)
    columns[std::size_t(x)] = int((int64_t(2 * x + 1) * fromW) / (int64_t(2) * toW));
  rows.resize(std::size_t(toH));
  for (int y = 0; y < toH; ++y) rows[std::size_t(y)] = int((int64_t(2 * y + 1) * fromH) / (int64_t(2) * toH));
  fromWidth = fromW;
  fromHeight = fromH;
  toWidth = toW;
  toHeight = toH;
}

FrameConverter::~FrameConverter() { Release(); }

SwsContext* FrameConverter::MakeContext(const Key& key, int rows) {
  const auto format = AVPixelFormat(key.format);
  SwsContext* context = sws_getContext(key.width, rows, format, key.width, rows, AV_PIX_FMT_BGRA, SWS_POINT,
                                       nullptr, nullptr, nullptr);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  // Motion JPEG is full range, most other YUV video is video range. 16.16 fixed point.
  if (context && desc && IsYuv(*desc))
    sws_setColorspaceDetails(context, sws_getCoefficients(key.space), key.full ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
  return context;
}

void FrameConverter::Release() {
  for (SwsContext*& context : contexts_) {
    sws_freeContext(context);
    context = nullptr;
  }
  sws_freeContext(whole_);
  whole_ = nullptr;
  key_ = Key{};
  rowStride_ = 0;
}

bool FrameConverter::Prepare(const Key& key) {
  if (key == key_ && contexts_[0]) return true;
  Release();
  const int lastRows = key.height % kBandRows;
  // Each band is a picture of its own, converted at its own size; the stretch is ours.
  const auto make = [&](int rows) { return MakeContext(key, rows); };
  contexts_[0] = make(std::min(kBandRows, key.height));
  if (lastRows != 0 && key.height > kBandRows) contexts_[1] = make(lastRows);
  if (!contexts_[0] || (lastRows != 0 && key.height > kBandRows && !contexts_[1])) {
    Release();
    return false;
  }
  // Rows of whole 64-byte lines: libswscale's vector code may write up to a line past a row (and
  // wrongly into rows that do not end on one); the extra row below the band lets the stretch read
  // eight pixels from any column.
  bandStride_ = (key.width * 4 + 63) / 64 * 16;
  band_.assign(std::size_t(bandStride_) * (kBandRows + 1), 0);
  key_ = key;
  return true;
}

bool FrameConverter::Convert(const AVFrame& frame, const Canvas& target) {
  return Convert(frame, target, Shown{target.width, target.height, 0, 0});
}

bool FrameConverter::Convert(const AVFrame& frame, const Canvas& target, const Shown& shown) {
  if (!target.pixels || target.width <= 0 || target.height <= 0 || frame.width <= 0 || frame.height <= 0)
    return false;
  if (shown.left < 0 || shown.top < 0 || int64_t(shown.left) + target.width > shown.width ||
      int64_t(shown.top) + target.height > shown.height)
    return false;
  bool full = frame.color_range == AVCOL_RANGE_JPEG;
  const AVPixelFormat format = WithoutJpegRange(AVPixelFormat(frame.format), full);
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  if (!desc || (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) != 0) return false;
  if (!sws_isSupportedInput(format)) return false;
  // Where the file does not say, pictures of HD sizes are BT.709, smaller ones BT.601.
  int space = SWS_CS_ITU601;
  if (frame.colorspace == AVCOL_SPC_BT709 ||
      (frame.colorspace == AVCOL_SPC_UNSPECIFIED && frame.height >= 720))
    space = SWS_CS_ITU709;
  else if (frame.colorspace == AVCOL_SPC_BT2020_NCL || frame.colorspace == AVCOL_SPC_BT2020_CL)
    space = SWS_CS_BT2020;
  const Key key{int(format), frame.width, frame.height, full, space};
  table_.Prepare(frame.width, frame.height, shown.width, shown.height);
  // libswscale's 4:2:0 context for an odd number of rows (the last band of a frame of odd height)
  // gets the chroma of the right half of its rows wrong: such frames go by the own rows too.
  if (IsPlainPlanarYuv(*desc) && (!(desc->log2_chroma_w == 1 && desc->log2_chroma_h == 1) ||
                                  frame.height % 2 != 0 || PicksFewer(frame.width, frame.height, shown)))
    return ConvertPlanarYuv(frame, *desc, key, target, shown);
  if (!Prepare(key)) return false;
  // At the frame's own size into rows of whole 64-byte lines (the screen's canvas of a full HD
  // frame): libswscale writes the whole frame straight in, with no band to copy from. Only into a
  // canvas of just those rows, as libswscale may write past a row's end (a part of a wider picture,
  // the backing store, goes by bands). Not for a height that ends inside a chroma row: libswscale's
  // last rows there differ from the bands'.
  const bool wholeChromaRows = frame.height % (1 << desc->log2_chroma_h) == 0;
  if (target.width == frame.width && target.height == frame.height && shown.width == frame.width &&
      shown.height == frame.height && target.strideBytes == std::ptrdiff_t(target.width) * 4 &&
      target.strideBytes % 64 == 0 && reinterpret_cast<std::uintptr_t>(target.pixels) % 64 == 0 &&
      wholeChromaRows) {
    if (!whole_) whole_ = MakeContext(key, frame.height);
    if (whole_) {
      uint8_t* out[4] = {reinterpret_cast<uint8_t*>(target.pixels), nullptr, nullptr, nullptr};
      const int outStrides[4] = {int(target.strideBytes), 0, 0, 0};
      return sws_scale(whole_, frame.data, frame.linesize, 0, frame.height, out, outStrides) == frame.height;
    }
  }

  const bool sameWidth = shown.width == frame.width;
  const int* columns = table_.columns.data() + shown.left;
  const StretchRowFunction stretchRow = StretchRowFor();
  const int chromaShift = desc->log2_chroma_h;
  const bool palette = (desc->flags & AV_PIX_FMT_FLAG_PAL) != 0;
  int have = -1;  // the first frame row in band_
  for (int y = 0; y < target.height; ++y) {
    const int row = table_.rows[std::size_t(shown.top + y)];
    if (have < 0 || row < have || row >= have + kBandRows) {
      have = row - row % kBandRows;
      const int rowsHere = std::min(kBandRows, frame.height - have);
      // The frame's planes from row `have` on: a chroma plane's rows each stand for 2^shift rows,
      // a palette is no plane of rows.
      const uint8_t* planes[4] = {};
      int strides[4] = {};
      for (int p = 0; p < 4 && frame.data[p]; ++p) {
        strides[p] = frame.linesize[p];
        const int shift = (p == 1 || p == 2) ? chromaShift : 0;
        const std::ptrdiff_t offset = (palette && p == 1) ? 0 : std::ptrdiff_t(have >> shift) * strides[p];
        planes[p] = frame.data[p] + offset;
      }
      uint8_t* out[4] = {reinterpret_cast<uint8_t*>(band_.data()), nullptr, nullptr, nullptr};
      const int outStrides[4] = {bandStride_ * 4, 0, 0, 0};
      SwsContext* context = rowsHere == kBandRows || !contexts_[1] ? contexts_[0] : contexts_[1];
      if (sws_scale(context, planes, strides, 0, rowsHere, out, outStrides) != rowsHere) {
        StretchRowsDone();
        return false;
      }
    }
    auto* line = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                             std::ptrdiff_t(y) * target.strideBytes);
    const uint32_t* in = band_.data() + std::size_t(row - have) * std::size_t(bandStride_);
    if (sameWidth)
      std::memcpy(line, in + shown.left, std::size_t(target.width) * 4);
    else
      stretchRow(line, in, columns, target.width);
  }
  StretchRowsDone();
  return true;
}

bool FrameConverter::ConvertPlanarYuv(const AVFrame& frame, const AVPixFmtDescriptor& desc, const Key& key,
                                      const Canvas& target, const Shown& shown) {
  if (!(key == key_) || contexts_[0] || rowStride_ == 0) {
    Release();
    key_ = key;
    // One row of the frame in RGB, padded so that the stretch may read eight pixels from any column,
    // and the chroma rows widened to the frame's width.
    rowStride_ = (key.width + 8 + 15) / 16 * 16;
    band_.assign(std::size_t(rowStride_), 0);
    chroma_.assign(std::size_t(rowStride_) * 2, 0);
    coefficients_ = CoefficientsFor(key.space, key.full);
  }
  const YuvRowFunction yuvRow = YuvRowFor();
  const int* columns = table_.columns.data() + shown.left;
  const auto lineAt = [&target](int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(target.pixels) +
                                       std::ptrdiff_t(y) * target.strideBytes);
  };
  const auto planeRows = [&frame, &desc](int row, const uint8_t*& luma, const uint8_t*& u,
                                         const uint8_t*& v) {
    const int chromaRow = row >> desc.log2_chroma_h;
    luma = frame.data[0] + std::ptrdiff_t(row) * frame.linesize[0];
    u = frame.data[1] + std::ptrdiff_t(chromaRow) * frame.linesize[1];
    v = frame.data[2] + std::ptrdiff_t(chromaRow) * frame.linesize[2];
  };

  if (shown.width < frame.width) {
    // Fewer columns shown than the frame has: the shown samples are picked out of the planes first
    // and only they are converted, straight into the canvas; a row shown twice is copied.
    if (picked_.size() < std::size_t(target.width) * 3) picked_.assign(std::size_t(target.width) * 3, 0);
    uint8_t* pickedY = picked_.data();
    uint8_t* pickedU = pickedY + target.width;
    uint8_t* pickedV = pickedU + target.width;
    int have = -1;  // the frame row the line before shows
    for (int y = 0; y < target.height; ++y) {
      const int row = table_.rows[std::size_t(shown.top + y)];
      uint32_t* line = lineAt(y);
      if (row == have) {
        std::memcpy(line, lineAt(y - 1), std::size_t(target.width) * 4);
        continue;
      }
      const uint8_t *luma, *u, *v;
      planeRows(row, luma, u, v);
      PickBody(pickedY, pickedU, pickedV, luma, u, v, columns, target.width, desc.log2_chroma_w);
      yuvRow(line, pickedY, pickedU, pickedV, target.width, coefficients_);
      have = row;
    }
    return true;
  }

  const bool sameWidth = shown.width == frame.width;
  const StretchRowFunction stretchRow = StretchRowFor();
  const bool halfWidth = desc.log2_chroma_w == 1;
  uint8_t* wideU = chroma_.data();
  uint8_t* wideV = chroma_.data() + rowStride_;
  int have = -1;  // the frame row in band_
  for (int y = 0; y < target.height; ++y) {
    const int row = table_.rows[std::size_t(shown.top + y)];
    if (row != have) {
      const uint8_t *luma, *u, *v;
      planeRows(row, luma, u, v);
      if (halfWidth) {
        Widen(wideU, u, frame.width);
        Widen(wideV, v, frame.width);
        u = wideU;
        v = wideV;
      }
      yuvRow(band_.data(), luma, u, v, frame.width, coefficients_);
      have = row;
    }
    uint32_t* line = lineAt(y);
    if (sameWidth)
      std::memcpy(line, band_.data() + shown.left, std::size_t(target.width) * 4);
    else
      stretchRow(line, band_.data(), columns, target.width);
  }
  StretchRowsDone();
  return true;
}

}  // namespace brisolet::media
