// The screens a design is shown on, by Screens: two monitors of different sizes side by side (and
// other arrangements), monitors of no size, absurd coordinates; and what each monitor shows of a
// design drawn across them.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "motion/Fit.h"
#include "motion/Placement.h"
#include "motion/Screens.h"

namespace brisolet::motion {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// 1920 x 1080 primary with a 1280 x 1024 to its right, tops aligned.
const std::vector<Rect> kSideBySide = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

struct ScreensCase {
  const char* name;
  std::vector<Rect> monitors;
  std::size_t primary;
  std::int32_t screens;
  std::vector<Rect> expected;
};

void PrintTo(const ScreensCase& c, std::ostream* os) { *os << c.name; }

class ScreensTable : public ::testing::TestWithParam<ScreensCase> {};

TEST_P(ScreensTable, PlacesTheDesign) {
  const ScreensCase& c = GetParam();
  EXPECT_EQ(DesignScreens(c.monitors, c.primary, c.screens), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, ScreensTable,
    ::testing::Values(
        ScreensCase{"PrimaryOfTwo", kSideBySide, 0, ScreensPrimary, {{0, 0, 1920, 1080}}},
        ScreensCase{"PrimaryIsTheSecond", kSideBySide, 1, ScreensPrimary, {{1920, 0, 1280, 1024}}},
        ScreensCase{"EachOfTwo", kSideBySide, 0, ScreensEach, kSideBySide},
        ScreensCase{"EachKeepsTheListsOrder", kSideBySide, 1, ScreensEach, kSideBySide},
        ScreensCase{"AcrossTwo", kSideBySide, 0, ScreensAcross, {{0, 0, 3200, 1080}}},
        // A monitor left of and above the primary: the bounds start there.
        ScreensCase{"AcrossWithNegativeOrigin",
                    {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}},
                    0,
                    ScreensAcross,
                    {{-1280, -200, 3200, 1280}}},
        // Stacked and offset: what lies between them belongs to the bounds too.
        ScreensCase{"AcrossStacked",
                    {{0, 0, 1920, 1080}, {320, 1080, 1280, 1024}},
                    0,
                    ScreensAcross,
                    {{0, 0, 1920, 2104}}},
        ScreensCase{
            "OneMonitorIsTheSameForAll", {{0, 0, 2560, 1080}}, 0, ScreensAcross, {{0, 0, 2560, 1080}}},
        ScreensCase{"UnknownCodeIsPrimary", kSideBySide, 1, 7, {{1920, 0, 1280, 1024}}},
        ScreensCase{"PrimaryBeyondTheListIsTheFirst", kSideBySide, 5, ScreensPrimary, {{0, 0, 1920, 1080}}},
        ScreensCase{"NoMonitors", {}, 0, ScreensEach, {}},
        // A monitor of no size shows nothing and bounds nothing.
        ScreensCase{"EachSkipsAMonitorOfNoSize",
                    {{0, 0, 1920, 1080}, {5000, 5000, 0, 768}, {1920, 0, 1280, 1024}},
                    0,
                    ScreensEach,
                    kSideBySide},
        ScreensCase{"AcrossSkipsAMonitorOfNoSize",
                    {{0, 0, 1920, 1080}, {-9000, 0, 1024, -1}, {1920, 0, 1280, 1024}},
                    0,
                    ScreensAcross,
                    {{0, 0, 3200, 1080}}},
        ScreensCase{"AllOfNoSizeGiveThePrimary",
                    {{0, 0, 0, 0}, {10, 10, -5, 20}},
                    1,
                    ScreensAcross,
                    {{10, 10, -5, 20}}},
        // Bounds wider than 32 bits keep their corner and the largest size.
        ScreensCase{"AcrossTheWholeRange",
                    {{kMin, kMin, 100, 100}, {kMax - 10, kMax - 10, 10, 10}},
                    0,
                    ScreensAcross,
                    {{kMin, kMin, kMax, kMax}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The design at the anchor of every screen the choice gives: the same anchor of each monitor, or
// once across both.
TEST(DesignScreens, EachMonitorGetsTheDesignAtItsOwnAnchor) {
  const Size bitmap{640, 480};
  const Size stored{320, 240};
  std::vector<Rect> drawn;
  for (const Rect& screen : DesignScreens(kSideBySide, 0, ScreensEach)) {
    drawn.push_back(FitPicture(bitmap, stored, screen, FitStoredSize, PosBotRight).drawn);
  }
  EXPECT_EQ(drawn, (std::vector<Rect>{{1600, 840, 320, 240}, {2880, 784, 320, 240}}));

  const std::vector<Rect> across = DesignScreens(kSideBySide, 0, ScreensAcross);
  ASSERT_EQ(across.size(), 1u);
  // Centred across 3200 x 1080: on the seam between the two monitors.
  EXPECT_EQ(FitPicture(bitmap, stored, across[0], FitStoredSize, PosCenter).drawn,
            (Rect{1440, 420, 320, 240}));
}

struct PartCase {
  const char* name;
  Rect a;
  Rect b;
  std::optional<Rect> part;
};

void PrintTo(const PartCase& c, std::ostream* os) { *os << c.name; }

class IntersectionTable : public ::testing::TestWithParam<PartCase> {};

TEST_P(IntersectionTable, IsThePartInCommon) {
  const PartCase& c = GetParam();
  EXPECT_EQ(Intersection(c.a, c.b), c.part);
  EXPECT_EQ(Intersection(c.b, c.a), c.part) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(
    Parts, IntersectionTable,
    ::testing::Values(
        // A picture centred across both monitors: each shows its half.
        PartCase{"SeamLeft", {1440, 420, 320, 240}, {0, 0, 1920, 1080}, Rect{1440, 420, 320, 240}},
        PartCase{"AcrossTheSeamLeft", {1760, 420, 320, 240}, {0, 0, 1920, 1080}, Rect{1760, 420, 160, 240}},
        PartCase{
            "AcrossTheSeamRight", {1760, 420, 320, 240}, {1920, 0, 1280, 1024}, Rect{1920, 420, 160, 240}},
        // Below the smaller monitor's bottom: between the monitors, not seen.
        PartCase{"BelowTheSmallerMonitor", {2000, 1030, 100, 40}, {1920, 0, 1280, 1024}, std::nullopt},
        PartCase{"TouchingEdgesShareNothing", {0, 0, 1920, 1080}, {1920, 0, 1280, 1024}, std::nullopt},
        PartCase{"Inside", {10, 10, 5, 5}, {0, 0, 100, 100}, Rect{10, 10, 5, 5}},
        PartCase{"NoSize", {10, 10, 0, 5}, {0, 0, 100, 100}, std::nullopt},
        PartCase{"NegativeSize", {10, 10, -5, 5}, {0, 0, 100, 100}, std::nullopt},
        PartCase{
            "AtTheEndsOfTheRange", {kMax - 5, kMax - 5, kMax, kMax}, {kMin, kMin, kMax, kMax}, std::nullopt},
        PartCase{"HugeOverlap", {kMin, kMin, kMax, kMax}, {-10, -10, 20, 20}, Rect{-10, -10, 9, 9}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::motion
