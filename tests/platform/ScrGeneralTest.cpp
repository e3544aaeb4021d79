// The framework's options (TScrSettings) in a real settings file, the General panel that edits
// them, and the monitor picture's corner picking.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fstream>
#include <sstream>

#include "platform/controls/UpDown.h"
#include "platform/framework/ScrGeneral.h"
#include "platform/framework/ScrMonitor.h"
#include "platform/framework/ScrSettings.h"
#include "platform/registry/FileBackend.h"

namespace brisolet::platform {
namespace {

class ScrSettingsFileTest : public ::testing::Test {
 protected:
  // The folder exists but the file does not until something writes it, which the first test
  // depends on.
  std::filesystem::path File() const { return std::filesystem::path(dir.path().toStdString()) / "user.reg"; }
  // Reads the file behind the backend's back, so a test can check what reached the disk. A missing
  // file gives an empty string.
  std::string Text() const {
    std::ifstream in(File());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file. The stream closes on return, so a backend made afterwards sees the
  // full text.
  void Write(const std::string& text) const {
    std::ofstream out(File());
    out << text;
  }
  QTemporaryDir dir;
};

TEST_F(ScrSettingsFileTest, WithoutAKeyTheDefaultsStand) {
  registry::FileBackend backend(File());
  TScrSettings settings(backend);
  settings.Load();
  // The delay is held in seconds and the index picks the unit in which it is shown, so 60 with
  // index 1 appears as one minute.
  EXPECT_EQ(settings.MouseThreshold, mtNormal);
  EXPECT_EQ(settings.PasswordDelay, 60);
  EXPECT_EQ(settings.PasswordDelayIndex, 1);
  EXPECT_EQ(settings.Corners, "----");
  EXPECT_FALSE(std::filesystem::exists(File())) << "reading creates nothing";
}

TEST_F(ScrSettingsFileTest, SaveThenLoadGivesEveryOptionBack) {
  registry::FileBackend backend(File());
  TScrSettings saved(backend);
  // The threshold, delay and unit index differ from the defaults checked above, so a Load that did
  // nothing could not pass.
  saved.MouseThreshold = mtLow;
  saved.PasswordDelay = 15;
  saved.PasswordDelayIndex = 0;
  saved.Mute = true;
  saved.DisableActiveConfig = false;
  saved.SetCorner(TCorner::TopRight, TCornerUse::Now);
  saved.SetCorner(TCorner::BottomLeft, TCornerUse::Never);
  saved.Save();
  EXPECT_NE(Text().find("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]"),
            std::string::npos);
  // The corners run clockwise from the top left, one character each: top right is the second and
  // bottom left the fourth. Y stands for Now, N for Never and a dash for None.
  EXPECT_NE(Text().find("\"Corners\"=\"-Y-N\""), std::string::npos);

  // A second object is loaded, so the values have to come through the backend and not from the
  // fields that were set above.
  TScrSettings loaded(backend);
  loaded.Load();
  EXPECT_EQ(loaded.MouseThreshold, mtLow);
  EXPECT_EQ(loaded.PasswordDelay, 15);
  EXPECT_EQ(loaded.PasswordDelayIndex, 0);
  EXPECT_TRUE(loaded.Mute);
  EXPECT_FALSE(loaded.DisableActiveConfig);
  EXPECT_EQ(loaded.Corner(TCorner::TopRight), TCornerUse::Now);
  EXPECT_EQ(loaded.Corner(TCorner::BottomLeft), TCornerUse::Never);
  EXPECT_EQ(loaded.Corner(TCorner::TopLeft), TCornerUse::None);
}

TEST_F(ScrSettingsFileTest, StrayValuesKeepTheCurrentOnesAndStopNothing) {
  // The delay is text where a number belongs, the unit index 7 is out of range, and the corners
  // have three characters instead of four. The valid mute value comes last to show that the bad
  // ones before it do not end the loading.
  Write(
      "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]\n"
      "\"PasswordDelay\"=\"soon\"\n\"PasswordDelayIndex\"=dword:00000007\n\"Corners\"=\"abc\"\n"
      "\"MuteSound\"=dword:00000001\n");
  // Made after the file is written, so the test does not depend on when the backend reads it.
  registry::FileBackend backend(File());
  TScrSettings settings(backend);
  settings.Load();
  EXPECT_EQ(settings.PasswordDelay, 60);
  EXPECT_EQ(settings.PasswordDelayIndex, 1);
  EXPECT_EQ(settings.Corners, "----");
  EXPECT_TRUE(settings.Mute);
}

// The General page's controls, named as the panel looks for them.
class ScrGeneralTest : public ::testing::Test {
 protected:
  // The controls are created before a test calls Link, which has to find them. They are children
  // of `general`, which deletes them, so the pointers kept here own nothing.
  void SetUp() override {
    general.resize(357, 357);
    sensitivity = new QComboBox(&general);
    sensitivity->setObjectName(QStringLiteral("GenCmbSensitivity"));
    // The order matters because the position in the list is the option: index 0 gives mtHigh and
    // index 2 shows mtLow.
    sensitivity->addItems({QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low"),
                           QStringLiteral("Ignore mouse movement")});
    wait = new QLineEdit(&general);
    wait->setObjectName(QStringLiteral("GenEdtWait"));
    upDown = new TUpDown(&general);
    upDown->setObjectName(QStringLiteral("GenUpdWait"));
    // The arrows are tied to the edit field by its object name, so both strings must match.
    upDown->setAssociateName(QStringLiteral("GenEdtWait"));
    upDown->setGeometry(69, 48, 16, 21);
    unit = new QComboBox(&general);
    unit->setObjectName(QStringLiteral("GenCmbWait"));
    // Index 0 is seconds and 1 is minutes, the meaning of PasswordDelayIndex.
    unit->addItems({QStringLiteral("seconds"), QStringLiteral("minutes")});
    monitor = new TScrMonitor(&general);
    monitor->setObjectName(QStringLiteral("GenCornersMonitor"));
    monitor->setGeometry(80, 64, 184, 170);
    mute = new QCheckBox(&general);
    mute->setObjectName(QStringLiteral("GenChkMute"));
    // A child counts as visible only when its parents are shown, so without this the check on the
    // mute box would pass for the wrong reason.
    general.show();
  }

  QTemporaryDir dir;
  // The declaration order is the construction order: folder, backend, settings, panel. Destruction
  // runs backwards, so the panel goes before the settings it is linked to, and those before their
  // backend.
  registry::FileBackend backend{std::filesystem::path(dir.path().toStdString()) / "user.reg"};
  TScrSettings settings{backend};
  TScrGeneral general;
  QComboBox* sensitivity = nullptr;
  QLineEdit* wait = nullptr;
  TUpDown* upDown = nullptr;
  QComboBox* unit = nullptr;
  TScrMonitor* monitor = nullptr;
  QCheckBox* mute = nullptr;
};

TEST_F(ScrGeneralTest, LinkShowsTheOptionsAndRaisesNothing) {
  settings.MouseThreshold = mtLow;
  settings.PasswordDelay = 120;
  settings.Corners = "Y--N";
  // The spy is attached before Link, so a signal raised while the controls are being filled would
  // be counted.
  QSignalSpy changes(&general, &TScrGeneral::changed);
  general.Link(settings);
  EXPECT_EQ(sensitivity->currentIndex(), 2);
  // 120 seconds with the default unit of minutes are shown as 2.
  EXPECT_EQ(wait->text(), QStringLiteral("2"));
  EXPECT_EQ(upDown->position(), 2);
  EXPECT_EQ(unit->currentIndex(), 1);
  EXPECT_EQ(monitor->corners(), QStringLiteral("Y--N"));
  EXPECT_FALSE(mute->isVisible()) << "the controller allows no mute here";
  EXPECT_EQ(changes.count(), 0);
}

TEST_F(ScrGeneralTest, EveryChangeGoesIntoTheSettingsAndRaisesChange) {
  general.Link(settings);
  // Attached after Link, so the count covers the edits below alone.
  QSignalSpy changes(&general, &TScrGeneral::changed);
  sensitivity->setCurrentIndex(0);
  EXPECT_EQ(settings.MouseThreshold, mtHigh);
  // The default of 60 seconds is shown as 1 minute; one step up gives 2, which is stored as 120.
  QTest::mouseClick(upDown->UpButton(), Qt::LeftButton);
  EXPECT_EQ(wait->text(), QStringLiteral("2"));
  EXPECT_EQ(settings.PasswordDelay, 120);
  unit->setCurrentIndex(0);
  EXPECT_EQ(settings.PasswordDelayIndex, 0);
  EXPECT_EQ(settings.PasswordDelay, 2) << "the number shown stays, now in seconds";
  wait->clear();
  // Keys arrive one at a time, so the field passes through "4" before it reads "45"; the check
  // looks at the final value.
  QTest::keyClicks(wait, QStringLiteral("45"));
  EXPECT_EQ(settings.PasswordDelay, 45);
  // The offset moves the click three pixels inwards from the screen's top right corner.
  QTest::mouseClick(monitor, Qt::LeftButton, {}, TScrMonitor::ScreenRect().topRight() + QPoint(-3, 3));
  EXPECT_EQ(settings.Corners, "-Y--");
  // There are five edits, but typing can raise the signal more than once, so the count is a lower
  // bound.
  EXPECT_GE(changes.count(), 5);
}

TEST(ScrMonitorTest, ClicksAtACornerCycleItsUseAndShowAMarker) {
  TScrMonitor monitor;
  monitor.resize(184, 170);
  monitor.setUse(TScrMonitor::smuCorners);
  monitor.show();
  QSignalSpy changes(&monitor, &TScrMonitor::cornersChanged);
  const QPoint topLeft = TScrMonitor::ScreenRect().topLeft() + QPoint(2, 2);
  // Taken before the first click, two pixels further in than the click point, where the marker is
  // expected; the same pixel is compared afterwards.
  const QColor before = monitor.grab().toImage().pixelColor(topLeft + QPoint(2, 2));
  QTest::mouseClick(&monitor, Qt::LeftButton, {}, topLeft);
  EXPECT_EQ(monitor.corners(), QStringLiteral("Y---"));
  const QColor now = monitor.grab().toImage().pixelColor(topLeft + QPoint(2, 2));
  EXPECT_NE(now, before);
  EXPECT_GT(now.green(), 100) << "a green marker for 'start at once'";
  // The cycle runs from none to Y to N and back to none, so the third click restores the starting
  // text.
  QTest::mouseClick(&monitor, Qt::LeftButton, {}, topLeft);
  EXPECT_EQ(monitor.corners(), QStringLiteral("N---"));
  QTest::mouseClick(&monitor, Qt::LeftButton, {}, topLeft);
  EXPECT_EQ(monitor.corners(), QStringLiteral("----"));
  QTest::mouseClick(&monitor, Qt::LeftButton, {}, TScrMonitor::ScreenRect().center());
  // The three corner clicks raised one signal each and the click in the centre added none.
  EXPECT_EQ(changes.count(), 3) << "the middle of the screen is no corner";
}

TEST(ScrMonitorTest, APreviewMonitorHostsItsScreenAndPicksNoCorners) {
  TScrMonitor monitor;
  monitor.resize(184, 170);
  monitor.setUse(TScrMonitor::smuPreview);
  monitor.show();
  EXPECT_TRUE(monitor.ScreenArea()->isVisible());
  EXPECT_EQ(monitor.ScreenArea()->geometry(), TScrMonitor::ScreenRect());
  // The click is sent to the monitor itself, in its own coordinates, rather than to the screen
  // area inside it.
  QTest::mouseClick(&monitor, Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(monitor.corners(), QStringLiteral("----"));
}

}  // namespace
}  // namespace brisolet::platform
