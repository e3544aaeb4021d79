// The fitted picture: a 16:9 video and a 4:3 bitmap on a 16:10, a 21:9 and a portrait screen by each
// Fit, worked out by hand; the shape, the bars and the crop as properties over many sizes; sizes no
// screen has; and the fitted size as what the floating motion moves.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "motion/Fit.h"
#include "motion/FloatMotion.h"
#include "motion/Placement.h"

namespace brisolet::motion {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

constexpr Size kVideo169{1920, 1080};
constexpr Size kBitmap43{640, 480};
constexpr Size kStored{320, 240};
constexpr Rect kScreen1610{0, 0, 1920, 1200};
constexpr Rect kScreen219{0, 0, 2560, 1080};
constexpr Rect kPortrait{0, 0, 1080, 1920};

struct FitCase {
  const char* name;
  Size own;
  Rect screen;
  std::int32_t fit;
  std::int32_t pos;
  Rect drawn;
  Rect shown;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, DrawsWhereTheRuleSays) {
  const FitCase& c = GetParam();
  const Fitted f = FitPicture(c.own, kStored, c.screen, c.fit, c.pos);
  EXPECT_EQ(f.drawn, c.drawn);
  EXPECT_EQ(f.shown, c.shown);
}

// Whole picture shown, for every fit but the fill.
constexpr Rect kWholeVideo{0, 0, 1920, 1080};
constexpr Rect kWholeBitmap{0, 0, 640, 480};

INSTANTIATE_TEST_SUITE_P(
    Screens, FitTable,
    ::testing::Values(
        // The stored size at the anchor, as always: 320 x 240 centred on 1920 x 1200.
        FitCase{"StoredSize1610",
                kVideo169,
                kScreen1610,
                FitStoredSize,
                PosCenter,
                {800, 480, 320, 240},
                kWholeVideo},
        FitCase{"StoredSizeTopLeft",
                kBitmap43,
                kScreen219,
                FitStoredSize,
                PosTopLeft,
                {1, 1, 320, 240},
                kWholeBitmap},
        // Whole: 16:9 on 16:10 fills the width, bars of 60 above and below.
        FitCase{
            "Video1610Whole", kVideo169, kScreen1610, FitWhole, PosCenter, {0, 60, 1920, 1080}, kWholeVideo},
        // ... at the top-left anchor the 1-pixel inset stays on the side with bars only.
        FitCase{"Video1610WholeTopLeft",
                kVideo169,
                kScreen1610,
                FitWhole,
                PosTopLeft,
                {0, 1, 1920, 1080},
                kWholeVideo},
        FitCase{"Video1610WholeBotRight",
                kVideo169,
                kScreen1610,
                FitWhole,
                PosBotRight,
                {0, 120, 1920, 1080},
                kWholeVideo},
        // 16:9 on 21:9 fills the height, bars of 320 left and right.
        FitCase{
            "Video219Whole", kVideo169, kScreen219, FitWhole, PosCenter, {320, 0, 1920, 1080}, kWholeVideo},
        FitCase{"Video219WholeTopRight",
                kVideo169,
                kScreen219,
                FitWhole,
                PosTopRight,
                {640, 0, 1920, 1080},
                kWholeVideo},
        FitCase{"Video219WholeBotLeft",
                kVideo169,
                kScreen219,
                FitWhole,
                PosBotLeft,
                {1, 0, 1920, 1080},
                kWholeVideo},
        // 16:9 on portrait: 1080 wide, 1080 * 1080 / 1920 = 607.5 rounds to 608 high.
        FitCase{"VideoPortraitWhole",
                kVideo169,
                kPortrait,
                FitWhole,
                PosCenter,
                {0, 656, 1080, 608},
                kWholeVideo},
        // 4:3 on 16:10: 1200 high, 1600 wide.
        FitCase{"Bitmap1610Whole",
                kBitmap43,
                kScreen1610,
                FitWhole,
                PosCenter,
                {160, 0, 1600, 1200},
                kWholeBitmap},
        FitCase{
            "Bitmap219Whole", kBitmap43, kScreen219, FitWhole, PosCenter, {560, 0, 1440, 1080}, kWholeBitmap},
        FitCase{"BitmapPortraitWhole",
                kBitmap43,
                kPortrait,
                FitWhole,
                PosCenter,
                {0, 555, 1080, 810},
                kWholeBitmap},
        FitCase{"BitmapPortraitWholeBotLeft",
                kBitmap43,
                kPortrait,
                FitWhole,
                PosBotLeft,
                {0, 1110, 1080, 810},
                kWholeBitmap},
        // Fill: the whole screen, the centred part of the screen's shape.
        FitCase{
            "Video1610Fill", kVideo169, kScreen1610, FitFill, PosCenter, kScreen1610, {96, 0, 1728, 1080}},
        FitCase{"Video219Fill", kVideo169, kScreen219, FitFill, PosCenter, kScreen219, {0, 135, 1920, 810}},
        FitCase{
            "VideoPortraitFill", kVideo169, kPortrait, FitFill, PosCenter, kPortrait, {656, 0, 608, 1080}},
        FitCase{"Bitmap1610Fill", kBitmap43, kScreen1610, FitFill, PosCenter, kScreen1610, {0, 40, 640, 400}},
        FitCase{"Bitmap219Fill", kBitmap43, kScreen219, FitFill, PosCenter, kScreen219, {0, 105, 640, 270}},
        FitCase{
            "BitmapPortraitFill", kBitmap43, kPortrait, FitFill, PosCenter, kPortrait, {185, 0, 270, 480}},
        // The fill is centred whatever the anchor.
        FitCase{"Video219FillTopLeft",
                kVideo169,
                kScreen219,
                FitFill,
                PosTopLeft,
                kScreen219,
                {0, 135, 1920, 810}},
        // Own size at the anchor, nothing clamped: larger than the portrait screen, it overflows.
        FitCase{
            "Video1610Own", kVideo169, kScreen1610, FitOwnSize, PosCenter, {0, 60, 1920, 1080}, kWholeVideo},
        FitCase{"VideoPortraitOwn",
                kVideo169,
                kPortrait,
                FitOwnSize,
                PosCenter,
                {-420, 420, 1920, 1080},
                kWholeVideo},
        FitCase{
            "Bitmap219Own", kBitmap43, kScreen219, FitOwnSize, PosCenter, {960, 300, 640, 480}, kWholeBitmap},
        FitCase{"BitmapPortraitOwnTopLeft",
                kBitmap43,
                kPortrait,
                FitOwnSize,
                PosTopLeft,
                {1, 1, 640, 480},
                kWholeBitmap},
        // A code that names no fit is the stored size.
        FitCase{"UnknownFitIsStoredSize",
                kVideo169,
                kScreen1610,
                9,
                PosCenter,
                {800, 480, 320, 240},
                kWholeVideo},
        // The second of two monitors side by side: the screen's own coordinates.
        FitCase{"BitmapOnSecondMonitorWhole",
                kBitmap43,
                {1920, 0, 1280, 1024},
                FitWhole,
                PosCenter,
                {1920, 32, 1280, 960},
                kWholeBitmap},
        FitCase{"VideoOnSecondMonitorFill",
                kVideo169,
                {1920, 0, 1280, 1024},
                FitFill,
                PosCenter,
                {1920, 0, 1280, 1024},
                {285, 0, 1350, 1080}},
        FitCase{"StoredOnSecondMonitor",
                kVideo169,
                {1920, 0, 1280, 1024},
                FitStoredSize,
                PosBotRight,
                {2880, 784, 320, 240},
                kWholeVideo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitPicture, StoredSizeIsTodaysPlacementForEveryAnchor) {
  for (std::int32_t pos = 0; pos <= 6; ++pos) {
    for (const Size stored : {Size{320, 240}, Size{0, 0}, Size{-50, 7000}, Size{kMax, kMin}}) {
      SCOPED_TRACE(std::to_string(pos) + " " + std::to_string(stored.Width) + "x" +
                   std::to_string(stored.Height));
      std::int32_t left = 0;
      std::int32_t top = 0;
      PlaceAtAnchor(pos, 1920, 1080, stored.Width, stored.Height, left, top);
      EXPECT_EQ(FitPicture(kVideo169, stored, {0, 0, 1920, 1080}, FitStoredSize, pos).drawn,
                (Rect{left, top, stored.Width, stored.Height}));
    }
  }
}

TEST(FitPicture, WithoutItsOwnSizeTheStoredShapeIsFitted) {
  // A video not opened yet: the stored 4:3 shape fills a 16:10 screen's height.
  EXPECT_EQ(FitPicture({0, 0}, kStored, kScreen1610, FitWhole, PosCenter).drawn, (Rect{160, 0, 1600, 1200}));
  // Own size unknown: the stored size, placed at the anchor.
  EXPECT_EQ(FitPicture({-1, 480}, kStored, kScreen1610, FitOwnSize, PosCenter).drawn,
            (Rect{800, 480, 320, 240}));
  // Neither has a shape: the screen's, so the picture covers it.
  EXPECT_EQ(FitPicture({0, 0}, {0, 240}, kScreen1610, FitWhole, PosCenter).drawn, kScreen1610);
}

TEST(FitPicture, AnAnchorThatIsNoneIsTheScreensCorner) {
  EXPECT_EQ(FitPicture(kBitmap43, kStored, {100, 50, 1920, 1200}, FitWhole, 7).drawn,
            (Rect{100, 50, 1600, 1200}));
  EXPECT_EQ(FitPicture(kBitmap43, kStored, {100, 50, 1920, 1200}, FitOwnSize, 0).drawn,
            (Rect{100, 50, 640, 480}));
}

// --- properties over many sizes ----------------------------------------------------------------------

std::vector<std::int32_t> Sides() {
  return {1, 2, 3, 7, 100, 479, 480, 481, 1080, 1081, 1920, 4096, 65535, 1000003, kMax / 3, kMax - 1, kMax};
}

TEST(FitProperties, WholeKeepsTheShapeInsideTheScreen) {
  for (const std::int32_t pw : Sides()) {
    for (const std::int32_t ph : Sides()) {
      for (const Rect screen : {kScreen1610, kScreen219, kPortrait, Rect{-1280, 0, 1280, 1024},
                                Rect{0, 0, 1, 1}, Rect{0, 0, kMax, 3}}) {
        for (std::int32_t pos = PosTopLeft; pos <= PosBotRight; ++pos) {
          const Rect d = FitPicture({pw, ph}, kStored, screen, FitWhole, pos).drawn;
          SCOPED_TRACE(std::to_string(pw) + "x" + std::to_string(ph) + " on " + std::to_string(screen.Width) +
                       "x" + std::to_string(screen.Height) + " at " + std::to_string(pos));
          ASSERT_GE(d.Width, 1);
          ASSERT_GE(d.Height, 1);
          // Inside the screen, touching it on both ends of one side.
          const std::int64_t left = std::int64_t{d.Left} - screen.Left;
          const std::int64_t top = std::int64_t{d.Top} - screen.Top;
          EXPECT_GE(left, 0);
          EXPECT_GE(top, 0);
          EXPECT_LE(left + d.Width, screen.Width);
          EXPECT_LE(top + d.Height, screen.Height);
          EXPECT_TRUE(d.Width == screen.Width || d.Height == screen.Height);
          // The shape to within one pixel of the side that was worked out.
          const std::int64_t skew = std::llabs(std::int64_t{d.Width} * ph - std::int64_t{d.Height} * pw);
          EXPECT_LE(skew, std::max<std::int64_t>(pw, ph));
          // Centred: the bars on both sides differ by at most one pixel.
          if (pos == PosCenter) {
            EXPECT_LE(std::llabs(2 * left + d.Width - screen.Width), 1);
            EXPECT_LE(std::llabs(2 * top + d.Height - screen.Height), 1);
          }
        }
      }
    }
  }
}

TEST(FitProperties, FillShowsACentredCropOfTheScreensShape) {
  for (const std::int32_t pw : Sides()) {
    for (const std::int32_t ph : Sides()) {
      for (const Rect screen : {kScreen1610, kScreen219, kPortrait, Rect{0, 0, 1, 1}, Rect{0, 0, kMax, 3}}) {
        const Fitted f = FitPicture({pw, ph}, kStored, screen, FitFill, PosBotRight);
        SCOPED_TRACE(std::to_string(pw) + "x" + std::to_string(ph) + " on " + std::to_string(screen.Width) +
                     "x" + std::to_string(screen.Height));
        EXPECT_EQ(f.drawn, screen);
        const Rect& s = f.shown;
        ASSERT_GE(s.Width, 1);
        ASSERT_GE(s.Height, 1);
        EXPECT_GE(s.Left, 0);
        EXPECT_GE(s.Top, 0);
        EXPECT_LE(std::int64_t{s.Left} + s.Width, pw);
        EXPECT_LE(std::int64_t{s.Top} + s.Height, ph);
        EXPECT_TRUE(s.Width == pw || s.Height == ph) << "cropped on one side only";
        EXPECT_LE(std::llabs(2 * std::int64_t{s.Left} + s.Width - pw), 1);
        EXPECT_LE(std::llabs(2 * std::int64_t{s.Top} + s.Height - ph), 1);
        const std::int64_t skew =
            std::llabs(std::int64_t{s.Width} * screen.Height - std::int64_t{s.Height} * screen.Width);
        EXPECT_LE(skew, std::max<std::int64_t>(screen.Width, screen.Height));
      }
    }
  }
}

TEST(FitProperties, SizesNoScreenHasGiveSidesOfOnePixelAtLeast) {
  const std::vector<std::int32_t> any = {kMin, kMin + 1, -1920, -1, 0, 1, 1080, kMax};
  for (const std::int32_t a : any) {
    for (const std::int32_t b : any) {
      for (const std::int32_t fit : {FitWhole, FitFill}) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b) + " fit " + std::to_string(fit));
        // Own, stored and screen sizes of every kind, in every role.
        for (const Fitted f : {FitPicture({a, b}, {b, a}, {0, 0, 1920, 1080}, fit, PosCenter),
                               FitPicture(kVideo169, {a, b}, {a, b, a, b}, fit, PosBotRight),
                               FitPicture({a, a}, {b, b}, {kMax, kMin, b, a}, fit, PosTopLeft)}) {
          EXPECT_GE(f.drawn.Width, 1);
          EXPECT_GE(f.drawn.Height, 1);
          EXPECT_GE(f.shown.Width, 1);
          EXPECT_GE(f.shown.Height, 1);
        }
      }
    }
  }
}

// --- the fitted size is what moves --------------------------------------------------------------------

TEST(FitMotion, FloatingMovesTheFittedSizeWithinItsBars) {
  // 4:3 on 21:9: 1440 x 1080 between bars of 560; floating, it runs along the width only.
  const Fitted f = FitPicture(kBitmap43, kStored, kScreen219, FitWhole, PosCenter);
  FloatMotion m;
  Position pos;
  FloatStart(m, pos, Position{f.drawn.Left, f.drawn.Top}, 40, 0);
  std::int32_t least = pos.x;
  std::int32_t most = pos.x;
  for (int tick = 0; tick < 200; ++tick) {
    FloatStep(m, pos, kScreen219.Width, kScreen219.Height, f.drawn.Width, f.drawn.Height);
    least = std::min(least, pos.x);
    most = std::max(most, pos.x);
    EXPECT_EQ(pos.y, 0);
  }
  // It turns at the screen's edges for the fitted width, up to one step beyond them.
  EXPECT_LT(least, 0 + 40);
  EXPECT_GE(least, -40);
  EXPECT_GT(most, 2560 - 1440 - 40);
  EXPECT_LE(most, 2560 - 1440 + 40);
}

}  // namespace
}  // namespace brisolet::motion
