// Anchors and the designer's preview rectangle.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "motion/Placement.h"

namespace brisolet::motion {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct AnchorCase {
  const char* name;
  std::int32_t pos, cw, ch, w, h;
  std::int32_t left, top;  // expected
};

class PlaceAtAnchorTest : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(PlaceAtAnchorTest, PlacesTheObject) {
  const AnchorCase& c = GetParam();
  std::int32_t left = -999;
  std::int32_t top = -999;
  PlaceAtAnchor(c.pos, c.cw, c.ch, c.w, c.h, left, top);
  EXPECT_EQ(left, c.left);
  EXPECT_EQ(top, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, PlaceAtAnchorTest,
    ::testing::Values(
        // The video of 320 x 240 on a 1024 x 768 screen: left and top anchors 1 pixel in, right and
        // bottom anchors flush.
        AnchorCase{"Screen_TopLeft", PosTopLeft, 1024, 768, 320, 240, 1, 1},
        AnchorCase{"Screen_BotLeft", PosBotLeft, 1024, 768, 320, 240, 1, 528},
        AnchorCase{"Screen_Center", PosCenter, 1024, 768, 320, 240, 352, 264},
        AnchorCase{"Screen_TopRight", PosTopRight, 1024, 768, 320, 240, 704, 1},
        AnchorCase{"Screen_BotRight", PosBotRight, 1024, 768, 320, 240, 704, 528},
        // Centring halves container and object separately.
        AnchorCase{"OddObject_EvenContainer", PosCenter, 1024, 768, 101, 240, 462, 264},
        AnchorCase{"OddObject_OddContainer", PosCenter, 1023, 768, 101, 240, 461, 264},
        AnchorCase{"OddHeights", PosCenter, 1024, 767, 320, 101, 352, 333},
        // An object larger than its container is not clamped.
        AnchorCase{"Larger_Center", PosCenter, 640, 480, 800, 600, -80, -60},
        AnchorCase{"Larger_BotRight", PosBotRight, 640, 480, 800, 600, -160, -120},
        AnchorCase{"Larger_TopLeft", PosTopLeft, 640, 480, 800, 600, 1, 1},
        // Halving a negative size truncates toward zero: -81 halves to -40, not -41.
        AnchorCase{"NegativeWidthHalvesTowardZero", PosCenter, 0, 0, -81, -81, 40, 40},
        AnchorCase{"ZeroSizes", PosBotRight, 0, 0, 0, 0, 0, 0},
        // Sizes from a hand-edited store: the differences wrap around as 32-bit integers.
        AnchorCase{"Extreme_BotRightWraps", PosBotRight, kMin, kMax, 1, -1, kMax, kMin},
        AnchorCase{"Extreme_CenterFits", PosCenter, kMax, kMin, kMin, kMax, kMax, kMin + 1}),
    [](const ::testing::TestParamInfo<AnchorCase>& info) { return std::string(info.param.name); });

// A Pos that names no anchor leaves both coordinates as they were: (0, 0) in a fresh saver, the
// last pair in the designer.
TEST(PlaceAtAnchor, NoAnchorKeepsLeftAndTop) {
  for (std::int32_t pos : {0, 6, -1, 7, 100, kMin, kMax}) {
    SCOPED_TRACE(pos);
    std::int32_t left = 0;
    std::int32_t top = 0;
    PlaceAtAnchor(pos, 1024, 768, 320, 240, left, top);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    left = 67;
    top = -50;
    PlaceAtAnchor(pos, 214, 160, 80, 60, left, top);
    EXPECT_EQ(left, 67);
    EXPECT_EQ(top, -50);
  }
}

TEST(PosNames, CaptionsAndFileLabels) {
  struct Row {
    std::int32_t pos;
    std::optional<std::string_view> caption, label;
  };
  const Row rows[] = {
      {PosTopLeft, "TopLeft", "LeftTop"},     {PosBotLeft, "BotLeft", "LeftBott"},
      {PosCenter, "Center", "Center"},        {PosTopRight, "TopRight", "RightTop"},
      {PosBotRight, "BotRight", "RightBott"}, {0, std::nullopt, std::nullopt},
      {6, std::nullopt, std::nullopt},        {-3, std::nullopt, std::nullopt},
      {kMin, std::nullopt, std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pos);
    EXPECT_EQ(PosCaption(r.pos), r.caption);
    EXPECT_EQ(PosFileLabel(r.pos), r.label);
  }
}

struct PreviewCase {
  const char* name;
  std::int32_t pw, ph, hsize, vsize, pos;
  PreviewRect before, after;
};

class ComputePreviewRectTest : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(ComputePreviewRectTest, ScalesAndPlaces) {
  const PreviewCase& c = GetParam();
  PreviewRect rect = c.before;
  ComputePreviewRect(rect, c.pw, c.ph, c.hsize, c.vsize, c.pos);
  EXPECT_EQ(rect.Left, c.after.Left);
  EXPECT_EQ(rect.Top, c.after.Top);
  EXPECT_EQ(rect.Width, c.after.Width);
  EXPECT_EQ(rect.Height, c.after.Height);
}

INSTANTIATE_TEST_SUITE_P(
    Preview, ComputePreviewRectTest,
    ::testing::Values(
        // The 214 x 160 panel divides by 4 both ways (768 / 160 = 4.8 truncates).
        PreviewCase{"Video320_Center", 214, 160, 320, 240, PosCenter, {}, {67, 50, 80, 60}},
        PreviewCase{"Video320_BotRight", 214, 160, 320, 240, PosBotRight, {}, {134, 100, 80, 60}},
        PreviewCase{"Video320_BotLeft", 214, 160, 320, 240, PosBotLeft, {}, {1, 100, 80, 60}},
        PreviewCase{"Video320_TopRight", 214, 160, 320, 240, PosTopRight, {}, {134, 1, 80, 60}},
        PreviewCase{"Video320_TopLeft", 214, 160, 320, 240, PosTopLeft, {}, {1, 1, 80, 60}},
        PreviewCase{"Video640_Center", 214, 160, 640, 480, PosCenter, {}, {27, 20, 160, 120}},
        PreviewCase{"Video640_TopRight", 214, 160, 640, 480, PosTopRight, {}, {54, 1, 160, 120}},
        PreviewCase{"SizesTruncate", 214, 160, 321, 243, PosCenter, {}, {67, 50, 80, 60}},
        PreviewCase{"TallerThanPanel", 214, 160, 320, 800, PosBotLeft, {}, {1, -40, 80, 200}},
        // Pos 0 after Pos 3 gave (67, 50): the place stays, the size follows the new video.
        PreviewCase{"NoAnchorKeepsPlace", 214, 160, 640, 480, 0, {67, 50, 80, 60}, {67, 50, 160, 120}},
        PreviewCase{"NoAnchorBeforeFirst", 214, 160, 640, 480, 9, {}, {0, 0, 160, 120}},
        PreviewCase{"NegativeSize", 214, 160, -81, -81, PosCenter, {}, {117, 90, -20, -20}},
        // A panel as large as the reference screen shows the video unscaled.
        PreviewCase{"ReferenceSizedPanel", 1024, 768, 320, 240, PosBotRight, {}, {704, 528, 320, 240}},
        // A panel larger than the reference screen, or one of no size, would make a divisor 0: the
        // divisor is at least 1, so the video is shown at its own size.
        PreviewCase{"WiderThanReference", 2048, 1536, 320, 240, PosCenter, {}, {864, 648, 320, 240}},
        PreviewCase{"JustWider", 1025, 769, 320, 240, PosTopLeft, {}, {1, 1, 320, 240}},
        PreviewCase{"EmptyPanel", 0, 0, 320, 240, PosBotRight, {}, {-320, -240, 320, 240}},
        PreviewCase{"NegativePanel", -214, -160, 320, 240, PosTopLeft, {}, {1, 1, 320, 240}},
        PreviewCase{"ExtremePanel", kMin, kMax, kMin, kMax, PosTopLeft, {}, {1, 1, kMin, kMax}}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.name); });

TEST(PreviewScaleDivisor, InRangePanelsDivideAsBefore) {
  struct Row {
    std::int32_t reference, panel, divisor;
  };
  const Row rows[] = {
      {1024, 214, 4}, {768, 160, 4},  {1024, 1024, 1}, {768, 768, 1},   {1024, 1, 1024},
      {768, 1, 768},  {1024, 512, 2}, {1024, 513, 1},  {1024, 1025, 1}, {768, 100000, 1},
      {1024, 0, 1},   {768, -1, 1},   {1024, kMin, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.reference) + " / " + std::to_string(r.panel));
    EXPECT_EQ(PreviewScaleDivisor(r.reference, r.panel), r.divisor);
  }
}

}  // namespace
}  // namespace brisolet::motion
