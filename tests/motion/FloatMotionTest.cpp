// The floating effect, in the designer's panel and on the saver's screen.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "motion/CircleMotion.h"
#include "motion/EffectStep.h"
#include "motion/FloatMotion.h"
#include "motion/Placement.h"

namespace brisolet::motion {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct TickAt {
  int tick;
  Position pos;
};

// Runs the designer's logo from (0, 0) in the 214 x 160 panel and checks it at the given ticks.
void ExpectPreviewTicks(std::int32_t hstep, std::int32_t vstep, const std::vector<TickAt>& expected) {
  FloatMotion m;
  Position pos{99, 99};
  FloatStart(m, pos, {0, 0}, hstep, vstep);
  ASSERT_EQ(pos, (Position{0, 0}));
  int tick = 0;
  for (const TickAt& e : expected) {
    while (tick < e.tick) {
      FloatStep(m, pos, kPreviewWidth, kPreviewHeight, kLogoWidth, kLogoHeight);
      ++tick;
    }
    SCOPED_TRACE("tick " + std::to_string(e.tick));
    EXPECT_EQ(pos.x, e.pos.x);
    EXPECT_EQ(pos.y, e.pos.y);
  }
}

// Steps of 1: the logo's right limit in the panel is 214 - 37 = 177 and its bottom limit
// 160 - 44 = 116. Touching a limit does not turn it; passing it by one step does.
TEST(FloatStep, PreviewStepsOfOne) {
  ExpectPreviewTicks(1, 1,
                     {
                         {1, {1, 1}},
                         {116, {116, 116}},
                         {117, {117, 117}},  // one below the bottom limit: turns
                         {118, {118, 116}},
                         {177, {177, 57}},  // on the right limit: no turn
                         {178, {178, 56}},  // one beyond: turns
                         {179, {177, 55}},
                         {234, {122, 0}},  // on the top edge: no turn
                         {235, {121, -1}},
                         {236, {120, 0}},
                         {356, {0, 114}},
                         {357, {-1, 113}},  // at the left the logo reaches -1 ...
                         {358, {0, 112}},   // ... and comes back to 0
                     });
}

TEST(FloatStep, PreviewStepsOfTen) {
  std::vector<TickAt> expected;
  for (int i = 1; i <= 12; ++i) expected.push_back({i, {10 * i, 10 * i}});  // (10, 10) .. (120, 120)
  const std::vector<Position> rest = {
      {130, 110}, {140, 100}, {150, 90}, {160, 80}, {170, 70}, {180, 60},  // turned at the bottom
      {170, 50},  {160, 40},  {150, 30}, {140, 20}, {130, 10}, {120, 0},   // turned at the right
      {110, -10}, {100, 0},                                                // turned at the top
  };
  for (std::size_t i = 0; i < rest.size(); ++i) expected.push_back({static_cast<int>(13 + i), rest[i]});
  ExpectPreviewTicks(10, 10, expected);
}

// The saver: a 320 x 240 video on a 1024 x 768 screen from the centre anchor with steps 5 and 3.
TEST(FloatStep, SaverFromTheCentreAnchor) {
  std::int32_t left = 0;
  std::int32_t top = 0;
  PlaceAtAnchor(PosCenter, 1024, 768, 320, 240, left, top);
  FloatMotion m;
  ScreenCircleMotion circle;
  Position pos;
  FloatStart(m, pos, {left, top}, 5, 3);
  ASSERT_EQ(pos, (Position{352, 264}));
  for (int tick = 1; tick <= 72; ++tick) {
    circle.CircleFinished = true;
    SaverFloatStep(m, circle, pos, 1024, 768, 320, 240);
    EXPECT_FALSE(circle.CircleFinished) << "every step of either effect clears the flag";
    if (tick == 70) {
      EXPECT_EQ(pos, (Position{702, 474}));
    }
    if (tick == 71) {
      EXPECT_EQ(pos, (Position{707, 477})) << "beyond the right limit 704 by one step";
    }
  }
  EXPECT_EQ(pos, (Position{702, 480}));
  EXPECT_EQ(m.dx, -5);
  EXPECT_EQ(m.dy, 3);
}

// Wider than the container and standing between cw - w and 0: both tests fire and the direction
// stays; the other axis is independent.
TEST(FloatStep, ObjectLargerThanContainerKeepsDirection) {
  FloatMotion m{5, -2};
  Position pos{-20, 30};
  FloatStep(m, pos, 100, 200, 150, 40);
  EXPECT_EQ(pos, (Position{-15, 28}));
  EXPECT_EQ(m, (FloatMotion{5, -2}));
}

TEST(FloatStart, TakesTheStoredStepsAsTheyAre) {
  FloatMotion m{-4, -4};
  Position pos{10, 10};
  FloatStart(m, pos, {0, 0}, 7, 2);
  EXPECT_EQ(pos, (Position{0, 0}));
  EXPECT_EQ(m, (FloatMotion{7, 2}));
  FloatStart(m, pos, {704, 528}, 5, 3);
  EXPECT_EQ(pos, (Position{704, 528}));
  EXPECT_EQ(m, (FloatMotion{5, 3}));
}

TEST(SetFloatSteps, NewMagnitudeKeepsTheDirection) {
  struct Row {
    const char* name;
    FloatMotion before;
    std::int32_t hstep, vstep;
    FloatMotion after;
  };
  const Row rows[] = {
      {"MovingLeftAndUp", {-3, -3}, 7, 2, {-7, -2}},
      {"MovingRightAndDown", {3, 3}, 7, 2, {7, 2}},
      {"ZeroCountsAsPositive", {0, 0}, 4, 9, {4, 9}},
      {"Mixed", {-10, 1}, 1, 10, {-1, 10}},
      {"NegativeStoredStep", {-3, 3}, -5, -5, {5, -5}},
      {"ExtremeStepsWrap", {-1, -1}, kMin, kMax, {kMin, -kMax}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FloatMotion m = r.before;
    SetFloatSteps(m, r.hstep, r.vstep);
    EXPECT_EQ(m, r.after);
    FloatMotion x = r.before;
    SetFloatStepX(x, r.hstep);
    EXPECT_EQ(x, (FloatMotion{r.after.dx, r.before.dy})) << "one bar changes one axis";
    FloatMotion y = r.before;
    SetFloatStepY(y, r.vstep);
    EXPECT_EQ(y, (FloatMotion{r.before.dx, r.after.dy}));
  }
}

// Only codes 1 and 3 move anything; 0, 2, 4 and foreign codes leave the object at its start.
TEST(EffectStep, OnlyFloatingAndCircleMove) {
  for (std::int32_t effect : {EffectNone, EffectBouncing, EffectLissajous, 5, -1, kMin, kMax}) {
    SCOPED_TRACE(effect);
    FloatMotion floating{5, 3};
    ScreenCircleMotion screen;
    ScreenCircleSetup(screen, 1024, 768, 50, 50, 1, true);
    PreviewCircleMotion preview;
    CircleStart(preview, 50, 50);
    Position saverPos{352, 264};
    Position designerPos{0, 0};
    for (int tick = 0; tick < 50; ++tick) {
      SaverEffectStep(effect, floating, screen, saverPos, 1024, 768, 320, 240);
      PreviewEffectStep(effect, floating, preview, designerPos, {50, 50, 1, false}, 214, 160);
    }
    EXPECT_EQ(saverPos, (Position{352, 264}));
    EXPECT_EQ(designerPos, (Position{0, 0}));
    EXPECT_EQ(screen.count, 0);
    EXPECT_EQ(preview.count, 0);
  }
  FloatMotion floating{5, 3};
  ScreenCircleMotion screen;
  ScreenCircleSetup(screen, 1024, 768, 50, 50, 1, false);
  Position pos{352, 264};
  SaverEffectStep(EffectFlooting, floating, screen, pos, 1024, 768, 320, 240);
  EXPECT_EQ(pos, (Position{357, 267}));
  SaverEffectStep(EffectCircle, floating, screen, pos, 1024, 768, 320, 240);
  EXPECT_EQ(pos, (Position{552, 264}));
  PreviewCircleMotion preview;
  CircleStart(preview, 50, 50);
  Position logo{0, 0};
  PreviewEffectStep(EffectFlooting, floating, preview, logo, {50, 50, 1, false}, 214, 160);
  EXPECT_EQ(logo, (Position{5, 3}));
  PreviewEffectStep(EffectCircle, floating, preview, logo, {50, 50, 1, false}, 214, 160);
  EXPECT_EQ(logo, (Position{138, 58}));
}

TEST(EffectCaption, NamesTheFiveCodes) {
  EXPECT_EQ(EffectCaption(EffectNone), "No Effect");
  EXPECT_EQ(EffectCaption(EffectFlooting), "Flooting Logo");
  EXPECT_EQ(EffectCaption(EffectBouncing), "Bouncing Logo");
  EXPECT_EQ(EffectCaption(EffectCircle), "Circle Logo");
  EXPECT_EQ(EffectCaption(EffectLissajous), "Lissajous Logo");
  EXPECT_EQ(EffectCaption(5), std::nullopt);
  EXPECT_EQ(EffectCaption(-1), std::nullopt);
}

}  // namespace
}  // namespace brisolet::motion
