// The command line's anchor, effect, screens and fit over the stored design: the saver's copy takes them for
// the run, the store keeps the design as it was, and the picture stands where the option says.

#include <gtest/gtest.h>

#include <QFile>
#include <string>
#include <vector>

#include "motion/Effects.h"
#include "motion/Fit.h"
#include "motion/Placement.h"
#include "motion/Screens.h"
#include "saver/SaverForm.h"
#include "tests/saver/SaverFixtures.h"

namespace brisolet::saver_test {
namespace {

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct OverrideCase {
  const char* name;
  std::vector<std::string> args;
  int storedPos;
  int storedEffect;
  int pos;  // the saver's, after construction
  int effect;
  int storedScreens = motion::ScreensPrimary;
  int storedFit = motion::FitStoredSize;
  int screens = motion::ScreensPrimary;  // the saver's, after construction
  int fit = motion::FitStoredSize;
};

const OverrideCase kOverrideCases[] = {
    {"NoOption", {"/s"}, motion::PosTopLeft, motion::EffectCircle, motion::PosTopLeft, motion::EffectCircle},
    {"TopLeft", {"/s", "--anchor", "top-left"}, motion::PosCenter, 0, motion::PosTopLeft, 0},
    {"BottomLeft", {"/s", "--anchor", "bottom-left"}, motion::PosCenter, 0, motion::PosBotLeft, 0},
    {"Centre", {"-root", "--anchor", "centre"}, motion::PosTopLeft, 0, motion::PosCenter, 0},
    {"Center", {"-root", "-anchor", "Center"}, motion::PosTopLeft, 0, motion::PosCenter, 0},
    {"TopRight", {"/s", "--anchor=top-right"}, motion::PosCenter, 0, motion::PosTopRight, 0},
    {"BottomRight", {"-window-id", "0x5", "--anchor", "bottom-right"}, 0, 0, motion::PosBotRight, 0},
    {"EffectNone", {"/s", "--effect", "none"}, 1, motion::EffectCircle, 1, motion::EffectNone},
    {"EffectFloating", {"/s", "--effect", "floating"}, 1, motion::EffectNone, 1, motion::EffectFlooting},
    {"EffectCircle", {"-root", "--effect=CIRCLE"}, 1, motion::EffectFlooting, 1, motion::EffectCircle},
    {"Both",
     {"/s", "--effect", "floating", "--anchor", "bottom-right"},
     motion::PosTopLeft,
     motion::EffectCircle,
     motion::PosBotRight,
     motion::EffectFlooting},
    {"KeepsTheStoredScreensAndFit",
     {"/s", "--anchor", "centre"},
     1,
     0,
     motion::PosCenter,
     0,
     motion::ScreensAcross,
     motion::FitFill,
     motion::ScreensAcross,
     motion::FitFill},
    {"ScreensPrimary",
     {"/s", "--screens", "primary"},
     1,
     0,
     1,
     0,
     motion::ScreensEach,
     0,
     motion::ScreensPrimary},
    {"ScreensEvery",
     {"-root", "--screens", "every"},
     1,
     0,
     1,
     0,
     motion::ScreensAcross,
     0,
     motion::ScreensEach},
    {"ScreensAcross", {"/s", "--screens=across"}, 1, 0, 1, 0, 0, 0, motion::ScreensAcross},
    {"FitStored", {"/s", "--fit", "stored"}, 1, 0, 1, 0, 0, motion::FitFill, 0, motion::FitStoredSize},
    {"FitWhole", {"-root", "--fit", "whole"}, 1, 0, 1, 0, 0, 0, 0, motion::FitWhole},
    {"FitFill",
     {"-window-id", "0x5", "--fit", "fill"},
     1,
     0,
     1,
     0,
     0,
     motion::FitOwnSize,
     0,
     motion::FitFill},
    {"FitOwn", {"/s", "-fit=Own"}, 1, 0, 1, 0, 0, motion::FitWhole, 0, motion::FitOwnSize},
    {"ScreensAndFit",
     {"/s", "--fit", "fill", "--screens", "every"},
     1,
     0,
     1,
     0,
     motion::ScreensPrimary,
     motion::FitStoredSize,
     motion::ScreensEach,
     motion::FitFill},
};

class SaverOptions : public ::testing::TestWithParam<OverrideCase> {};

TEST_P(SaverOptions, StandOverTheStoredDesignForTheRun) {
  const OverrideCase& c = GetParam();
  SaverWorld world(c.args);
  design::SaverSettings design = ImageDesign(QStringLiteral("/pictures/a.bmp"), 30, 40, c.storedPos);
  design.Effect = c.storedEffect;
  design.Screens = c.storedScreens;
  design.Fit = c.storedFit;
  world.Store(design);
  const QString file = world.dir.filePath(QStringLiteral("user.reg"));
  const QByteArray stored = Bytes(file);
  ASSERT_FALSE(stored.isEmpty());
  {
    TSaverForm form(world.app.get());
    EXPECT_EQ(form.SaverData.Pos, c.pos);
    EXPECT_EQ(form.SaverData.Effect, c.effect);
    EXPECT_EQ(form.SaverData.Screens, c.screens);
    EXPECT_EQ(form.SaverData.Fit, c.fit);
    // Nothing else of the design changes.
    EXPECT_EQ(form.SaverData.ImageWidth, 30);
    EXPECT_EQ(form.SaverData.ImageFile, "/pictures/a.bmp");
  }
  EXPECT_EQ(Bytes(file), stored) << "the stored design changed";
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

INSTANTIATE_TEST_SUITE_P(Table, SaverOptions, ::testing::ValuesIn(kOverrideCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Stored at the top-left corner, shown with --anchor bottom-right on 800 x 600: the 100 x 80
// picture, at its size of 200 x 160, stands in the bottom-right corner and nowhere else.
TEST(SaverOptionsShown, ThePictureStandsAtTheAnchorGiven) {
  SaverWorld world({"/s", "--anchor", "bottom-right"});
  const QString bitmap = MakeQuadrantBitmap(world.dir.path(), QStringLiteral("q.bmp"), 100, 80);
  world.Store(ImageDesign(bitmap, 200, 160, motion::PosTopLeft));
  TSaverForm form(world.app.get());
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setGeometry(0, 0, 800, 600);
  form.show();
  form.ImageTimer->SetEnabled(false);
  SaverWorld::Settle();
  form.ImageTimerTimer();
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  const QRect at(600, 440, 200, 160);
  EXPECT_EQ(NonBlack(screen, at), 200 * 160);
  EXPECT_EQ(NonBlack(screen, screen.rect()), 200 * 160) << "something outside the picture";
  EXPECT_EQ(screen.pixelColor(at.bottomRight()), QuadrantColour(99, 79, 100, 80));
  EXPECT_EQ(screen.pixelColor(at.topLeft()), QuadrantColour(0, 0, 100, 80));
}

// Stored at its size of 200 x 160, shown with --fit fill on 800 x 600: the 100 x 80 picture covers
// the whole screen, its centred part of the screen's shape, as the stored Fit 2 would show it.
TEST(SaverOptionsShown, ThePictureFillsTheScreenWithFitFill) {
  SaverWorld world({"/s", "--fit", "fill"});
  const QString bitmap = MakeQuadrantBitmap(world.dir.path(), QStringLiteral("q.bmp"), 100, 80);
  world.Store(ImageDesign(bitmap, 200, 160, motion::PosTopLeft));
  TSaverForm form(world.app.get());
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setGeometry(0, 0, 800, 600);
  form.show();
  form.ImageTimer->SetEnabled(false);
  SaverWorld::Settle();
  form.ImageTimerTimer();
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  EXPECT_EQ(NonBlack(screen, screen.rect()), 800 * 600) << "the screen is not covered";
  // The quadrants meet at the screen's centre: the crop is centred.
  EXPECT_EQ(screen.pixelColor(0, 0), QuadrantColour(0, 0, 100, 80));
  EXPECT_EQ(screen.pixelColor(799, 599), QuadrantColour(99, 79, 100, 80));
}

}  // namespace
}  // namespace brisolet::saver_test
