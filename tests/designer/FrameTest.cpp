// The dialog frame: the construction fill, the status-bar hints, OK and Cancel against the real
// settings file.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include "designer/MoveImage.h"
#include "platform/controls/Panel.h"
#include "platform/controls/StatusBar.h"
#include "platform/controls/UpDown.h"
#include "platform/framework/ScrTimer.h"
#include "tests/designer/DesignerFixture.h"

namespace brisolet::testing {
namespace {

using platform::TPanel;
using platform::TStatusBar;
using platform::TUpDown;

// The design has no stored key here, so what the controls show comes from the defaults, and 320 by
// 240 appears both in the edits and in the arrow pairs beside them. MakeForm makes the form
// without showing it, so the fill has to be complete once the constructor returns.
TEST_F(DesignerTest, WithoutAKeyTheDefaultsFillEveryPage) {
  MakeForm();
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("320"));
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QStringLiteral("240"));
  EXPECT_EQ(Find<TUpDown>("UpDownHsize")->position(), 320);
  EXPECT_EQ(Find<TUpDown>("UpDownVsize")->position(), 240);
  // One stored EffectSpeed feeds both speed bars, so they have to agree; the default is 100,
  // written as dword 00000064.
  for (const char* bar : {"FlootSpeed", "ScrCircleSpeed"})
    EXPECT_EQ(Find<QScrollBar>(bar)->value(), 100) << bar;
  for (const char* bar : {"FlootHstep", "FlootVstep"}) EXPECT_EQ(Find<QScrollBar>(bar)->value(), 1) << bar;
  for (const char* bar : {"ScrCircleDiameter", "ScrCircle2ndDiameter"})
    EXPECT_EQ(Find<QScrollBar>(bar)->value(), 50) << bar;
  EXPECT_EQ(Find<QScrollBar>("ScrCircleNr")->value(), 1);
  // These two bars depend on options that are off by default: the circle centre number on
  // CircleCenterEnabled, the second diameter on ElipseEnabled.
  EXPECT_FALSE(Find<QScrollBar>("ScrCircleNr")->isEnabled());
  EXPECT_FALSE(Find<QScrollBar>("ScrCircle2ndDiameter")->isEnabled());
  EXPECT_TRUE(Find<QRadioButton>("RbtVideo")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("RbtImage")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("BtnNoEffect")->isChecked());
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QStringLiteral("No Image Selected....."));
  EXPECT_EQ(Find<TPanel>("ShowPanel")->caption(), QStringLiteral("No Video Selected ....."));
  EXPECT_FALSE(Find<QScrollBar>("ScrImageWidth")->isEnabled());
  EXPECT_EQ(Find<QScrollBar>("ScrImageWidth")->maximum(), 100);
  EXPECT_TRUE(Find<TMoveImage>("QuorvelVlogo")->isHidden());
  // The timer's interval is the EffectSpeed in milliseconds, taken over at the fill, but with no
  // effect chosen the timer is not running.
  EXPECT_EQ(form->EffectsTimer->Interval(), 100);
  EXPECT_FALSE(form->EffectsTimer->Enabled());
  EXPECT_FALSE(form->LoadingGuard);
  // Setting the controls during the fill can set off their change handlers, so comparing the whole
  // struct shows that none of them wrote a changed value back into the design.
  EXPECT_EQ(form->WorkingCopy, design::SaverSettings{});
  EXPECT_EQ(form->Purpose, platform::smConfig);
  EXPECT_FALSE(SettingsExist()) << "reading creates nothing";
  EXPECT_TRUE(errors.empty());
}

TEST_F(DesignerTest, TheDialogOpensOnInformationWithItsFrame) {
  ShowForm();
  EXPECT_EQ(Find<QTabWidget>("InfoPage")->currentWidget()->objectName(), QStringLiteral("InfoSheet"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("ConfigForm"));
  EXPECT_EQ(form->size(), QSize(373, 440));
  EXPECT_EQ(Find<TStatusBar>("StatusBar")->simpleText(), QStringLiteral("Brisolet ScreenSaver Designer 1.0"));
  // The area is looked up below InfoScrMonitor and not in the whole form, so the check fails if
  // the preview area belongs to some other page's monitor.
  EXPECT_EQ(form->PreviewArea(),
            Find<QWidget>("InfoScrMonitor")->findChild<QWidget*>(QStringLiteral("ScreenArea")));
  EXPECT_TRUE(Find<QPushButton>("BtnOk")->isDefault());
  EXPECT_EQ(Find<QPushButton>("BtnOk")->toolTip(), QStringLiteral("Close"));
  EXPECT_TRUE(Find<QPushButton>("BtnBotRight")->toolTip().isEmpty()) << "its tooltip is off";
}

// A stored value may lie outside the range of the control that shows it. The control then stops at
// its end while WorkingCopy keeps the stored number: EffectSpeed 0x14 is 20 and shows as 50,
// HstepF 0x0c is 12 and shows as 10.
TEST_F(DesignerTest, StoredValuesOutsideTheBarsShowClampedAndStayInTheDesign) {
  WriteDesign({"\"EffectSpeed\"=dword:00000014", "\"Effect\"=dword:00000003", "\"HstepF\"=dword:0000000c",
               "\"CircleCenterEnabled\"=dword:00000001", "\"CircleCenterNo\"=dword:00000003",
               "\"VideoImage\"=dword:00000000", "\"Hsize\"=dword:00000280"});
  MakeForm();
  EXPECT_EQ(Find<QScrollBar>("FlootSpeed")->value(), 50);
  EXPECT_EQ(Find<QScrollBar>("ScrCircleSpeed")->value(), 50);
  EXPECT_EQ(Find<QScrollBar>("FlootHstep")->value(), 10);
  EXPECT_EQ(form->WorkingCopy.EffectSpeed, 20);
  EXPECT_EQ(form->WorkingCopy.HstepF, 12);
  // The timer follows the design and not the bar: 20 as stored, although both speed bars show 50.
  EXPECT_EQ(form->EffectsTimer->Interval(), 20);
  EXPECT_TRUE(Find<QRadioButton>("BtnNoEffect")->isChecked()) << "the stored effect is not shown";
  EXPECT_EQ(form->WorkingCopy.Effect, 3);
  EXPECT_EQ(Find<QScrollBar>("ScrCircleNr")->value(), 3);
  EXPECT_TRUE(Find<QScrollBar>("ScrCircleNr")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("ChcToCenter")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("RbtImage")->isChecked());
  EXPECT_FALSE(form->WorkingCopy.VideoImage);
  // The edit and its arrow pair differ here: 0x280 is 640, which the edit shows as text, while the
  // position of the arrows stops at 600.
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("640"));
  EXPECT_EQ(Find<TUpDown>("UpDownHsize")->position(), 600);

  // OK has to save from WorkingCopy. If it read the controls back, EffectSpeed would become 50
  // (00000032), HstepF 10 (0000000a), and Effect would fall to 0 because BtnNoEffect is the
  // checked button.
  ShowForm();
  QTest::mouseClick(Find<QPushButton>("BtnOk"), Qt::LeftButton);
  const std::string text = SettingsText();
  EXPECT_NE(text.find("\"EffectSpeed\"=dword:00000014"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Effect\"=dword:00000003"), std::string::npos);
  EXPECT_NE(text.find("\"HstepF\"=dword:0000000c"), std::string::npos);
  EXPECT_NE(text.find("\"Hsize\"=dword:00000280"), std::string::npos);
  EXPECT_NE(text.find("\"VideoImage\"=dword:00000000"), std::string::npos);
}

// A damaged or partial stored design does not lock the user out of the designer: the first
// unreadable value's message is shown as before, then the dialog opens on the values that read and
// the defaults for the others, and its status bar names those. The store changes only with OK.
struct DamagedStoreCase {
  // Also the suffix of the test's name through the lambda at the instantiation, so it has to be
  // unique and made of letters and digits.
  const char* label;
  // When empty, the complete design from WriteDesign stays in place; otherwise these lines replace
  // it.
  std::string values;  // the key's lines
  // The first message shown, which is about the first value that cannot be read, even if more of
  // them fail.
  QString box;
  // Names joined by a comma and a space, in the order the note lists them, because the test
  // compares the whole text of the bar.
  QString replaced;    // the values named in the status bar
  std::int32_t vsize;  // what the dialog holds
  std::int32_t hsize;
  std::string fileName;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. With it a failure prints the label instead of the raw bytes of the case.
void PrintTo(const DamagedStoreCase& c, std::ostream* os) { *os << c.label; }

// DesignerTest is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DamagedStoreTest : public DesignerTest, public ::testing::WithParamInterface<DamagedStoreCase> {};

// Runs a damaged store through its whole course: the box, the values held and shown, the note in
// the status bar, and at last the repaired store after OK. The text of the file is read back after
// it is written, so that the later comparison covers all of the file.
TEST_P(DamagedStoreTest, TheBoxThenTheDialogOnTheReadableValuesAndTheDefaults) {
  const DamagedStoreCase& c = GetParam();
  WriteDesign();
  std::string text = SettingsText();
  if (!c.values.empty()) {
    WriteSettings(c.values);
    text = SettingsText();
  }
  ShowForm();
  // An assertion that stops the test, since the next line reads the first element and an empty
  // list has none.
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].text, c.box);
  // The video named is not there: the Video page says so when the dialog shows, as it does for
  // any stored video that went away.
  for (std::size_t i = 1; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].text, QStringLiteral("The video file /v/fish.avi does not exist."));
  }
  // The Video page may have added boxes of its own, so the number is kept here and compared after
  // OK instead of being taken as one.
  const std::size_t boxes = errors.size();
  EXPECT_EQ(form->WorkingCopy.Vsize, c.vsize);
  EXPECT_EQ(form->WorkingCopy.Hsize, c.hsize);
  EXPECT_EQ(form->WorkingCopy.FileName, c.fileName);
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QString::number(c.vsize));
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QString::number(c.hsize));
  const QString note = QStringLiteral("Unreadable stored values replaced by their defaults: ") + c.replaced;
  TStatusBar* bar = Find<TStatusBar>("StatusBar");
  EXPECT_EQ(bar->simpleText(), note);
  // A hint takes the bar for a while; without one the note is back.
  QTest::mouseMove(Find<QPushButton>("BtnOk"), QPoint(3, 3));
  EXPECT_EQ(bar->simpleText(), QStringLiteral("Close and Save Data in Registry"));
  // The label has no hint, which would leave the bar empty on an intact store. With unreadable
  // values the note has to come back instead. The label is on the page at index 1, so it is
  // hovered again once that page is current.
  QTest::mouseMove(Find<QWidget>("LabelVsize"), QPoint(1, 1));
  Find<QTabWidget>("InfoPage")->setCurrentIndex(1);
  QTest::mouseMove(Find<QWidget>("LabelVsize"), QPoint(2, 2));
  EXPECT_EQ(bar->simpleText(), note);
  EXPECT_EQ(SettingsText(), text) << "the store is not touched before OK";

  QTest::mouseClick(Find<QPushButton>("BtnOk"), Qt::LeftButton);
  const std::string stored = SettingsText();
  // The expected line is built as the file writes it, with eight hexadecimal digits padded by
  // zeros: a Vsize of 240 gives 000000f0.
  EXPECT_NE(
      stored.find("\"Vsize\"=dword:" +
                  std::string(QStringLiteral("%1").arg(c.vsize, 8, 16, QLatin1Char('0')).toStdString())),
      std::string::npos)
      << stored;
  // The OnlyFileName store has no such value before OK, so finding it shows that OK writes the
  // defaults that stood in as well, and not just the values that were read.
  EXPECT_NE(stored.find("\"ElipseEnabled\"=dword:00000000"), std::string::npos) << stored;
  EXPECT_EQ(errors.size(), boxes) << "the repaired design is stored without a word";
}

// VsizeAsText has a complete key in which Vsize is a string, so that one value falls back to 240
// while Hsize keeps its 0x190, 400. OnlyFileName lacks the rest: the box names Vsize, the first
// one missing, and the note lists the numeric values and flags but not the text ImageFile.
INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedStoreTest,
    ::testing::Values(
        DamagedStoreCase{
            "VsizeAsText",
            "\"FileName\"=\"/v/"
            "fish.avi\"\n\"Vsize\"=\"300\"\n\"Hsize\"=dword:00000190\n\"Pos\"=dword:00000001\n"
            "\"Effect\"=dword:00000000\n\"EffectSpeed\"=dword:00000064\n\"HstepF\"=dword:00000001\n"
            "\"VstepF\"=dword:00000001\n\"CircleCenterNo\"=dword:00000001\n\"DiaMeter\"=dword:00000032\n"
            "\"DiaMeter1\"=dword:00000032\n\"CircleCenterEnabled\"=dword:00000000\n"
            "\"ElipseEnabled\"=dword:00000000\n\"VideoImage\"=dword:00000001\n\"ImageFile\"=\"\"\n"
            "\"ImageWidth\"=dword:00000000\n\"ImageHeight\"=dword:00000000\n",
            QStringLiteral("Invalid data type for 'Vsize'."), QStringLiteral("Vsize"), 240, 400,
            "/v/fish.avi"},
        DamagedStoreCase{
            "OnlyFileName", "\"FileName\"=\"/v/fish.avi\"\n",
            QStringLiteral("Failed to get data for 'Vsize'."),
            QStringLiteral("Vsize, Hsize, Pos, Effect, EffectSpeed, HstepF, VstepF, CircleCenterNo, "
                           "DiaMeter, DiaMeter1, CircleCenterEnabled, ElipseEnabled, VideoImage, "
                           "ImageWidth, ImageHeight"),
            240, 320, "/v/fish.avi"}),
    [](const auto& info) { return std::string(info.param.label); });

// The counterpart of the damaged stores: with each value readable, here Vsize 0x12c, 300, the bar
// keeps its title and no box appears.
TEST_F(DesignerTest, AnIntactStoreShowsNoBoxAndNoNote) {
  WriteDesign({"\"Vsize\"=dword:0000012c"});
  ShowForm();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(form->WorkingCopy.Vsize, 300);
  EXPECT_EQ(Find<TStatusBar>("StatusBar")->simpleText(), QStringLiteral("Brisolet ScreenSaver Designer 1.0"));
}

// A run that shows the saver's own window never shows the dialog: it reads the stored design and
// options as every run does (a damaged file still stops it), and makes its controls only when it
// is first shown after all, filled from what it read.
TEST_F(DesignerTest, UnderTheSaverTheControlsWaitForAFirstShow) {
  // The command lines a saver is started with: the Windows forms for full screen and for a preview
  // in a given window, and the X11 forms for the root window and for a given window.
  const std::vector<std::vector<std::string>> runs = {
      {"/s"}, {"/p", "123"}, {"-root"}, {"-window-id", "0x123"}};
  for (const std::vector<std::string>& run : runs) {
    SCOPED_TRACE(run.front());
    WriteDesign({"\"Hsize\"=dword:00000190"});
    // The arguments have to be in the application before the form is made, because the constructor
    // takes the application and depends on the kind of run when it leaves its controls out.
    MakeApp({}, run);
    MakeForm();
    EXPECT_EQ(form->WorkingCopy.Hsize, 400);
    // findChild gives null for a child that does not exist, which is the expected answer until the
    // first show.
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("BtnOk")), nullptr);
    EXPECT_EQ(form->PreviewArea(), nullptr);
    ShowForm();
    EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("400"));
    EXPECT_NE(form->PreviewArea(), nullptr);
    // The form was built on the application, so it goes first; the application is still needed for
    // the second construction below and is released at the end of the round.
    form.reset();

    WriteSettings("\"FileName\"=\"\"\n\"Vsize\"=dword:000000f0\n");
    // The same kind of partial store that the dialog repairs with a note ends a saver run with an
    // exception. The constructor throws, so no form is left to clean up.
    EXPECT_THROW(TConfigForm damaged(app.get()), registry::RegistryError);
    app.reset();
  }
}

// Opens the dialog on an intact, empty store for each test, so the bar starts with its title and
// no hint has been shown yet.
class StatusBarHintTest : public DesignerTest {
 protected:
  void SetUp() override {
    // The base goes first because ShowForm relies on what it sets up, and the bar can be looked up
    // only once the controls exist.
    DesignerTest::SetUp();
    ShowForm();
    bar = Find<TStatusBar>("StatusBar");
  }
  void MoveOver(const char* name) {
    QWidget* w = Find<QWidget>(name);
    QTest::mouseMove(w, w->rect().center());
  }
  // Belongs to the form, so it is not deleted here and is not valid after the form is gone.
  TStatusBar* bar = nullptr;
};

// A hint carries two texts: over BtnOk the tooltip is the short "Close" while the bar shows the
// long one. The space at the end of the Cancel text belongs to the expected string.
TEST_F(StatusBarHintTest, OverOkTheLongPartShows) {
  MoveOver("BtnOk");
  EXPECT_EQ(bar->simpleText(), QStringLiteral("Close and Save Data in Registry"));
  MoveOver("BtnCancel");
  EXPECT_EQ(bar->simpleText(), QStringLiteral("Quit Without Save "));
}

// BtnPreview is disabled as long as no video is chosen, and a disabled Qt widget does not handle
// mouse events itself, so the hint has to be found without the button's help.
TEST_F(StatusBarHintTest, AHintWithoutABarShowsWholeEvenOverADisabledButton) {
  Find<QTabWidget>("InfoPage")->setCurrentIndex(1);
  MoveOver("BtnPreview");
  EXPECT_EQ(bar->simpleText(), QStringLiteral("Preview the ScreenSaver"));
}

TEST_F(StatusBarHintTest, AControlWithoutAHintOfItsOwnShowsItsPanelsOrNothing) {
  Find<QTabWidget>("InfoPage")->setCurrentIndex(1);
  // A point near the corner, so that the mouse is on the panel itself and not on something that
  // may lie in its middle.
  QTest::mouseMove(Find<QWidget>("ShowPanel"), QPoint(5, 5));
  EXPECT_EQ(bar->simpleText(), QStringLiteral("The VideoPreview Panel"));
  // After a hint has been shown, moving to a place without one empties the bar; the title does not
  // come back.
  MoveOver("LabelVsize");
  EXPECT_EQ(bar->simpleText(), QString()) << "no hint in the label nor around it";
}

// The hot corners and the password wait are only kept: over each of their controls the bar says who
// acts on them on this system instead.
TEST_F(StatusBarHintTest, TheHotCornersAndThePasswordWaitSayTheyAreOnlyKept) {
  Find<QTabWidget>("InfoPage")->setCurrentIndex(0);
  // Pairs a control with the end of its hint; the common beginning "Kept only: " is added in the
  // comparison.
  struct Case {
    const char* control;
    const char* says;
  };
#ifdef Q_OS_WIN
  const Case cases[] = {{"GenCornersMonitor", "Windows starts no screen saver from a corner"},
                        {"GenTxtCornersOk", "Windows starts no screen saver from a corner"},
                        {"GenEdtWait", "Windows asks for the password on resume itself"},
                        {"GenCmbWait", "Windows asks for the password on resume itself"},
                        {"GenTxtWaitTwo", "Windows asks for the password on resume itself"}};
#else
  const Case cases[] = {
      {"GenCornersMonitor", "on Linux the host or the desktop starts the saver from a corner"},
      {"GenTxtCornersOk", "on Linux the host or the desktop starts the saver from a corner"},
      {"GenEdtWait", "on Linux the host or the desktop locks the screen"},
      {"GenCmbWait", "on Linux the host or the desktop locks the screen"},
      {"GenTxtWaitTwo", "on Linux the host or the desktop locks the screen"}};
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    MoveOver("BtnOk");  // another hint first, so that each one shown is a change
    MoveOver(c.control);
    EXPECT_EQ(bar->simpleText(), QStringLiteral("Kept only: ") + QLatin1String(c.says));
  }
}

// The counterpart of LabelVsize above: there an earlier hint is replaced by the empty one, here
// nothing was shown before, so the title stays.
TEST_F(StatusBarHintTest, UntilAHintShowsTheBarKeepsItsTitle) {
  MoveOver("InfoGroupBox");  // no hint anywhere around: the empty hint is no change
  EXPECT_EQ(bar->simpleText(), QStringLiteral("Brisolet ScreenSaver Designer 1.0"));
}

// Starts without a settings file, so OK has to create both keys. The expected numbers are the
// defaults in hexadecimal: f0 is 240, 140 is 320, 64 is 100 and 32 is 50.
TEST_F(DesignerTest, OkWritesTheSeventeenValuesAndTheFrameworksOptions) {
  ShowForm();
  // A change to one of the framework's options, which has to arrive under the Screen Savers key as
  // MouseThresholdIndex 2 and not in the design's key.
  Find<QComboBox>("GenCmbSensitivity")->setCurrentIndex(2);
  QTest::mouseClick(Find<QPushButton>("BtnOk"), Qt::LeftButton);
  EXPECT_EQ(form->ModalResult(), platform::mrOk);
  EXPECT_FALSE(form->isVisible());
  const std::string text = SettingsText();
  const std::vector<std::string> expected = {"\"FileName\"=\"\"",
                                             "\"Vsize\"=dword:000000f0",
                                             "\"Hsize\"=dword:00000140",
                                             "\"Pos\"=dword:00000003",
                                             "\"Effect\"=dword:00000000",
                                             "\"EffectSpeed\"=dword:00000064",
                                             "\"HstepF\"=dword:00000001",
                                             "\"VstepF\"=dword:00000001",
                                             "\"CircleCenterNo\"=dword:00000001",
                                             "\"DiaMeter\"=dword:00000032",
                                             "\"DiaMeter1\"=dword:00000032",
                                             "\"CircleCenterEnabled\"=dword:00000000",
                                             "\"ElipseEnabled\"=dword:00000000",
                                             "\"ImageFile\"=\"\"",
                                             "\"VideoImage\"=dword:00000001",
                                             "\"ImageWidth\"=dword:00000000",
                                             "\"ImageHeight\"=dword:00000000"};
  const std::size_t key = text.find("[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]");
  // Without the key the searches below would have no valid start, so the test stops here.
  ASSERT_NE(key, std::string::npos) << text;
  std::size_t at = key;
  for (const std::string& line : expected) {
    // The line breaks on both sides make this match whole lines. Each search starts again at the
    // key, because neighbouring lines share one line break and a search from the end of the last
    // match would miss the next line.
    const std::size_t found = text.find("\n" + line + "\n", key);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) {
      EXPECT_GT(found, at) << line << " is written in its order";
      // Moves on only when the line was found, so after a missing line the next ones are still
      // compared with the last one that was there.
      at = found;
    }
  }
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers]"),
            std::string::npos);
  EXPECT_NE(text.find("\"MouseThresholdIndex\"=dword:00000002"), std::string::npos);
  EXPECT_TRUE(errors.empty());
}

TEST_F(DesignerTest, CancelAfterChangesOnSeveralPagesWritesNothing) {
  // A stored design gives the test a file to compare with, so that any rewriting by Cancel would
  // show up as a difference in the text.
  WriteDesign();
  const std::string before = SettingsText();
  ShowForm();
  QTest::mouseClick(Find<QPushButton>("Btn640"), Qt::LeftButton);
  QTest::mouseClick(Find<QPushButton>("BtnTopLeft"), Qt::LeftButton);
  Find<QRadioButton>("RbtImage")->setChecked(true);
  Find<QComboBox>("GenCmbSensitivity")->setCurrentIndex(0);
  // Shows that the clicks did reach the design in memory. Without this the unchanged file could
  // also mean that nothing had been changed.
  EXPECT_EQ(form->WorkingCopy.Hsize, 640);
  QTest::mouseClick(Find<QPushButton>("BtnCancel"), Qt::LeftButton);
  EXPECT_EQ(form->ModalResult(), platform::mrCancel);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(SettingsText(), before);
}

// Both ways end with the same result as the Cancel button, and as the store was empty at the
// start, not even a file may appear.
TEST_F(DesignerTest, EscapeAndTheCloseBoxCancelToo) {
  ShowForm();
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->ModalResult(), platform::mrCancel);
  EXPECT_FALSE(form->isVisible());
  ShowForm();
  form->close();
  EXPECT_EQ(form->ModalResult(), platform::mrCancel);
  EXPECT_FALSE(SettingsExist());
}

// The settings file refuses the design's key but takes the framework's options.
class RefusingDesignKey : public registry::Backend {
 public:
  // Takes the path of the settings file, so that what it lets through lands in the file the
  // fixture reads back.
  explicit RefusingDesignKey(std::filesystem::path file) : real_(std::move(file)) {}
  std::unique_ptr<registry::KeyHandle> open(std::string_view path, bool create,
                                            registry::Status& status) override {
    // Refuses the design's key only when it is opened for writing with create set. Reading passes
    // through, so the form still fills as from an empty store and the failure comes with OK.
    if (path == "Software\\Quorvel\\Avi" && create) {
      // A refusal needs both the status and the null handle; on the other path the real back end
      // sets the status.
      status = registry::Status::AccessDenied;
      return nullptr;
    }
    return real_.open(path, create, status);
  }

 private:
  registry::FileBackend real_;
};

// The design is written value by value starting with FileName, and the failure ends that at once:
// one box for the first value, not seventeen. The dialog closes with mrOk all the same, and no
// part of the design's key is left in the file.
TEST_F(DesignerTest, OkWhenTheDesignCannotBeWrittenShowsTheErrorAndStillCloses) {
  MakeApp(std::make_unique<RefusingDesignKey>(settingsFile));
  ShowForm();
  QTest::mouseClick(Find<QPushButton>("BtnOk"), Qt::LeftButton);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Failed to set data for 'FileName'."));
  EXPECT_EQ(errors[0].caption, QStringLiteral("Brisolet Screen Saver Designer"));
  EXPECT_EQ(form->ModalResult(), platform::mrOk);
  EXPECT_FALSE(form->isVisible());
  EXPECT_NE(SettingsText().find("Screen Savers]"), std::string::npos) << "the framework's options went first";
  EXPECT_EQ(SettingsText().find("Quorvel"), std::string::npos);
}

}  // namespace
}  // namespace brisolet::testing

namespace brisolet::testing {
namespace {

// Tab walks the Video page in the order its table gives (the disabled Preview button is skipped,
// the panel and the arrow pairs take no focus), then leaves the page for Cancel, OK and the tabs.
TEST_F(DesignerTest, TabWalksTheVideoPageInItsOrder) {
  ShowForm();
  // Qt reports a focus widget only while one of its windows is active; without this focusWidget()
  // would be null and the loop below would use it.
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  Find<QTabWidget>("InfoPage")->setCurrentIndex(1);
  Find<QWidget>("BtnChooseVid")->setFocus();
  QStringList walked;
  // Sixteen rounds for the sixteen names below. The name is taken before Tab is pressed, so the
  // first entry is the control that was given the focus, and where the last Tab leads is not
  // recorded.
  for (int i = 0; i < 16; ++i) {
    walked << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  // The last name is the one Qt itself gives to the tab bar inside a QTabWidget.
  const QStringList expected = {QStringLiteral("BtnChooseVid"), QStringLiteral("Btn160"),
                                QStringLiteral("Btn240"),       QStringLiteral("Btn320"),
                                QStringLiteral("Btn300"),       QStringLiteral("Btn640"),
                                QStringLiteral("VertSizeNum"),  QStringLiteral("HorSizeNum"),
                                QStringLiteral("BtnTopLeft"),   QStringLiteral("BtnCenter"),
                                QStringLiteral("BtnTopRight"),  QStringLiteral("BtnBotRight"),
                                QStringLiteral("BtnBotLeft"),   QStringLiteral("BtnCancel"),
                                QStringLiteral("BtnOk"),        QStringLiteral("qt_tabwidget_tabbar")};
  EXPECT_EQ(walked, expected);
}

}  // namespace
}  // namespace brisolet::testing

namespace brisolet::testing {
namespace {

// Tab reaches every control a page's tab order lists that can take the focus now, the scroll bars
// included; then it leaves the page for Cancel, OK and the tabs.
struct TabWalkCase {
  const char* name;
  // Index of the page in InfoPage, counted from zero.
  int page;
  QStringList arrange;   // the buttons clicked first, in order: the page's state to walk
  QStringList expected;  // from the control that has the focus first
};

class TabWalkTest : public DesignerTest, public ::testing::WithParamInterface<TabWalkCase> {};

// Stores a design with a real picture, puts the page into the state the case asks for and then
// walks it with Tab. The first expected name is also where the walk starts, and the length of the
// list sets the number of steps, so a case can end at BtnCancel.
TEST_P(TabWalkTest, ReachesEveryBarInTheOrder) {
  const TabWalkCase& c = GetParam();
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString path = Path(QStringLiteral("wide.bmp"));
  // Without the picture ScrImageWidth stays disabled and Tab would skip it, so a failed save stops
  // the test.
  ASSERT_TRUE(picture.save(path, "BMP"));
  WriteDesign({"\"ImageFile\"=\"" + RegText(path) + "\""});
  ShowForm();
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  Find<QTabWidget>("InfoPage")->setCurrentIndex(c.page);
  // The order counts, because one click can enable what the next one needs: click() does nothing
  // on a disabled button.
  for (const QString& name : c.arrange) Find<QAbstractButton>(name.toUtf8().constData())->click();
  Find<QWidget>(c.expected.front().toUtf8().constData())->setFocus();
  QStringList walked;
  for (qsizetype i = 0; i < c.expected.size(); ++i) {
    walked << QApplication::focusWidget()->objectName();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(walked, c.expected);
}

// The two circle cases differ in the options clicked. With both off, Tab goes from ChcToCenter
// straight to BtnCancel. Clicking ChkElipse and ChcToCenter enables ScrCircle2ndDiameter and
// ScrCircleNr, and these then come in between.
INSTANTIATE_TEST_SUITE_P(
    Pages, TabWalkTest,
    ::testing::Values(TabWalkCase{"ImageWithAPicture",
                                  3,
                                  {QStringLiteral("RbtVideo")},
                                  {QStringLiteral("RbtVideo"), QStringLiteral("BtnChooseImage"),
                                   QStringLiteral("ScrImageWidth"), QStringLiteral("ScrImageHeight"),
                                   QStringLiteral("BtnSizeReset"), QStringLiteral("BtnCancel"),
                                   QStringLiteral("BtnOk"), QStringLiteral("qt_tabwidget_tabbar")}},
                      TabWalkCase{"EffectsFlooting",
                                  2,
                                  {QStringLiteral("BtnFlootingLogo")},
                                  {QStringLiteral("BtnFlootingLogo"), QStringLiteral("FlootSpeed"),
                                   QStringLiteral("FlootHstep"), QStringLiteral("FlootVstep"),
                                   QStringLiteral("BtnCancel")}},
                      TabWalkCase{"EffectsCircle",
                                  2,
                                  {QStringLiteral("BtnCircleLogo")},
                                  {QStringLiteral("BtnCircleLogo"), QStringLiteral("ScrCircleSpeed"),
                                   QStringLiteral("ScrCircleDiameter"), QStringLiteral("ChkElipse"),
                                   QStringLiteral("ChcToCenter"), QStringLiteral("BtnCancel")}},
                      TabWalkCase{"EffectsCircleWithBothOptions",
                                  2,
                                  {QStringLiteral("BtnCircleLogo"), QStringLiteral("ChkElipse"),
                                   QStringLiteral("ChcToCenter")},
                                  {QStringLiteral("ChkElipse"), QStringLiteral("ChcToCenter"),
                                   QStringLiteral("ScrCircle2ndDiameter"), QStringLiteral("ScrCircleNr"),
                                   QStringLiteral("BtnCancel")}}),
    [](const ::testing::TestParamInfo<TabWalkCase>& info) { return std::string(info.param.name); });

// The keys move a bar as a drag does: its handler resizes the picture and writes the design.
TEST_F(DesignerTest, TheImageBarsAnswerTheKeys) {
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  const QString path = Path(QStringLiteral("wide.bmp"));
  ASSERT_TRUE(picture.save(path, "BMP"));
  // The stored size, 0x64 by 0x32, is the picture's own 100 by 50, so each later difference comes
  // from the keys.
  WriteDesign({"\"ImageFile\"=\"" + RegText(path) + "\"", "\"ImageWidth\"=dword:00000064",
               "\"ImageHeight\"=dword:00000032"});
  ShowForm();
  QApplication::setActiveWindow(form.get());
  Find<QTabWidget>("InfoPage")->setCurrentIndex(3);
  auto* width = Find<QScrollBar>("ScrImageWidth");
  width->setFocus();
  // End goes to the bar's maximum, which is 300 with this picture and not the 100 it has when none
  // is chosen. Left then takes one step back, to 299.
  QTest::keyClick(width, Qt::Key_End);
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 300);
  QTest::keyClick(width, Qt::Key_Left);
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 299);
  // The picture on the page has followed the bar to a width of 299, while its height is still 50:
  // the two bars work independently and do not keep the proportions.
  EXPECT_EQ(form->findChild<QWidget*>(QStringLiteral("Image"))->geometry(), QRect(11, 83, 299, 50));
  QTest::keyClick(width, Qt::Key_Home);
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 0);
}

}  // namespace
}  // namespace brisolet::testing
