// What must hold for every setting the designer's controls can produce, over many seeded random
// settings: the floating object never goes more than one step beyond an edge, a spiral completes
// exactly every 721 * N ticks, the screen orbit stays within its radii, and the same settings give
// the same positions tick by tick.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "motion/CircleMotion.h"
#include "motion/FloatMotion.h"
#include "motion/Placement.h"

namespace brisolet::motion {
namespace {

constexpr std::uint32_t kSeed = 20240611;
constexpr int kSettings = 300;

std::int32_t Pick(std::mt19937& rng, std::int32_t lo, std::int32_t hi) {
  return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
}

// A container and an object that fits in it: the designer's panel with its logo, or a screen with a
// video or image no larger than the screen.
struct Scene {
  std::int32_t cw, ch, w, h;
};

Scene PickScene(std::mt19937& rng) {
  if (Pick(rng, 0, 3) == 0) return {kPreviewWidth, kPreviewHeight, kLogoWidth, kLogoHeight};
  const std::int32_t cw = Pick(rng, 640, 2560);
  const std::int32_t ch = Pick(rng, 480, 1600);
  return {cw, ch, Pick(rng, 1, cw), Pick(rng, 1, ch)};
}

std::string Describe(const Scene& s, std::int32_t a, std::int32_t b) {
  return std::to_string(s.cw) + "x" + std::to_string(s.ch) + " object " + std::to_string(s.w) + "x" +
         std::to_string(s.h) + " settings " + std::to_string(a) + "," + std::to_string(b);
}

std::vector<Position> Floating(const Scene& s, Position start, std::int32_t hstep, std::int32_t vstep,
                               int ticks) {
  FloatMotion m;
  Position pos;
  FloatStart(m, pos, start, hstep, vstep);
  std::vector<Position> out;
  for (int t = 0; t < ticks; ++t) {
    FloatStep(m, pos, s.cw, s.ch, s.w, s.h);
    out.push_back(pos);
  }
  return out;
}

TEST(FloatingProperty, NeverMoreThanOneStepBeyondAnEdge) {
  std::mt19937 rng(kSeed);
  for (int i = 0; i < kSettings; ++i) {
    const Scene s = PickScene(rng);
    const std::int32_t hstep = Pick(rng, 1, 10);
    const std::int32_t vstep = Pick(rng, 1, 10);
    Position start{0, 0};
    if (s.cw != kPreviewWidth)
      PlaceAtAnchor(Pick(rng, PosTopLeft, PosBotRight), s.cw, s.ch, s.w, s.h, start.x, start.y);
    SCOPED_TRACE(Describe(s, hstep, vstep));
    const std::vector<Position> run = Floating(s, start, hstep, vstep, 5000);
    for (std::size_t t = 0; t < run.size(); ++t) {
      ASSERT_GE(run[t].x, -hstep) << "tick " << t + 1;
      ASSERT_LE(run[t].x, s.cw - s.w + hstep) << "tick " << t + 1;
      ASSERT_GE(run[t].y, -vstep) << "tick " << t + 1;
      ASSERT_LE(run[t].y, s.ch - s.h + vstep) << "tick " << t + 1;
      // Every tick moves the object by exactly one step along each axis.
      const Position prev = t == 0 ? start : run[t - 1];
      ASSERT_EQ(std::abs(run[t].x - prev.x), hstep);
      ASSERT_EQ(std::abs(run[t].y - prev.y), vstep);
    }
    ASSERT_EQ(run, Floating(s, start, hstep, vstep, 5000)) << "a second run differs";
  }
}

struct ScreenRun {
  std::vector<Position> pos;
  std::vector<int> finishedTicks;
};

ScreenRun Screen(const Scene& s, std::int32_t d, std::int32_t d1, std::int32_t turns, bool spiral,
                 int ticks) {
  ScreenCircleMotion m;
  ScreenCircleSetup(m, s.cw, s.ch, d, d1, turns, spiral);
  Position pos;
  ScreenRun run;
  for (int t = 1; t <= ticks; ++t) {
    ScreenCircleStep(m, pos, s.cw, s.ch, s.w, s.h);
    run.pos.push_back(pos);
    if (m.CircleFinished) {
      run.finishedTicks.push_back(t);
      EXPECT_EQ(m.rx, static_cast<float>(m.DX)) << "tick " << t;
      EXPECT_EQ(m.ry, static_cast<float>(m.DY)) << "tick " << t;
    }
    // The orbit never leaves the ellipse of the full radii around the centre.
    const std::int32_t cx = s.cw / 2 - s.w / 2;
    const std::int32_t cy = s.ch / 2 - s.h / 2;
    EXPECT_LE(std::abs(pos.x - cx), m.DX + 1) << "tick " << t;
    EXPECT_LE(std::abs(pos.y - cy), m.DY + 1) << "tick " << t;
  }
  return run;
}

TEST(ScreenCircleProperty, SpiralFinishesExactlyEvery721TimesN) {
  std::mt19937 rng(kSeed + 1);
  for (int i = 0; i < kSettings / 3; ++i) {
    const Scene s = PickScene(rng);
    const std::int32_t d = Pick(rng, 10, 200);
    const std::int32_t d1 = Pick(rng, 0, 1) == 0 ? d : Pick(rng, 10, 200);
    const std::int32_t turns = Pick(rng, 1, 10);
    SCOPED_TRACE(Describe(s, d, turns));
    const int cycle = 721 * turns;
    const ScreenRun run = Screen(s, d, d1, turns, true, 2 * cycle + 1);
    EXPECT_EQ(run.finishedTicks, (std::vector<int>{cycle, 2 * cycle}));
    // The finished tick leaves the object where it was.
    EXPECT_EQ(run.pos[cycle - 1], run.pos[cycle - 2]);
    EXPECT_EQ(run.pos, Screen(s, d, d1, turns, true, 2 * cycle + 1).pos) << "a second run differs";
  }
}

TEST(ScreenCircleProperty, WithoutTheSpiralNothingFinishes) {
  std::mt19937 rng(kSeed + 2);
  for (int i = 0; i < kSettings / 3; ++i) {
    const Scene s = PickScene(rng);
    const std::int32_t d = Pick(rng, 10, 200);
    const std::int32_t d1 = Pick(rng, 10, 200);
    SCOPED_TRACE(Describe(s, d, d1));
    const ScreenRun run = Screen(s, d, d1, Pick(rng, 1, 10), false, 3 * 721);
    EXPECT_TRUE(run.finishedTicks.empty());
    // Every cycle repeats the first one.
    for (int t = 721; t < 3 * 721; ++t) ASSERT_EQ(run.pos[t], run.pos[t % 721]) << "tick " << t + 1;
  }
}

TEST(PreviewCircleProperty, SpiralCycleEndsExactlyEvery361TimesN) {
  std::mt19937 rng(kSeed + 3);
  for (int i = 0; i < kSettings / 3; ++i) {
    const std::int32_t d = Pick(rng, 10, 200);
    const bool ellipse = Pick(rng, 0, 1) == 1;
    const std::int32_t d1 = ellipse ? Pick(rng, 10, 200) : d;
    const std::int32_t turns = Pick(rng, 1, 10);
    SCOPED_TRACE(std::to_string(d) + "," + std::to_string(d1) + " turns " + std::to_string(turns));
    auto run = [&] {
      PreviewCircleMotion m;
      bool spiral = false;
      CircleStart(m, d, d1);
      ArmSpiral(m, spiral, turns, d, d1, ellipse);
      Position pos;
      std::vector<Position> out;
      const int cycle = 361 * turns;
      for (int t = 1; t <= 2 * cycle; ++t) {
        const std::int32_t before = m.curX;
        PreviewCircleStep(m, pos, {d, d1, turns, spiral}, kPreviewWidth, kPreviewHeight);
        EXPECT_EQ(m.count, t % cycle) << "tick " << t;
        // Only the reset tick gives the radius back; otherwise it loses at most a pixel a tick.
        if (m.count != 0) {
          EXPECT_LE(m.curX, before) << "tick " << t;
          EXPECT_GE(m.curX, before - 1) << "tick " << t;
        } else {
          EXPECT_GE(m.curX, d - 1) << "tick " << t;
        }
        out.push_back(pos);
      }
      return out;
    };
    EXPECT_EQ(run(), run()) << "a second run differs";
  }
}

}  // namespace
}  // namespace brisolet::motion
