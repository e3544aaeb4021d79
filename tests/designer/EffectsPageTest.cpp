// The Effects page on real widgets offscreen: the three preview states, the floating and circle
// handlers on the dialog's motion, the loading guard, and what OK stores. Ticks are driven by calling
// the timer's handler, so no test waits for the clock.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <functional>
#include <string>

#include "designer/EffectsPage.h"
#include "designer/MoveImage.h"
#include "platform/controls/Panel.h"
#include "platform/framework/ScrTimer.h"
#include "tests/designer/DesignerFixture.h"

namespace brisolet::testing {
namespace {

using platform::TPanel;

// Drives the dialog's effect preview through its widgets and compares three places where an action
// can show: the widgets themselves, the motion values the page holds, and the working copy that OK
// writes to the settings text. A test calls Open first, because the store must be filled before
// the dialog exists, then clicks or moves a bar, advances the preview with Tick and reads the
// results. Loading guard and working copy belong to the form and are open to the tests, so some of
// them set these directly to reach a state that clicks alone would not give.
class EffectsPageTest : public DesignerTest {
 protected:
  // Opens the dialog on the Effects page, with the store holding `overrides`.
  void Open(const std::vector<std::string>& overrides = {}) {
    // With an empty list nothing is written, so the dialog opens on the defaults.
    if (!overrides.empty()) WriteDesign(overrides);
    ShowForm();
    Find<QTabWidget>("InfoPage")->setCurrentWidget(Find<QWidget>("TabSheet1"));
    ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  }
  // A check box takes clicks only on its box and its caption: the click goes to the box.
  void Click(const char* name) {
    // Looked up by the common base class, so one helper serves radio buttons and check boxes
    // alike.
    QAbstractButton* button = Find<QAbstractButton>(name);
    // Six pixels from the left lies on a check box's indicator. The middle of a wide check box
    // could fall beyond its caption, where a click does nothing.
    const QPoint at =
        qobject_cast<QCheckBox*>(button) ? QPoint(6, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
  }
  // Calls the handler directly, so a tick happens even with the timer stopped. The real timer adds
  // its own ticks once the event loop runs, so a test that counts ticks must not wait while the
  // preview is on.
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) form->EffectsPage->EffectsTimerTimer();
  }
  QScrollBar* Bar(const char* name) { return Find<QScrollBar>(name); }
  QCheckBox* Box(const char* name) { return Find<QCheckBox>(name); }
  TMoveImage* Logo() { return Find<TMoveImage>("QuorvelVlogo"); }
  TPanel* Panel() { return Find<TPanel>("EffectsPanel"); }
  // Returns the live object, not a snapshot. A test that compares before and after has to copy it
  // first.
  const motion::PreviewCircleMotion& Circle() const { return form->EffectsPage->CircleMotion; }
  const design::SaverSettings& Design() const { return form->WorkingCopy; }
  void PressOk() { QTest::mouseClick(Find<QPushButton>("BtnOk"), Qt::LeftButton); }
  // The line breaks on both sides make this a match of a whole line, so a longer value that merely
  // begins with the same text does not count.
  bool Stored(const std::string& line) const {
    return SettingsText().find("\n" + line + "\n") != std::string::npos;
  }
};

// ---- the three preview states ----

struct StateCase {
  // Also becomes the suffix of the generated test's name, so it must be unique in the suite and
  // made of letters and digits.
  const char* name;
  std::vector<const char*> clicks;  // radio buttons clicked in turn
  bool running;
  // With nullptr both parameter groups must be hidden.
  const char* group;  // the parameter group shown, or none
  QString caption;
  bool logo;
  // The design's effect after the clicks. The store opens with 2, so a 2 here means that no click
  // changed it.
  std::int32_t effect;
};
// Found by GoogleTest through argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// Joins the page's helpers with the parameter interface, so that a test body can use both Open and
// GetParam.
class PreviewStateTest : public EffectsPageTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(PreviewStateTest, EachStateHasItsTimerGroupCaptionAndLogo) {
  const StateCase& c = GetParam();
  // Effect 2 is none of the values the three usable buttons write (0, 1 and 3), so it shows
  // whether a handler has touched the design.
  Open({"\"Effect\"=dword:00000002"});
  for (const char* button : c.clicks) Click(button);
  EXPECT_EQ(form->EffectsTimer->Enabled(), c.running);
  // Both groups are checked in each case, so a group left showing from the previous state fails as
  // well. isHidden reads the widget's own flag and does not depend on whether its parents are
  // visible.
  for (const char* group : {"FlootingLogoEffects", "CircleEffects"})
    EXPECT_EQ(!Find<QGroupBox>(group)->isHidden(), c.group != nullptr && std::string(c.group) == group)
        << group;
  EXPECT_EQ(Panel()->caption(), c.caption);
  EXPECT_EQ(!Logo()->isHidden(), c.logo);
  EXPECT_EQ(Design().Effect, c.effect);
}

const QString kNoEffects = QStringLiteral("No Effects Selected.....");

// The two-click cases check that a state clears what the one before it left behind: going from
// Floating to Circle must swap the groups, and going from Circle to No Effect must stop the timer
// and bring the caption back. A disabled button ignores the mouse, so the last case has to look
// just like the opening.
INSTANTIATE_TEST_SUITE_P(
    States, PreviewStateTest,
    ::testing::Values(
        StateCase{"Opening", {}, false, nullptr, kNoEffects, false, 2},
        StateCase{"Floating", {"BtnFlootingLogo"}, true, "FlootingLogoEffects", QString(), true, 1},
        StateCase{"Circle", {"BtnCircleLogo"}, true, "CircleEffects", QString(), true, 3},
        StateCase{"CircleAfterFloating",
                  {"BtnFlootingLogo", "BtnCircleLogo"},
                  true,
                  "CircleEffects",
                  QString(),
                  true,
                  3},
        StateCase{
            "NoEffectAfterCircle", {"BtnCircleLogo", "BtnNoEffect"}, false, nullptr, kNoEffects, false, 0},
        StateCase{"DisabledButtonsCannotBeChosen",
                  {"BtnBouncingLogo", "BtnLissa"},
                  false,
                  nullptr,
                  kNoEffects,
                  false,
                  2}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST_F(EffectsPageTest, AStoredCircleOpensAsNoEffectAndOkWritesItBack) {
  Open({"\"Effect\"=dword:00000003"});
  EXPECT_TRUE(Find<QRadioButton>("BtnNoEffect")->isChecked());
  EXPECT_TRUE(Logo()->isHidden());
  EXPECT_FALSE(form->EffectsTimer->Enabled());
  // The opening selects No Effect without treating it as a choice, so the design still holds 3
  // while the page shows no effect.
  EXPECT_EQ(Design().Effect, 3);
  PressOk();
  EXPECT_TRUE(Stored("\"Effect\"=dword:00000003")) << SettingsText();
}

TEST_F(EffectsPageTest, NoEffectChosenByTheUserIsStored) {
  Open({"\"Effect\"=dword:00000003"});
  // No Effect is already selected after opening, so another button is chosen first to make the
  // next click a real change. Compare the test above, where the stored 3 survives because nobody
  // chose.
  Click("BtnFlootingLogo");
  Click("BtnNoEffect");
  PressOk();
  EXPECT_TRUE(Stored("\"Effect\"=dword:00000000")) << SettingsText();
}

// ---- floating ----

TEST_F(EffectsPageTest, TheFloatingLogoStartsAtTheCornerAndMovesByTheSteps) {
  Open({"\"HstepF\"=dword:00000003", "\"VstepF\"=dword:00000002"});
  Click("BtnFlootingLogo");
  EXPECT_EQ(form->EffectsPage->FloatMotion, (motion::FloatMotion{3, 2}));
  EXPECT_EQ(form->EffectsPage->LogoPos, (motion::Position{0, 0}));
  // Four ticks of (3, 2) from (0, 0) give (12, 8), well before any edge, so no turn can disturb
  // the sum.
  Tick(4);
  EXPECT_EQ(Logo()->pos(), QPoint(12, 8));
}

TEST_F(EffectsPageTest, TheLogoShowsItsPictureWhereItStandsAndItsLastColumnIsCutOff) {
  Open();
  Click("BtnFlootingLogo");
  Tick(10);
  // The pixel loops below read the panel at an offset of 10 and rely on this position and size, so
  // the test stops here if either differs.
  ASSERT_EQ(Logo()->pos(), QPoint(10, 10));
  ASSERT_EQ(Logo()->size(), QSize(37, 44));
  // The picture and the grabs are brought to the same 32-bit format, so that their pixel values
  // can be compared directly.
  const QImage logo =
      QImage(QStringLiteral(":/forms/QuorvelVlogo.bmp")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(logo.size(), QSize(38, 44));
  const QImage shot = Panel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < 44; ++y)
    for (int x = 0; x < 37; ++x)
      if (shot.pixel(10 + x, 10 + y) != logo.pixel(x, y)) ++differing;
  EXPECT_EQ(differing, 0) << "the logo's first 37 columns show at (10, 10)";

  // The control keeps its own width: a picture one column wider loses that column. The stored
  // logo's last column is the panel's grey, so a picture whose last column is red tells.
  QImage wide = logo;
  // Columns count from 0, so 37 is the last of the 38 and the first one outside the 37-pixel
  // control.
  for (int y = 0; y < 44; ++y) wide.setPixel(37, y, qRgb(255, 0, 0));
  Logo()->setImage(QPixmap::fromImage(wide));
  EXPECT_EQ(Logo()->size(), QSize(37, 44));
  const QImage cut = Panel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The whole panel is searched rather than one column, so a picture that was scaled or shifted to
  // fit would also be caught.
  int red = 0;
  for (int y = 0; y < cut.height(); ++y)
    for (int x = 0; x < cut.width(); ++x) red += cut.pixel(x, y) == qRgb(255, 0, 0);
  EXPECT_EQ(red, 0);

  Click("BtnNoEffect");
  const QImage empty = Panel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The point (20, 20) lies inside the logo's area, which starts at (10, 10), so its colour has to
  // change once the logo is hidden.
  EXPECT_NE(empty.pixel(20, 20), shot.pixel(20, 20)) << "the hidden logo leaves the panel empty";
}

TEST_F(EffectsPageTest, ClickingTheRunningFloatingPreviewAgainDoesNothing) {
  Open();
  Click("BtnFlootingLogo");
  Tick(5);
  const motion::Position before = form->EffectsPage->LogoPos;
  // The button is already selected. A restart would put the logo back at (0, 0), and the tick
  // below would then end at (1, 1) instead of (6, 6).
  Click("BtnFlootingLogo");
  EXPECT_EQ(form->EffectsPage->LogoPos, before);
  EXPECT_EQ(form->EffectsPage->FloatMotion, (motion::FloatMotion{1, 1}));
  Tick();
  EXPECT_EQ(Logo()->pos(), QPoint(6, 6)) << "the logo goes on from where it was";
}

TEST_F(EffectsPageTest, AStepChangeKeepsTheDirectionAndChangesTheSpeed) {
  Open({"\"HstepF\"=dword:00000003"});
  Click("BtnFlootingLogo");
  // Ends the loop after at most 200 ticks if the logo never turns; the assertion after it then
  // fails instead of the test hanging.
  int guard = 0;
  while (form->EffectsPage->FloatMotion.dx > 0 && ++guard < 200) Tick();
  ASSERT_EQ(form->EffectsPage->FloatMotion.dx, -3) << "the logo has turned at the right edge";
  const int x = Logo()->x();
  // Read at this moment because the vertical direction may have turned several times by now; only
  // its staying the same across the bar change matters.
  const std::int32_t dy = form->EffectsPage->FloatMotion.dy;
  // The bar holds a size without a sign, while the motion holds a signed step. Moving left at 3, a
  // new value of 7 must become -7 and not 7.
  Bar("FlootHstep")->setValue(7);
  EXPECT_EQ(Design().HstepF, 7);
  EXPECT_EQ(form->EffectsPage->FloatMotion.dx, -7);
  EXPECT_EQ(form->EffectsPage->FloatMotion.dy, dy) << "the other axis is untouched";
  Tick();
  EXPECT_EQ(Logo()->x(), x - 7) << "the logo keeps moving left";
  Bar("FlootVstep")->setValue(4);
  EXPECT_EQ(Design().VstepF, 4);
  EXPECT_EQ(form->EffectsPage->FloatMotion.dy, dy < 0 ? -4 : 4);
  EXPECT_EQ(form->EffectsPage->FloatMotion.dx, -7);
}

TEST_F(EffectsPageTest, TheFloatingSpeedSetsTheIntervalEvenWhileStoppedTheCircleSpeedOnlyWhileRunning) {
  Open();
  Bar("FlootSpeed")->setValue(300);
  EXPECT_EQ(Design().EffectSpeed, 300);
  EXPECT_EQ(form->EffectsTimer->Interval(), 300);
  // Both speed bars write the same EffectSpeed, so the bar moved last decides what the design
  // holds: 300 becomes 400 here although the timer keeps 300.
  Bar("ScrCircleSpeed")->setValue(400);
  EXPECT_EQ(Design().EffectSpeed, 400);
  EXPECT_EQ(form->EffectsTimer->Interval(), 300) << "the timer stands";
  Click("BtnCircleLogo");
  EXPECT_EQ(form->EffectsTimer->Interval(), 300) << "the preview starts with the interval it has";
  Bar("ScrCircleSpeed")->setValue(500);
  EXPECT_EQ(form->EffectsTimer->Interval(), 500);
  PressOk();
  // 500 is 0x1f4, the value of the last bar moved.
  EXPECT_TRUE(Stored("\"EffectSpeed\"=dword:000001f4")) << SettingsText();
}

// ---- circle ----

TEST_F(EffectsPageTest, TheCircleStartsAtFullSizeAndOrbitsTheCentre) {
  Open();
  Click("BtnCircleLogo");
  EXPECT_EQ(Circle().count, 0);
  EXPECT_EQ(Circle().curX, 50);
  EXPECT_EQ(Circle().curY, 50);
  EXPECT_EQ(Circle().cdX, -1) << "no spiral";
  Tick();
  // One degree: cos(1 deg) * 50 + 107 - 18, sin(1 deg) * 50 + 80 - 22.
  EXPECT_EQ(Logo()->pos(), QPoint(138, 58));
  // 1 + 44 ticks make 45 degrees. 35.36 + 89 and 35.36 + 58 come to 124.36 and 93.36.
  Tick(44);
  // 45 degrees: 35.36 pixels along each axis.
  EXPECT_EQ(Logo()->pos(), QPoint(124, 93));
}

TEST_F(EffectsPageTest, ToCenterArmsTheSpiralAndADiameterChangeRestartsIt) {
  Open();
  Click("BtnCircleLogo");
  Click("ChcToCenter");
  EXPECT_TRUE(Design().CircleCenterEnabled);
  EXPECT_TRUE(Bar("ScrCircleNr")->isEnabled());
  // One turn of 360 degrees over a diameter value of 50 is 7 in whole numbers. A value of -1
  // stands for no spiral.
  EXPECT_EQ(Circle().cdX, 7);
  EXPECT_EQ(Circle().cdY, 7);
  Tick(30);
  // Confirms that the spiral is under way; otherwise the restart checked below could not be told
  // from the starting state.
  ASSERT_NE(Circle().count, 0);
  ASSERT_LT(Circle().curX, 50);
  Bar("ScrCircleDiameter")->setValue(60);
  // 360 / 60 is 6. The restart also sets the count to 0 and both radii to the new value.
  EXPECT_EQ(Circle().cdX, 6);
  EXPECT_EQ(Circle().cdY, 6);
  EXPECT_EQ(Circle().count, 0);
  EXPECT_EQ(Circle().curX, 60);
  EXPECT_EQ(Circle().curY, 60);
  EXPECT_EQ(Design().DiaMeter, 60);
  // With Elipse unticked the second diameter follows the first.
  EXPECT_EQ(Design().DiaMeter1, 60);
}

TEST_F(EffectsPageTest, WithoutToCenterADiameterChangeResizesTheOrbitAndTheAngleRunsOn) {
  Open();
  Click("BtnCircleLogo");
  Tick(30);
  Bar("ScrCircleDiameter")->setValue(70);
  // Without the spiral only the radii change. The count stays at 30, where an armed spiral would
  // have gone back to 0.
  EXPECT_EQ(Circle().count, 30);
  EXPECT_EQ(Circle().curX, 70);
  EXPECT_EQ(Circle().curY, 70);
  EXPECT_EQ(Circle().cdX, -1);
}

TEST_F(EffectsPageTest, UntickingToCenterDisarmsTheSpiralAndDisablesTheTurnBar) {
  Open();
  Click("BtnCircleLogo");
  Click("ChcToCenter");
  Bar("ScrCircleNr")->setValue(4);
  EXPECT_EQ(Design().CircleCenterNo, 4);
  // Whole-number division: 1440 / 50 is 28.
  EXPECT_EQ(Circle().cdX, 4 * 360 / 50);
  Tick(40);
  Click("ChcToCenter");
  EXPECT_FALSE(Design().CircleCenterEnabled);
  EXPECT_FALSE(Bar("ScrCircleNr")->isEnabled());
  EXPECT_EQ(Bar("ScrCircleNr")->value(), 4) << "the bar keeps its position";
  EXPECT_EQ(Circle().cdX, -1);
  EXPECT_EQ(Circle().cdY, -1);
  // Unticking is no restart: the count stays at 40 while the radius reads the full 50.
  EXPECT_EQ(Circle().count, 40) << "the count runs on";
  EXPECT_EQ(Circle().curX, 50);
}

TEST_F(EffectsPageTest, WithElipseUntickedADiameterOfOneHundredTwentyIsStoredForBothAxes) {
  Open();
  Click("BtnCircleLogo");
  Bar("ScrCircleDiameter")->setValue(120);
  PressOk();
  // 120 is 0x78. Only the first bar was moved, so the second line shows that the value was copied
  // to the other axis.
  EXPECT_TRUE(Stored("\"DiaMeter\"=dword:00000078")) << SettingsText();
  EXPECT_TRUE(Stored("\"DiaMeter1\"=dword:00000078")) << SettingsText();
}

TEST_F(EffectsPageTest, TickingElipseTakesTheSecondBarUntickingGoesBackToTheDiameter) {
  Open({"\"DiaMeter1\"=dword:00000050"});  // 80
  Click("BtnCircleLogo");
  QScrollBar* second = Bar("ScrCircle2ndDiameter");
  EXPECT_FALSE(second->isEnabled());
  EXPECT_EQ(second->value(), 80);
  Click("ChkElipse");
  EXPECT_TRUE(Design().ElipseEnabled);
  EXPECT_TRUE(second->isEnabled());
  // Ticking reads the second bar, which has held 80 since the opening even while disabled.
  EXPECT_EQ(Design().DiaMeter1, 80);
  EXPECT_EQ(Circle().curY, 80);
  second->setValue(90);
  EXPECT_EQ(Design().DiaMeter1, 90);
  EXPECT_EQ(Design().DiaMeter, 50);
  Bar("ScrCircleDiameter")->setValue(40);
  EXPECT_EQ(Design().DiaMeter1, 90) << "with Elipse ticked the diameters are apart";
  Click("ChkElipse");
  EXPECT_FALSE(Design().ElipseEnabled);
  EXPECT_FALSE(second->isEnabled());
  EXPECT_EQ(second->value(), 90) << "the disabled bar still shows its position";
  // Unticking copies the first diameter, 40, over the 90 in the design, but leaves the bar where
  // it stood.
  EXPECT_EQ(Design().DiaMeter1, 40);
  EXPECT_EQ(Circle().curX, 40);
  EXPECT_EQ(Circle().curY, 40);
}

TEST_F(EffectsPageTest, AStoredSpiralOfThreeTurnsIsArmedByCircleLogoAndLasts1083Ticks) {
  Open({"\"CircleCenterEnabled\"=dword:00000001", "\"CircleCenterNo\"=dword:00000003"});
  // The opening uses the stored flag only to enable the turn bar. The box is brought into line
  // when Circle Logo is chosen.
  EXPECT_FALSE(Box("ChcToCenter")->isChecked()) << "the opening fill leaves the box clear";
  EXPECT_TRUE(Bar("ScrCircleNr")->isEnabled());
  EXPECT_EQ(Bar("ScrCircleNr")->value(), 3);
  Click("BtnCircleLogo");
  EXPECT_TRUE(Box("ChcToCenter")->isChecked());
  EXPECT_EQ(Circle().cdX, 3 * 360 / 50);
  EXPECT_EQ(Circle().cdY, 3 * 360 / 50);
  // One tick short of the end: count 1082 with a smaller radius. The next tick brings the count to
  // 0 and both radii back to 50, ready for the spiral to run again.
  Tick(1082);
  EXPECT_EQ(Circle().count, 1082);
  EXPECT_LT(Circle().curX, 50) << "the orbit has shrunk toward the centre";
  Tick();
  EXPECT_EQ(Circle().count, 0);
  EXPECT_EQ(Circle().curX, 50);
  EXPECT_EQ(Circle().curY, 50);
}

TEST_F(EffectsPageTest, AStoredEllipseTicksElipseOnCircleLogoAndReadsTheSecondBar) {
  // 250 is beyond the bar: the bar shows 200, and that is what the design takes.
  Open({"\"ElipseEnabled\"=dword:00000001", "\"DiaMeter1\"=dword:000000fa"});
  EXPECT_FALSE(Box("ChkElipse")->isChecked());
  // The opening clamps only what the bar shows. The design keeps 250 until Circle Logo reads the
  // bar.
  EXPECT_EQ(Design().DiaMeter1, 250);
  Click("BtnCircleLogo");
  EXPECT_TRUE(Box("ChkElipse")->isChecked());
  EXPECT_TRUE(Bar("ScrCircle2ndDiameter")->isEnabled());
  EXPECT_EQ(Design().DiaMeter1, 200);
  EXPECT_EQ(Circle().curY, 200);
}

TEST_F(EffectsPageTest, CircleLogoUnticksToCenterWhenTheSpiralIsOff) {
  Open();
  Click("BtnCircleLogo");
  Click("ChcToCenter");
  ASSERT_EQ(Circle().cdX, 7);
  Click("BtnFlootingLogo");
  // Written past the check box, which therefore stays ticked while the design says off. Choosing
  // Circle Logo has to follow the design, not the box.
  form->WorkingCopy.CircleCenterEnabled = false;  // as a loaded design may leave it
  Click("BtnCircleLogo");
  EXPECT_FALSE(Box("ChcToCenter")->isChecked());
  EXPECT_EQ(Circle().cdX, -1);
}

// ---- the loading guard ----

TEST_F(EffectsPageTest, ATickUnderTheGuardMovesNothing) {
  Open();
  Click("BtnCircleLogo");
  Tick(10);
  // A copy, since Circle() refers to the object the ticks would change.
  const motion::PreviewCircleMotion circle = Circle();
  const QPoint at = Logo()->pos();
  form->LoadingGuard = true;
  Tick(5);
  EXPECT_EQ(Circle(), circle);
  EXPECT_EQ(Logo()->pos(), at);
  form->LoadingGuard = false;
  Tick();
  // Exactly one more than before: ticks that came under the guard are dropped, not made up later.
  EXPECT_EQ(Circle().count, circle.count + 1);
}

// Declared ahead because the case takes a function on this class, while the class itself needs the
// complete case type as its parameter.
class GuardedHandlerTest;

struct GuardedCase {
  const char* name;
  // Runs with the guard up and should change one widget whose handler would otherwise act.
  std::function<void(GuardedHandlerTest&)> change;
};
void PrintTo(const GuardedCase& c, std::ostream* os) { *os << c.name; }

// The using declarations make the two protected helpers public, because the lambdas in the case
// list stand outside the class.
class GuardedHandlerTest : public EffectsPageTest, public ::testing::WithParamInterface<GuardedCase> {
 public:
  using EffectsPageTest::Bar;
  using EffectsPageTest::Box;
};

TEST_P(GuardedHandlerTest, UnderTheGuardAChangeTouchesNeitherTheDesignNorTheMotion) {
  Open();
  Click("BtnCircleLogo");
  // Takes the count off 0, so that a handler restarting the circle would show.
  Tick(3);
  const design::SaverSettings design = Design();
  const motion::PreviewCircleMotion circle = Circle();
  const motion::FloatMotion floating = form->EffectsPage->FloatMotion;
  const int interval = form->EffectsTimer->Interval();
  // The To Center handler also enables this bar, an effect that neither the design nor the motion
  // would reveal.
  const bool nrEnabled = Bar("ScrCircleNr")->isEnabled();
  // The guard covers the change alone; the clicks and ticks before it need their handlers to work.
  form->LoadingGuard = true;
  GetParam().change(*this);
  form->LoadingGuard = false;
  EXPECT_EQ(Design(), design);
  EXPECT_EQ(Circle(), circle);
  EXPECT_EQ(form->EffectsPage->FloatMotion, floating);
  EXPECT_EQ(form->EffectsTimer->Interval(), interval);
  EXPECT_EQ(Bar("ScrCircleNr")->isEnabled(), nrEnabled);
}

// Every value differs from the one shown after opening. Qt sends no change signal when a widget is
// set to the value it already has, so an equal value would pass without the handler running.
INSTANTIATE_TEST_SUITE_P(
    Handlers, GuardedHandlerTest,
    ::testing::Values(
        GuardedCase{"FlootSpeed", [](GuardedHandlerTest& t) { t.Bar("FlootSpeed")->setValue(600); }},
        GuardedCase{"FlootHstep", [](GuardedHandlerTest& t) { t.Bar("FlootHstep")->setValue(6); }},
        GuardedCase{"FlootVstep", [](GuardedHandlerTest& t) { t.Bar("FlootVstep")->setValue(6); }},
        GuardedCase{"ScrCircleSpeed", [](GuardedHandlerTest& t) { t.Bar("ScrCircleSpeed")->setValue(600); }},
        GuardedCase{"ScrCircleDiameter",
                    [](GuardedHandlerTest& t) { t.Bar("ScrCircleDiameter")->setValue(90); }},
        GuardedCase{"ScrCircle2ndDiameter",
                    [](GuardedHandlerTest& t) { t.Bar("ScrCircle2ndDiameter")->setValue(90); }},
        GuardedCase{"ScrCircleNr", [](GuardedHandlerTest& t) { t.Bar("ScrCircleNr")->setValue(5); }},
        GuardedCase{"ChkElipse", [](GuardedHandlerTest& t) { t.Box("ChkElipse")->setChecked(true); }},
        GuardedCase{"ChcToCenter", [](GuardedHandlerTest& t) { t.Box("ChcToCenter")->setChecked(true); }}),
    [](const ::testing::TestParamInfo<GuardedCase>& info) { return std::string(info.param.name); });

TEST_F(EffectsPageTest, ThePreviewRunsOnWhileAnotherPageIsShown) {
  Open();
  Click("BtnFlootingLogo");
  Tick(3);
  // Three ticks before the page change and two after it make (5, 5), so neither a pause nor a
  // restart may happen in between.
  Find<QTabWidget>("InfoPage")->setCurrentWidget(Find<QWidget>("ImageSheet"));
  EXPECT_TRUE(form->EffectsTimer->Enabled());
  Tick(2);
  EXPECT_EQ(form->EffectsPage->LogoPos, (motion::Position{5, 5}));
  Find<QTabWidget>("InfoPage")->setCurrentWidget(Find<QWidget>("TabSheet1"));
  EXPECT_TRUE(Find<QRadioButton>("BtnFlootingLogo")->isChecked());
  EXPECT_EQ(Logo()->pos(), QPoint(5, 5));
}

// The real timer: the preview moves by itself at the speed set, with no test driving the ticks.
TEST_F(EffectsPageTest, TheTimerDrivesThePreview) {
  Open();
  // Set before the preview starts, which works because the floating speed reaches the timer even
  // while it stands.
  Bar("FlootSpeed")->setValue(50);
  Click("BtnFlootingLogo");
  EXPECT_TRUE(WaitUntil([&] { return Logo()->x() >= 3; }, 5000)) << "ticks every 50 ms";
  Click("BtnNoEffect");
  const QPoint stopped = Logo()->pos();
  // Four intervals of 50 ms, enough for a timer still running to move the logo.
  QTest::qWait(200);
  EXPECT_EQ(Logo()->pos(), stopped) << "the stopped preview does not move";
}

}  // namespace
}  // namespace brisolet::testing
