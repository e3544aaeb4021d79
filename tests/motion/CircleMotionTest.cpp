// The circle effect: the designer's preview variant and the saver's screen variant.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "motion/CircleMotion.h"

namespace brisolet::motion {
namespace {

struct TickAt {
  int tick;
  Position pos;
};

// ---- Preview variant ----

// Steps the designer's logo with the spiral off and both radii 50 in the 214 x 160 panel.
std::vector<Position> PreviewOrbit(int ticks) {
  PreviewCircleMotion m;
  CircleStart(m, 50, 50);
  Position pos;
  std::vector<Position> out;
  for (int t = 1; t <= ticks; ++t) {
    PreviewCircleStep(m, pos, {50, 50, 1, false}, kPreviewWidth, kPreviewHeight);
    out.push_back(pos);
  }
  return out;
}

// The positions every reading of the angle and truncation rules must reproduce. Tick 330 stands at
// 330 degrees, where the sine is exactly -1/2: the literal pi, a little larger than the true one,
// puts the angle just past it and the logo on 58 - 25 = 33.
const std::vector<TickAt> kPreviewFixtures = {
    {1, {138, 58}}, {90, {88, 107}}, {180, {39, 57}}, {330, {132, 33}}, {360, {138, 58}}, {361, {139, 58}},
};

TEST(PreviewCircleStep, OrbitWithRadii50) {
  const std::vector<Position> orbit = PreviewOrbit(361);
  for (const TickAt& f : kPreviewFixtures) {
    SCOPED_TRACE("tick " + std::to_string(f.tick));
    EXPECT_EQ(orbit[f.tick - 1].x, f.pos.x);
    EXPECT_EQ(orbit[f.tick - 1].y, f.pos.y);
  }
}

TEST(PreviewCircleStep, CycleIs361TicksWithTheSpiralOff) {
  PreviewCircleMotion m;
  CircleStart(m, 50, 50);
  Position pos;
  for (int t = 1; t <= 3 * 361; ++t) {
    PreviewCircleStep(m, pos, {50, 50, 1, false}, kPreviewWidth, kPreviewHeight);
    ASSERT_EQ(m.count, t % 361) << "tick " << t;
    ASSERT_EQ(m.curX, 50);
    ASSERT_EQ(m.cdX, -1);
  }
}

// Runs an armed spiral and records, per tick, the radii the step draws with (the radii as they
// stand when the step begins) and the position.
struct SpiralRun {
  std::vector<std::int32_t> drawnX, drawnY;
  std::vector<Position> pos;
  std::vector<std::int32_t> count;
};

SpiralRun RunPreviewSpiral(std::int32_t d, std::int32_t d1, std::int32_t turns, int ticks) {
  PreviewCircleMotion m;
  bool spiral = false;
  CircleStart(m, d, d1);
  ArmSpiral(m, spiral, turns, d, d1, d != d1);
  EXPECT_TRUE(spiral);
  Position pos;
  SpiralRun run;
  for (int t = 1; t <= ticks; ++t) {
    run.drawnX.push_back(m.curX);
    run.drawnY.push_back(m.curY);
    PreviewCircleStep(m, pos, {d, d1, turns, spiral}, kPreviewWidth, kPreviewHeight);
    run.pos.push_back(pos);
    run.count.push_back(m.count);
  }
  return run;
}

TEST(ArmSpiral, ReloadsCountdownsAndRestarts) {
  struct Row {
    const char* name;
    std::int32_t turns, d, d1;
    bool ellipse;
    PreviewCircleMotion after;
  };
  const Row rows[] = {
      {"Radii50_OneTurn", 1, 50, 50, false, {0, 50, 50, 7, 7}},
      {"Radii60_OneTurn", 1, 60, 60, false, {0, 60, 60, 6, 6}},
      {"Radii200_OneTurn", 1, 200, 200, false, {0, 200, 200, 1, 1}},
      {"Radii50_ThreeTurns", 3, 50, 50, false, {0, 50, 50, 21, 21}},
      {"Ellipse", 2, 60, 30, true, {0, 60, 30, 12, 24}},
      // With the ellipse option off the vertical radius is the horizontal one.
      {"EllipseOff", 2, 60, 30, false, {0, 60, 60, 12, 24}},
      // A radius larger than turns * 360 reloads with 0.
      {"HugeRadius", 1, 400, 361, false, {0, 400, 400, 0, 0}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    PreviewCircleMotion m{123, 5, 6, 17, 18};
    bool spiral = false;
    ArmSpiral(m, spiral, r.turns, r.d, r.d1, r.ellipse);
    EXPECT_EQ(m, r.after);
    EXPECT_TRUE(spiral);
  }
}

TEST(DisarmSpiral, StopsShrinkingAndKeepsTheCount) {
  PreviewCircleMotion m{123, 5, 6, 17, 18};
  bool spiral = true;
  DisarmSpiral(m, spiral, 60, 30, true);
  EXPECT_EQ(m, (PreviewCircleMotion{123, 60, 30, -1, -1}));
  EXPECT_FALSE(spiral);
  DisarmSpiral(m, spiral, 60, 30, false);
  EXPECT_EQ(m, (PreviewCircleMotion{123, 60, 60, -1, -1}));
}

TEST(CircleStart, KeepsTheCountdowns) {
  PreviewCircleMotion m{77, 1, 2, 5, 6};
  CircleStart(m, 80, 40);
  EXPECT_EQ(m, (PreviewCircleMotion{0, 80, 40, 5, 6}));
}

// Radii 50, one turn: the radius loses a pixel every 7 ticks and the countdown carries on across
// cycles.
TEST(PreviewCircleStep, SpiralRadii50OneTurn) {
  const SpiralRun run = RunPreviewSpiral(50, 50, 1, 365);
  const struct {
    int tick;
    std::int32_t drawn;
  } rows[] = {
      {1, 50},   {7, 50},   {8, 49},  {14, 49},  {15, 48},
      {350, 1},  {351, 0},  {357, 0}, {358, -1}, {361, -1},  // the next cycle starts still drawn with -1 ...
      {362, 50}, {364, 50},                                  // ... and the radius is back from the next tick
      {365, 49},                                             // the first shrink of the second cycle
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("tick " + std::to_string(r.tick));
    EXPECT_EQ(run.drawnX[r.tick - 1], r.drawn);
    EXPECT_EQ(run.drawnY[r.tick - 1], r.drawn);
  }
  EXPECT_EQ(run.count[360], 0) << "tick 361 starts the next cycle";
  // At count 0 the logo stands at the radius right of the centre: 89 - 1; then back on the orbit.
  EXPECT_EQ(run.pos[360], (Position{88, 58}));
  EXPECT_EQ(run.pos[361], (Position{138, 58}));
}

// Radii 200, one turn: the countdown reloads with 1 and the radius shrinks on every tick, through
// the centre and beyond, which mirrors the logo.
TEST(PreviewCircleStep, SpiralRadii200OneTurn) {
  const SpiralRun run = RunPreviewSpiral(200, 200, 1, 362);
  EXPECT_EQ(run.drawnX[0], 200);
  EXPECT_EQ(run.drawnX[1], 199);
  EXPECT_EQ(run.drawnX[200], 0);
  EXPECT_EQ(run.pos[200], (Position{89, 58})) << "radius 0 draws the logo at the centre";
  EXPECT_EQ(run.drawnX[360], -160);
  EXPECT_EQ(run.pos[360], (Position{-71, 58}));
  // The countdown fires on the reset tick too, so the second cycle starts one pixel short.
  EXPECT_EQ(run.drawnX[361], 199);
}

// With N turns one spiral lasts 361 * N ticks: three turns take 1083.
TEST(PreviewCircleStep, SpiralCycleIs361TimesTurns) {
  for (std::int32_t turns : {1, 2, 3, 10}) {
    SCOPED_TRACE(turns);
    const int cycle = 361 * turns;
    const SpiralRun run = RunPreviewSpiral(50, 50, turns, 2 * cycle);
    for (int t = 1; t <= 2 * cycle; ++t) {
      ASSERT_EQ(run.count[t - 1], t % cycle) << "tick " << t;
    }
  }
}

// ---- Screen variant ----

TEST(ScreenCircleSetup, ScalesByWholeFactorsPerAxis) {
  struct Row {
    std::int32_t cw, ch, d, d1, dx, dy;
  };
  const Row rows[] = {
      {1024, 768, 50, 50, 200, 200},  {800, 600, 50, 50, 150, 150}, {640, 480, 50, 50, 100, 150},
      {1920, 1080, 30, 40, 240, 240}, {214, 160, 10, 200, 10, 200}, {213, 159, 50, 50, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.cw) + " x " + std::to_string(r.ch));
    ScreenCircleMotion m;
    ScreenCircleSetup(m, r.cw, r.ch, r.d, r.d1, 3, true);
    EXPECT_EQ(m.DX, r.dx);
    EXPECT_EQ(m.DY, r.dy);
    EXPECT_EQ(m.rx, static_cast<float>(r.dx));
    EXPECT_EQ(m.ry, static_cast<float>(r.dy));
    EXPECT_EQ(m.N, 3);
    EXPECT_TRUE(m.spiral);
    EXPECT_EQ(m.count, 0);
  }
}

std::vector<Position> ScreenOrbit(int ticks) {
  ScreenCircleMotion m;
  ScreenCircleSetup(m, 1024, 768, 50, 50, 1, false);
  Position pos{352, 264};
  std::vector<Position> out;
  for (int t = 1; t <= ticks; ++t) {
    ScreenCircleStep(m, pos, 1024, 768, 320, 240);
    EXPECT_FALSE(m.CircleFinished);
    EXPECT_EQ(m.count, t % 721);
    out.push_back(pos);
  }
  return out;
}

// 1024 x 768, radii 200 (50 in the preview), object 320 x 240, one degree every two ticks. Ticks
// 660 and 661 stand at 330 degrees, where the literal pi puts the object on 264 - 100 = 164.
const std::vector<TickAt> kScreenFixtures = {
    {1, {552, 264}},   {2, {551, 267}},   {3, {551, 267}},   {180, {351, 463}}, {360, {152, 263}},
    {660, {525, 164}}, {661, {525, 164}}, {720, {551, 264}}, {721, {552, 264}}, {722, {552, 264}},
};

TEST(ScreenCircleStep, OrbitWithRadii200) {
  const std::vector<Position> orbit = ScreenOrbit(722);
  for (const TickAt& f : kScreenFixtures) {
    SCOPED_TRACE("tick " + std::to_string(f.tick));
    EXPECT_EQ(orbit[f.tick - 1].x, f.pos.x);
    EXPECT_EQ(orbit[f.tick - 1].y, f.pos.y);
  }
}

// Radii 200 and 120 with two turns: 1442 ticks to the centre, each taking 200 / 1442 and
// 120 / 1442 from the radii.
TEST(ScreenCircleStep, SpiralTwoTurns) {
  ScreenCircleMotion m;
  ScreenCircleSetup(m, 1024, 768, 50, 30, 2, true);
  ASSERT_EQ(m.DX, 200);
  ASSERT_EQ(m.DY, 120);
  Position pos{352, 264};
  for (int t = 1; t <= 1441; ++t) {
    const float rx = m.rx;
    const float ry = m.ry;
    ScreenCircleStep(m, pos, 1024, 768, 320, 240);
    ASSERT_FALSE(m.CircleFinished) << "tick " << t;
    ASSERT_NEAR(rx - m.rx, 200.0 / 1442.0, 1e-4) << "tick " << t;
    ASSERT_NEAR(ry - m.ry, 120.0 / 1442.0, 1e-4) << "tick " << t;
  }
  // One step short of the centre, up to what 1441 single-precision subtractions lose.
  EXPECT_NEAR(m.rx, 200.0 / 1442.0, 1e-2);
  EXPECT_NEAR(m.ry, 120.0 / 1442.0, 1e-2);
  const Position before = pos;
  ScreenCircleStep(m, pos, 1024, 768, 320, 240);  // tick 1442
  EXPECT_TRUE(m.CircleFinished);
  EXPECT_EQ(pos, before) << "the finished tick does not move the object";
  EXPECT_EQ(m.rx, 200.0F);
  EXPECT_EQ(m.ry, 120.0F);
  EXPECT_EQ(m.count, 0);
  ScreenCircleStep(m, pos, 1024, 768, 320, 240);  // tick 1443
  EXPECT_FALSE(m.CircleFinished);
  EXPECT_EQ(pos, (Position{552, 264})) << "back on the outer orbit";
}

// ---- The fixtures tell the readings apart ----
// Each plausible misreading of the rules (rounding instead of truncating, the angle kept in double
// precision, the true pi) is worked out here on its own, and at least one of the fixtures above
// must come out differently under it; the reading the program uses must reproduce all of them.

struct Reading {
  const char* name;
  double pi;
  bool singleAngle;
  bool truncate;
};

constexpr Reading kProgramReading{"LiteralPiSingleAngleTruncated", 3.1415927, true, true};
constexpr Reading kMisreadings[] = {
    {"Rounded", 3.1415927, true, false},
    {"DoubleAngle", 3.1415927, false, true},
    {"TruePi", std::numbers::pi, true, true},
    {"TruePiDoubleAngle", std::numbers::pi, false, true},
    {"TruePiDoubleAngleRounded", std::numbers::pi, false, false},
};

// The centre is added as half the container and then half the object taken off, one after the
// other, as the program does: at 90 degrees in the preview, 50 * sin + 80 - 22 and 50 * sin + 58
// round differently when the angle is kept in double precision.
Position Model(const Reading& r, int degrees, double radius, double halfCw, double halfW, double halfCh,
               double halfH) {
  double angle = 2.0 * degrees * r.pi / 360.0;
  if (r.singleAngle) angle = static_cast<float>(angle);
  const double x = std::cos(angle) * radius + halfCw - halfW;
  const double y = std::sin(angle) * radius + halfCh - halfH;
  if (r.truncate) return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
  return {static_cast<std::int32_t>(std::lround(x)), static_cast<std::int32_t>(std::lround(y))};
}

int Mismatches(const Reading& r) {
  int n = 0;
  for (const TickAt& f : kPreviewFixtures) {
    if (Model(r, f.tick % 361, 50, 107, 18, 80, 22) != f.pos) ++n;
  }
  for (const TickAt& f : kScreenFixtures) {
    if (Model(r, (f.tick % 721) / 2, 200, 512, 160, 384, 120) != f.pos) ++n;
  }
  return n;
}

TEST(CircleFixtures, PinTheProgramsReading) {
  EXPECT_EQ(Mismatches(kProgramReading), 0);
  for (const Reading& r : kMisreadings) {
    SCOPED_TRACE(r.name);
    EXPECT_GT(Mismatches(r), 0);
  }
}

}  // namespace
}  // namespace brisolet::motion
