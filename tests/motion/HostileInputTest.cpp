// Settings that only a hand-edited store or design file can hold reach the motion code unchecked.
// Each rule that gives such a value a defined meaning is tested here, and a seeded fuzz run drives
// every step function with arbitrary 32-bit settings for thousands of ticks; built with the
// sanitizers it must stay clean.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "motion/Arithmetic.h"
#include "motion/CircleMotion.h"
#include "motion/EffectStep.h"
#include "motion/Fit.h"
#include "motion/FloatMotion.h"
#include "motion/Placement.h"
#include "motion/Screens.h"

namespace brisolet::motion {
namespace {

// Pins what the motion functions do with 32-bit settings far outside any sensible range. The first
// tests fix exact results for the wrapping and saturating helpers, then for the floating, preview
// and screen steps. PreviewSpiral and ScreenSpiral arm a spiral, step it and return the path, so
// that whole runs can be compared. RunFuzzCase draws its settings from one seeded generator,
// starts the motions, steps them and records the results in a Trace for comparison with a second
// run.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Arithmetic, IntegersWrapAsTwosComplement) {
  EXPECT_EQ(WrapAdd(kMax, 1), kMin);
  EXPECT_EQ(WrapAdd(kMin, -1), kMax);
  EXPECT_EQ(WrapSub(kMin, 1), kMax);
  EXPECT_EQ(WrapSub(0, kMin), kMin);
  EXPECT_EQ(WrapMul(65536, 65536), 0);
  // kMax * 360 is 180 * 2^32 - 360, and dropping the multiple of 2^32 leaves -360.
  EXPECT_EQ(WrapMul(kMax, 360), -360);
  EXPECT_EQ(WrapNeg(kMin), kMin);
  EXPECT_EQ(WrapNeg(-7), 7);
  // Halving cuts toward zero: -40.5 becomes -40, where an arithmetic right shift would give -41.
  EXPECT_EQ(Half(-81), -40);
  EXPECT_EQ(Half(81), 40);
  EXPECT_EQ(Half(kMin), kMin / 2);
}

// Converting an out-of-range double to an integer is undefined in C++, so the helper has to settle
// these values itself. 2147483647.9 is kMax by truncation, 2147483648.0 by saturation.
TEST(Arithmetic, PositionsTruncateAndSaturate) {
  struct Row {
    double value;
    std::int32_t position;
  };
  const Row rows[] = {
      {-0.7, 0},
      {0.7, 0},
      {107.99999999999995, 107},
      {-107.99999999999995, -107},
      {2147483647.0, kMax},
      {2147483647.9, kMax},
      {2147483648.0, kMax},
      {3e9, kMax},
      {-2147483648.0, kMin},
      {-2147483648.9, kMin},
      {-2147483649.0, kMin},
      {-3e9, kMin},
      {std::numeric_limits<double>::infinity(), kMax},
      {-std::numeric_limits<double>::infinity(), kMin},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(TruncToInt32(r.value), r.position);
  }
}

TEST(FloatStep, PositionWrapsAtTheEndOfTheRange) {
  FloatMotion m{1, -1};
  Position pos{kMax, kMin};
  // The move comes before the edge check: kMax + 1 wraps to kMin, and that wrapped value decides
  // the turn. The limit is 100 - 10 = 90 on both axes.
  FloatStep(m, pos, 100, 100, 10, 10);
  EXPECT_EQ(pos, (Position{kMin, kMax}));
  // x wrapped below 0 and turns; y wrapped beyond the bottom limit and turns too.
  EXPECT_EQ(m, (FloatMotion{-1, 1}));
  FloatMotion extreme{kMin, kMin};
  Position at{0, 0};
  FloatStep(extreme, at, kMin, kMax, kMax, kMin);
  EXPECT_EQ(at, (Position{kMin, kMin}));
}

// The countdown is 360 * turns / radius, truncated: 3 turns at radius 50 give 1080 / 50 = 21. A
// radius below 1 gives -1, so there is no division by zero.
TEST(PreviewCountdown, RadiusBelowOneDoesNotShrink) {
  struct Row {
    std::int32_t turns, radius, countdown;
  };
  const Row rows[] = {
      {1, 50, 7},      {3, 50, 21}, {10, 200, 18}, {1, 200, 1},   {1, 360, 1},
      {1, 361, 0},     {1, 1, 360}, {1, 0, -1},    {1, -5, -1},   {1, kMin, -1},
      {10, 0, -1},     {0, 50, 7},  {-3, 50, 7},   {kMin, 50, 7},  // fewer than one turn counts as one
      {kMax, 1, -360},  // the product wraps: no shrinking in practice
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.turns) + " turns, radius " + std::to_string(r.radius));
    EXPECT_EQ(PreviewCountdown(r.turns, r.radius), r.countdown);
  }
}

TEST(PreviewCircleStep, SpiralWithARadiusBelowOneKeepsThatRadius) {
  for (std::int32_t bad : {0, -5, kMin}) {
    SCOPED_TRACE(bad);
    PreviewCircleMotion m;
    bool spiral = false;
    // The flag goes in by reference and comes back on; the steps below read it from their
    // settings. cdY is 360 / 50 = 7.
    ArmSpiral(m, spiral, 1, bad, 50, true);
    EXPECT_EQ(m.cdX, -1);
    EXPECT_EQ(m.cdY, 7);
    Position pos;
    // One turn takes 361 ticks in the preview, so 2000 ticks include five resets; curX must stay
    // put through those too.
    for (int t = 1; t <= 2000; ++t) {
      PreviewCircleStep(m, pos, {bad, 50, 1, spiral}, kPreviewWidth, kPreviewHeight);
      ASSERT_EQ(m.curX, bad) << "tick " << t;
    }
    EXPECT_LT(m.curY, 50) << "the other axis still spirals";
  }
}

// The turn count goes in twice, to ArmSpiral and in every step's settings, so both have to read a
// count below 1 alike for the paths to match.
std::vector<Position> PreviewSpiral(std::int32_t turns, int ticks) {
  PreviewCircleMotion m;
  bool spiral = false;
  ArmSpiral(m, spiral, turns, 50, 40, true);
  Position pos;
  std::vector<Position> out;
  for (int t = 0; t < ticks; ++t) {
    PreviewCircleStep(m, pos, {50, 40, turns, spiral}, kPreviewWidth, kPreviewHeight);
    out.push_back(pos);
  }
  return out;
}

// Appends to finished without clearing it; the pointer must not be null. Ticks count from 1, so
// the 721st step is recorded as 721.
std::vector<Position> ScreenSpiral(std::int32_t turns, int ticks, std::vector<int>* finished) {
  ScreenCircleMotion m;
  ScreenCircleSetup(m, 1024, 768, 50, 40, turns, true);
  Position pos;
  std::vector<Position> out;
  for (int t = 1; t <= ticks; ++t) {
    ScreenCircleStep(m, pos, 1024, 768, 320, 240);
    // A float division by zero does not stop the program but leaves an infinity or NaN, which this
    // would catch.
    EXPECT_TRUE(std::isfinite(m.rx) && std::isfinite(m.ry)) << "tick " << t;
    if (m.CircleFinished) finished->push_back(t);
    out.push_back(pos);
  }
  return out;
}

// Zero or negative turns count as one turn, in the designer's preview and on the screen alike.
TEST(Spiral, FewerThanOneTurnCountsAsOne) {
  std::vector<int> oneTurnFinished;
  const std::vector<Position> preview = PreviewSpiral(1, 1500);
  const std::vector<Position> screen = ScreenSpiral(1, 2000, &oneTurnFinished);
  ASSERT_EQ(oneTurnFinished, (std::vector<int>{721, 1442}));
  for (std::int32_t turns : {0, -1, -5, kMin}) {
    SCOPED_TRACE(turns);
    EXPECT_EQ(PreviewSpiral(turns, 1500), preview);
    std::vector<int> finished;
    EXPECT_EQ(ScreenSpiral(turns, 2000, &finished), screen);
    EXPECT_EQ(finished, oneTurnFinished);
  }
}

TEST(CircleStep, PositionsBeyondTheRangeSaturate) {
  ScreenCircleMotion m;
  ScreenCircleSetup(m, kMax, kMax, 100, 100, 1, false);
  Position pos;
  // The centre is kMax / 2 - kMin / 2 = 1073741823 + 1073741824, which is kMax itself, so a radius
  // to the right leaves the range.
  ScreenCircleStep(m, pos, kMax, kMax, kMin, kMin);  // angle 0: right of a centre near kMax
  EXPECT_EQ(pos.x, kMax);
  ScreenCircleSetup(m, kMin, kMin, 100, 100, 1, false);
  ScreenCircleStep(m, pos, kMin, kMin, kMax, kMax);
  EXPECT_EQ(pos.x, kMin);

  PreviewCircleMotion p{0, kMax, kMin, -1, -1};
  PreviewCircleStep(p, pos, {kMax, kMin, 1, false}, kMax, kMax);
  EXPECT_EQ(pos.x, kMax);
}

TEST(CircleStep, CountWrapsAtTheEndOfTheRange) {
  PreviewCircleMotion p{kMax, 50, 50, -1, -1};
  Position pos;
  // The count goes up before the angle is taken: kMax + 1 is kMin, and 2 * kMin = -2^32 wraps to
  // 0. The logo then stands a full radius right of its centred place, 89 + 50 = 139.
  PreviewCircleStep(p, pos, {50, 50, 1, false}, kPreviewWidth, kPreviewHeight);
  EXPECT_EQ(p.count, kMin);
  EXPECT_EQ(pos, (Position{139, 58})) << "2 * count wraps to 0 degrees";
  ScreenCircleMotion s;
  ScreenCircleSetup(s, 1024, 768, 50, 50, 1, false);
  s.count = kMax;
  ScreenCircleStep(s, pos, 1024, 768, 320, 240);
  EXPECT_EQ(s.count, kMin);
}

// ---- Fuzz ----

constexpr std::array<std::int32_t, 22> kEdgeValues = {
    kMin, kMin + 1, -1000000, -1024, -214, -2,  -1,   0,       1,       2,        37,
    44,   160,      214,      361,   721,  768, 1024, 1000000, 1 << 30, kMax - 1, kMax,
};

// Half of the draws come from the edge table, since uniform 32-bit values would hardly ever be 0,
// 1 or an end of the range.
std::int32_t Hostile(std::mt19937& rng) {
  if (rng() % 2 == 0) return kEdgeValues[rng() % kEdgeValues.size()];
  return static_cast<std::int32_t>(rng());
}

// Everything one fuzz case computes, so that two runs can be compared.
struct Trace {
  std::vector<std::int32_t> values;
  friend bool operator==(const Trace&, const Trace&) = default;
};

// Adding or moving a draw changes the later settings of the same seed. The number of values noted
// depends on ticks alone, which the caller checks.
Trace RunFuzzCase(std::uint32_t seed, int ticks) {
  std::mt19937 rng(seed);
  Trace trace;
  auto note = [&trace](std::int32_t v) { trace.values.push_back(v); };

  const std::int32_t cw = Hostile(rng), ch = Hostile(rng), w = Hostile(rng), h = Hostile(rng);
  const std::int32_t pos = Hostile(rng), effect = Hostile(rng);
  std::int32_t d = Hostile(rng), d1 = Hostile(rng), turns = Hostile(rng);
  const std::int32_t hstep = Hostile(rng), vstep = Hostile(rng);
  bool spiral = rng() % 2 == 0;

  std::int32_t left = Hostile(rng), top = Hostile(rng);
  PlaceAtAnchor(pos, cw, ch, w, h, left, top);
  note(left);
  note(top);
  PreviewRect rect{Hostile(rng), Hostile(rng), Hostile(rng), Hostile(rng)};
  ComputePreviewRect(rect, cw, ch, w, h, pos);
  note(rect.Left);
  note(rect.Top);
  note(rect.Width);
  note(rect.Height);
  note(PreviewScaleDivisor(Hostile(rng), Hostile(rng)));

  // The saver: floating and circle on one position, the stored effect on every tick.
  FloatMotion floating;
  ScreenCircleMotion screen;
  Position saverPos;
  FloatStart(floating, saverPos, {left, top}, hstep, vstep);
  ScreenCircleSetup(screen, cw, ch, d, d1, turns, spiral);
  screen.count = Hostile(rng);
  for (int t = 0; t < ticks; ++t) {
    SaverEffectStep(effect, floating, screen, saverPos, cw, ch, w, h);
    // The drawn effect may be neither of these two, so both motions are also stepped by name. They
    // share saverPos, so each overwrites or moves on from the other's result.
    SaverEffectStep(EffectFlooting, floating, screen, saverPos, cw, ch, w, h);
    SaverEffectStep(EffectCircle, floating, screen, saverPos, cw, ch, w, h);
    EXPECT_TRUE(std::isfinite(screen.rx) && std::isfinite(screen.ry));
    if (!spiral) {
      EXPECT_FALSE(screen.CircleFinished);
    }
    note(saverPos.x);
    note(saverPos.y);
  }

  // The designer: the logo's panel is hostile too, and the settings change now and then as the
  // page's bars and boxes would change them.
  PreviewCircleMotion preview{Hostile(rng), Hostile(rng), Hostile(rng), Hostile(rng), Hostile(rng)};
  Position logo{Hostile(rng), Hostile(rng)};
  CircleStart(preview, d, d1);
  for (int t = 0; t < ticks; ++t) {
    // Settings change at ticks 250, 750 and so on, before this tick's settings are built, so they
    // apply at once. Until tick 250 the spiral may be on without ArmSpiral having run.
    if (t % 500 == 250) {
      d = Hostile(rng);
      d1 = Hostile(rng);
      turns = Hostile(rng);
      SetFloatSteps(floating, Hostile(rng), Hostile(rng));
      if (rng() % 2 == 0) {
        ArmSpiral(preview, spiral, turns, d, d1, rng() % 2 == 0);
      } else {
        DisarmSpiral(preview, spiral, d, d1, rng() % 2 == 0);
      }
    }
    const PreviewCircleSettings settings{d, d1, turns, spiral};
    PreviewEffectStep(effect, floating, preview, logo, settings, cw, ch);
    PreviewCircleStep(preview, logo, settings, cw, ch);
    FloatStep(floating, logo, cw, ch, w, h);
    note(logo.x);
    note(logo.y);
    note(preview.curX);
    note(preview.cdY);
  }
  return trace;
}

TEST(Fuzz, ArbitrarySettingsRunCleanAndReproducibly) {
  constexpr int kCases = 300;
  constexpr int kTicks = 3000;
  for (std::uint32_t c = 0; c < kCases; ++c) {
    const std::uint32_t seed = 0x5eed0000u + c;
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Trace first = RunFuzzCase(seed, kTicks);
    // For 3000 ticks this is 7 + 12000 + 6000 = 18007; it has to follow any change to what
    // RunFuzzCase notes.
    ASSERT_EQ(first.values.size(), 7u + 4u * kTicks + 2u * kTicks);
    // A difference would mean that a result depends on something the seed does not set, such as an
    // uninitialised field.
    ASSERT_EQ(first, RunFuzzCase(seed, kTicks)) << "a second run differs";
  }
}

// The fit and the screens take any size a store, a design file or a system could report: sides of
// every sign and size, screens and monitors anywhere in the coordinate range. Built with the
// sanitizers, this must stay clean; the fitted sides are never below one pixel.
TEST(Fuzz, FitAndScreensTakeArbitrarySizes) {
  std::mt19937 rng(0xf17u);
  for (int c = 0; c < 20000; ++c) {
    const Size own{Hostile(rng), Hostile(rng)};
    const Size stored{Hostile(rng), Hostile(rng)};
    const Rect screen{Hostile(rng), Hostile(rng), Hostile(rng), Hostile(rng)};
    const std::int32_t pos = Hostile(rng);
    for (std::int32_t fit = -1; fit <= 4; ++fit) {
      const Fitted f = FitPicture(own, stored, screen, fit, pos);
      if (fit == FitWhole || fit == FitFill) {
        ASSERT_GE(f.drawn.Width, 1) << c;
        ASSERT_GE(f.drawn.Height, 1) << c;
        ASSERT_GE(f.shown.Width, 1) << c;
        ASSERT_GE(f.shown.Height, 1) << c;
      }
    }
    std::vector<Rect> monitors(rng() % 4);
    for (Rect& m : monitors) m = {Hostile(rng), Hostile(rng), Hostile(rng), Hostile(rng)};
    for (std::int32_t screens = -1; screens <= 3; ++screens) {
      const std::vector<Rect> placed = DesignScreens(monitors, rng() % 5, screens);
      ASSERT_EQ(placed.empty(), monitors.empty());
      for (const Rect& p : placed) {
        if (const std::optional<Rect> part = Intersection(p, screen)) {
          ASSERT_GE(part->Width, 1);
          ASSERT_GE(part->Height, 1);
        }
      }
    }
  }
}

}  // namespace
}  // namespace brisolet::motion
