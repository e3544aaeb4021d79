// The File page on real widgets offscreen: the summary, saving a design file, and loading one back
// into every page, with real files, the real settings file and real AVI videos.
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <memory>

#include "designer/MoveImage.h"
#include "platform/controls/Image.h"
#include "platform/controls/Panel.h"
#include "platform/controls/UpDown.h"
#include "platform/framework/ScrTimer.h"
#include "platform/media/MediaPlayer.h"
#include "tests/designer/FilePageFixture.h"
#include "tests/platform/MediaFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::testing {
namespace {

using platform::TImage;
using platform::TPanel;
using platform::TUpDown;

// Label and pattern alternate between the bars. The file dialog's request carries the same two
// pairs as "Brisolet Scr File .bri (*.bri)" and "All Files *.* (*.*)".
const QString kLoadFilter = QStringLiteral("Brisolet Scr File .bri|*.bri|All Files *.*|*.*");

// ---- the summary ----

struct SummaryCase {
  // Becomes the last part of the test's name, so it holds letters and digits alone and is unique
  // within the suite.
  const char* name;
  // Settings lines in the form WriteDesign takes. Each replaces the default line of the same value
  // name, and a line whose name is not among the defaults is dropped without a word. An empty list
  // on a video case leaves the settings file unwritten.
  std::vector<std::string> store;
  bool image;                                          // an image saver, with a real picture stored
  const char* effectBox;                               // the effect box shown, or none
  std::vector<std::pair<const char*, QString>> texts;  // label -> text
  // The two ticks are compared only in cases whose effect box is CircleEffectBox; elsewhere their
  // values have no effect.
  bool centerTicked = false;
  bool elipseTicked = false;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of the struct's raw bytes.
void PrintTo(const SummaryCase& c, std::ostream* os) { *os << c.name; }

// FilePageTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SummaryTest : public FilePageTest, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryTest, ThePageChangeShowsTheDesignsBoxesAndValues) {
  const SummaryCase& c = GetParam();
  // The parameter is shared and const, and the picture's path is known only once the test's
  // temporary folder exists, so the last lines are added to a copy.
  std::vector<std::string> store = c.store;
  QString picture;
  if (c.image) {
    picture = WriteBitmap(QStringLiteral("pic.bmp"), 100, 50);
    // RegText doubles the backslashes, as the settings file writes them. VideoImage 0 makes the
    // design an image saver.
    store.push_back("\"ImageFile\"=\"" + RegText(picture) + "\"");
    store.push_back("\"VideoImage\"=dword:00000000");
  }
  // The store is written before the dialog is built, so the design held comes from it. Changing to
  // FileSheet is then what fills the summary.
  Open(store);
  ShowPage("FileSheet");
  EXPECT_EQ(Shown("GroupBoxVideo"), !c.image);
  EXPECT_EQ(Shown("GroupBoxImage"), c.image);
  // Both boxes are tested in each case, so one that stays up beside the right one fails too. The
  // null test comes first because a std::string must not be built from a null pointer, and the
  // names are compared as strings since == on two char pointers would compare addresses.
  for (const char* box : {"FlootingEffectBox", "CircleEffectBox"})
    EXPECT_EQ(Shown(box), c.effectBox != nullptr && std::string(c.effectBox) == box) << box;
  if (c.image) {
    EXPECT_EQ(Find<QLabel>("LabelImageFileName")->toolTip(), picture) << "the whole name";
  }
  // Only the labels a case lists are compared; a case with an empty list tests the boxes alone.
  for (const auto& [label, text] : c.texts) EXPECT_EQ(Text(label), text) << label;
  if (c.effectBox && std::string(c.effectBox) == "CircleEffectBox") {
    EXPECT_EQ(Find<QCheckBox>("CenterChk")->isChecked(), c.centerTicked);
    EXPECT_EQ(Find<QCheckBox>("ElipseChk")->isChecked(), c.elipseTicked);
  }
}

// The dwords are hexadecimal and the labels decimal: 96 shows as 150, 3c as 60, 50 as 80 and 12c
// as 300. Effect 1 brings up the floating box and 3 the circle box; 0, 2, 4 and ffffffff bring up
// neither. In the circle box LabelCircleNr stays empty unless CircleCenterEnabled is set, and
// LabelDiaMeterY stays empty unless ElipseEnabled is set, even though the design holds a number
// for both.
INSTANTIATE_TEST_SUITE_P(
    Designs, SummaryTest,
    ::testing::Values(
        SummaryCase{"VideoAtTheCentre",
                    {},
                    false,
                    nullptr,
                    {{"LabelVideoFile", QString()},
                     {"LabelVideoWidth", QStringLiteral("320")},
                     {"LabelVideoHeight", QStringLiteral("240")},
                     {"LabelVideoPos", QStringLiteral("Center")}}},
        SummaryCase{"Floating",
                    {"\"Effect\"=dword:00000001", "\"HstepF\"=dword:00000004", "\"VstepF\"=dword:00000006",
                     "\"EffectSpeed\"=dword:00000096"},
                    false,
                    "FlootingEffectBox",
                    {{"LabelStepX", QStringLiteral("4")},
                     {"LabelStepY", QStringLiteral("6")},
                     {"LabelFlootSpeed", QStringLiteral("150")}}},
        SummaryCase{"BouncingShowsNoEffectBox", {"\"Effect\"=dword:00000002"}, false, nullptr, {}},
        SummaryCase{"LissajousShowsNoEffectBox", {"\"Effect\"=dword:00000004"}, false, nullptr, {}},
        SummaryCase{"AForeignEffectShowsNoEffectBox", {"\"Effect\"=dword:ffffffff"}, false, nullptr, {}},
        SummaryCase{"SpiralWithoutEllipse",
                    {"\"Effect\"=dword:00000003", "\"CircleCenterEnabled\"=dword:00000001",
                     "\"CircleCenterNo\"=dword:00000004", "\"DiaMeter\"=dword:0000003c"},
                    false,
                    "CircleEffectBox",
                    {{"LabelCircleNr", QStringLiteral("4")},
                     {"LabelDiaMeterY", QString()},
                     {"LabelDiaMeterX", QStringLiteral("60")},
                     {"LabelCircleSpd", QStringLiteral("100")}},
                    true,
                    false},
        SummaryCase{
            "EllipseWithoutSpiral",
            {"\"Effect\"=dword:00000003", "\"ElipseEnabled\"=dword:00000001", "\"DiaMeter1\"=dword:00000050"},
            false,
            "CircleEffectBox",
            {{"LabelCircleNr", QString()},
             {"LabelDiaMeterY", QStringLiteral("80")},
             {"LabelDiaMeterX", QStringLiteral("50")}},
            false,
            true},
        SummaryCase{
            "ImageSaverWithFloating",
            {"\"ImageWidth\"=dword:0000012c", "\"ImageHeight\"=dword:00000096", "\"Effect\"=dword:00000001"},
            true,
            "FlootingEffectBox",
            {{"LabelImageWidth", QStringLiteral("300")}, {"LabelImageHeight", QStringLiteral("150")}}}),
    [](const ::testing::TestParamInfo<SummaryCase>& info) { return std::string(info.param.name); });

// A long name stops at the edge of the Width column, its folders shortened in the middle so that
// the file's own name stays readable; the label's tooltip holds the whole name. A short one shows
// whole.
struct LongNameCase {
  // The last part of the test's name, so letters and digits only.
  const char* name;
  bool image;
  // The label under test, which must be the one in the group box that `image` selects.
  const char* label;
  const char* column;  // the head of the column beside the name
  // Only a text here: no file of this name is made. It needs at least one '/', from which the
  // file's own name is cut.
  std::string path;
};

class LongNameTest : public FilePageTest, public ::testing::WithParamInterface<LongNameCase> {};

// The name is put straight into the design held, then the page change fills the label. The limit
// is worked out from the laid-out labels and their font, so the test does not depend on the font
// of the machine it runs on.
TEST_P(LongNameTest, StopsAtTheColumnWithTheFileNameWhole) {
  const LongNameCase& c = GetParam();
  Open();
  // The summary shows the design held; the picture or video need not be there for it.
  if (c.image) {
    // Set in the working copy and not in the store, so opening the dialog does not try to open a
    // file that is not there and report it.
    form->WorkingCopy.ImageFile = c.path;
    form->WorkingCopy.VideoImage = false;
  } else {
    form->WorkingCopy.FileName = c.path;
  }
  ShowPage("FileSheet");
  const auto* label = Find<QLabel>(c.label);
  const QString whole = QString::fromStdString(c.path);
  // The slash stays with the name: for the first case this is "/fish tank.avi", and a shortened
  // label must end in the ellipsis followed by exactly that.
  const QString fileName = whole.mid(whole.lastIndexOf(u'/'));
  EXPECT_EQ(label->toolTip(), whole);
  // QRect::right() is the last pixel inside the label, x + width - 1, so a label that ends just
  // where the column starts has its right at the column's x - 1.
  EXPECT_LE(label->geometry().right(), Find<QLabel>(c.column)->x() - 1) << label->text().toStdString();
  // The label's box may fit while its text is cut off at the edge; this measures the text itself.
  EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), Find<QLabel>(c.column)->x() - label->x());
  // Whether a name has to be shortened depends on the font, so the test measures the whole name
  // against the room there is instead of having the case say so. A name that fits must not be
  // touched.
  if (label->fontMetrics().horizontalAdvance(whole) <= Find<QLabel>(c.column)->x() - label->x()) {
    EXPECT_EQ(label->text(), whole);
  } else {
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026) + fileName)) << label->text().toStdString();
    // What stands before the ellipsis must be the unchanged start of the path.
    EXPECT_TRUE(whole.startsWith(label->text().left(label->text().indexOf(QChar(0x2026)))));
    // Fails both for -1, no ellipsis at all, and for 0, an ellipsis with nothing of the path
    // before it.
    EXPECT_GT(label->text().indexOf(QChar(0x2026)), 0) << "the start of the path shows";
  }
}

// The labels in the `column` field mark where the name's room ends, one for the video box and one
// for the image box. Each box gets a long path and a short one.
INSTANTIATE_TEST_SUITE_P(
    Names, LongNameTest,
    ::testing::Values(
        LongNameCase{"LongVideo", false, "LabelVideoFile", "Label27",
                     "/home/ann/Videos/holidays/2026/summer by the sea with the whole family/fish tank.avi"},
        LongNameCase{"LongImage", true, "LabelImageFileName", "Label32",
                     "/home/ann/Pictures/holidays/2026/summer by the sea with the whole family and "
                     "friends/sun set.bmp"},
        LongNameCase{"ShortImage", true, "LabelImageFileName", "Label32", "/p/sun.bmp"},
        LongNameCase{"ShortVideo", false, "LabelVideoFile", "Label27", "/v/fish.avi"}),
    [](const ::testing::TestParamInfo<LongNameCase>& info) { return std::string(info.param.name); });

// Pos 7 names no anchor, and the label then keeps what it showed: first the form's own "-Pos-",
// later the name set by the refresh before. The order of the steps matters, since each expectation
// rests on the text left by the step before it.
TEST_F(FilePageTest, EveryAnchorHasItsNameAndAPosThatNamesNoneKeepsTheTextShown) {
  Open({"\"Pos\"=dword:00000007"});
  ShowPage("FileSheet");
  EXPECT_EQ(Text("LabelVideoPos"), QStringLiteral("-Pos-"));
  // RightBott has to stay last: its text is the one the load of Pos 7 below is expected to leave
  // standing.
  const std::pair<std::int32_t, const char*> names[] = {
      {1, "LeftTop"}, {2, "LeftBott"}, {3, "Center"}, {4, "RightTop"}, {5, "RightBott"}};
  for (const auto& [pos, name] : names) {
    SCOPED_TRACE(pos);
    // Writing the working copy does not refresh the summary. The page has to be left and entered
    // again, because selecting the tab that is already current signals no change.
    form->WorkingCopy.Pos = pos;
    ShowPage("GeneralTab");
    ShowPage("FileSheet");
    EXPECT_EQ(Text("LabelVideoPos"), QString::fromUtf8(name));
  }
  // A design file with Pos 7: the label keeps "RightBott".
  std::vector<std::string> lines = DefaultDesignLines();
  // Index 4 of a design file is Pos, after the header, FileName, Vsize and Hsize.
  lines[4] = "7";
  Load(WriteFile(QStringLiteral("pos7.bri"), DesignText(lines)));
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  // The design takes the 7 as read, although the label has no name for it.
  EXPECT_EQ(form->WorkingCopy.Pos, 7);
  EXPECT_EQ(Text("LabelVideoPos"), QStringLiteral("RightBott"));
}

// The radio button on another page changes the design held; the summary follows when its page
// comes up again.
TEST_F(FilePageTest, ChoosingImageOnTheImagePageSwitchesTheSummarysBox) {
  Open();
  ShowPage("FileSheet");
  EXPECT_TRUE(Shown("GroupBoxVideo"));
  ShowPage("ImageSheet");
  QRadioButton* image = Find<QRadioButton>("RbtImage");
  // A radio button takes clicks only on its indicator and text. The default click goes to the
  // middle of the widget, which can lie outside both when the widget is wider than its text.
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(6, image->height() / 2));  // on its circle
  ShowPage("FileSheet");
  EXPECT_FALSE(Shown("GroupBoxVideo"));
  EXPECT_TRUE(Shown("GroupBoxImage"));
  // No picture has been chosen, so the width is still the design's default of 0.
  EXPECT_EQ(Text("LabelImageWidth"), QStringLiteral("0"));
}

// The summary's check boxes only display: a click moves the tick but does not reach the design,
// and the next fill puts the tick back from it.
TEST_F(FilePageTest, TheSummarysBoxesCanBeClickedAndTheNextRefreshSetsThemAgain) {
  Open({"\"Effect\"=dword:00000003", "\"CircleCenterEnabled\"=dword:00000001"});
  ShowPage("FileSheet");
  QCheckBox* center = Find<QCheckBox>("CenterChk");
  ASSERT_TRUE(center->isChecked());
  // The whole record is copied, so a click that changed some other field would show as well.
  const design::SaverSettings before = form->WorkingCopy;
  QTest::mouseClick(center, Qt::LeftButton, {}, QPoint(6, center->height() / 2));
  EXPECT_FALSE(center->isChecked());
  EXPECT_EQ(form->WorkingCopy, before);
  // Another page has to come in between, as only a change of page fills the summary again.
  ShowPage("InfoSheet");
  ShowPage("FileSheet");
  EXPECT_TRUE(center->isChecked());
}

// ---- saving ----

TEST_F(FilePageTest, SaveWritesTheEighteenLinesOfTheDesignByteForByte) {
  // With no overrides no settings file is written, so the design saved is the default one.
  Open();
  const QString path = Path(QStringLiteral("default.bri"));
  Save(path);
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  const std::string bytes = ReadFile(path);
  EXPECT_EQ(bytes, DesignText(DefaultDesignLines()));
  // 33 bytes of header and 34 in the other seventeen lines make 67, and 18 line ends of two bytes
  // add 36: 103.
  EXPECT_EQ(bytes.size(), 103u);
  ASSERT_EQ(files->requests.size(), 1u);
  EXPECT_EQ(files->requests[0].kind, platform::TFileDialogRequest::Kind::Save);
  // The filters as the dialog gets them for a save; their texts differ from those of a load.
  EXPECT_EQ(files->requests[0].nameFilters, (QStringList{QStringLiteral("Brisolet Scr File .bri (.bri)"),
                                                         QStringLiteral("All files (*.*)")}));
  // A save leaves the lines it wrote in the hidden combo box.
  EXPECT_EQ(Buffer().size(), 18u);
  EXPECT_EQ(Buffer()[0], QStringLiteral("Quorvel Brisolet ScreenSaver File"));
}

// A name typed without an extension is a design file's; one with an extension of its own keeps it.
TEST_F(FilePageTest, ANameWithoutExtensionGetsTheDesignFilesOne) {
  Open();
  const QString path = Path(QStringLiteral("mydesign"));
  Save(path);
  // The extension must take the place of the bare name in the save: no file "mydesign" may be left
  // beside "mydesign.bri".
  EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
  EXPECT_EQ(ReadFile(path + QStringLiteral(".bri")), DesignText(DefaultDesignLines()));
  const QString own = Path(QStringLiteral("mydesign.txt"));
  Save(own);
  EXPECT_EQ(ReadFile(own), DesignText(DefaultDesignLines()));
  EXPECT_TRUE(files->overwriteQuestions.empty()) << "neither file was there";
}

// Replacing a file loses it: the user is asked, and "No" leaves it as it was (the dialog comes
// again, on that name; a cancel there saves nothing), "Yes" replaces it.
TEST_F(FilePageTest, SavingOverAFileAsksFirstAndOnlyYesReplacesIt) {
  Open();
  // 500 bytes, longer than the 103 of the design, so a save that did not cut the old content off
  // would show in the last comparison.
  const QString path = WriteFile(QStringLiteral("old.bri"), std::string(500, 'x'));
  ShowPage("FileSheet");
  // All three answers are queued before the click, since the click returns only when the whole
  // exchange is over. Save() would queue just the path, so the page and the button are worked by
  // hand here.
  files->Answer(path);
  files->AnswerOverwrite(false);
  files->Cancel();  // the dialog again, after "No"
  Press("BtnSave");
  EXPECT_EQ(ReadFile(path), std::string(500, 'x')) << "No keeps the file";
  ASSERT_EQ(files->overwriteQuestions, QStringList{path});
  EXPECT_EQ(files->overwriteParents.front(), form.get());
  ASSERT_EQ(files->requests.size(), 2u) << "after No the dialog comes again";
  // The second dialog starts on the name just refused, so the user can change it instead of typing
  // it anew.
  EXPECT_EQ(files->requests[1].fileName, path);

  // Queued first, because Save() both answers the dialog and presses the button.
  files->AnswerOverwrite(true);
  Save(path);
  EXPECT_EQ(ReadFile(path), DesignText(DefaultDesignLines())) << "Yes replaces it";
  // The fake keeps its list over both saves: one question for "No" and one for "Yes".
  EXPECT_EQ(files->overwriteQuestions.size(), 2u);
}

TEST_F(FilePageTest, ACancelledSaveWritesNothingAndTheBufferKeepsTheLines) {
  Open();
  // An empty path is the fake dialog's cancel.
  Save(QString());
  // The settings live in another temporary folder, `config`, so the work folder is empty unless
  // the save made a file in it.
  EXPECT_TRUE(std::filesystem::is_empty(work.path().toStdString()));
  // The lines are in the buffer although nothing was saved, so it is filled whatever the dialog
  // answers.
  EXPECT_EQ(Buffer().size(), 18u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilePageTest, AFileThatCannotBeCreatedIsReported) {
  Open();
  // The parent folders do not exist and the save is not to make them, so creating the file fails.
  const QString path = Path(QStringLiteral("no/such/folder/x.bri"));
  Save(path);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Cannot create file ") + path + u'.');
  // The caption is the title that MakeApp gives the application.
  EXPECT_EQ(errors[0].caption, QStringLiteral("Brisolet Screen Saver Designer"));
}

TEST_F(FilePageTest, BytesThatAreNoUtf8GoBackToTheFileAsTheyCame) {
  Open();
  std::vector<std::string> lines = DefaultDesignLines();
  // Byte e9 followed by '.' is not valid UTF-8. Decoding it with a replacement character would
  // lose it, and the file written back would differ from the one read. The escape ends at the '.',
  // which is no hexadecimal digit.
  lines[15] = "C:\\Bilder\\caf\xe9.bmp";  // a Windows code-page name
  lines[14] = "true";
  const QString from = WriteFile(QStringLiteral("latin.bri"), DesignText(lines));
  // No picture of that name exists: the load reports it and goes on (see below).
  Load(from);
  // The one error is the missing picture, reported although the design is a video saver.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(form->WorkingCopy.ImageFile, lines[15]);
  const QString to = Path(QStringLiteral("again.bri"));
  Save(to);
  // Compares bytes, so the name must have come through the design and the line buffer unaltered.
  EXPECT_EQ(ReadFile(to), DesignText(lines));
}

// ---- loading ----

TEST_F(FilePageTest, ADesignSavedInOneDialogLoadsIntoAnotherAndOkStoresIt) {
  const QString picture = WriteBitmap(QStringLiteral("pic.bmp"), 100, 50);
  // Each value here differs from its default, so a field that the save or the load left out would
  // show as the default. In decimal: Vsize 300, Hsize 400, EffectSpeed 20, DiaMeter 70, DiaMeter1
  // 90, and a picture size of 300 x 150.
  const std::vector<std::string> store = {"\"Vsize\"=dword:0000012c",
                                          "\"Hsize\"=dword:00000190",
                                          "\"Pos\"=dword:00000005",
                                          "\"Effect\"=dword:00000001",
                                          "\"EffectSpeed\"=dword:00000014",
                                          "\"HstepF\"=dword:00000004",
                                          "\"VstepF\"=dword:00000006",
                                          "\"CircleCenterNo\"=dword:00000003",
                                          "\"DiaMeter\"=dword:00000046",
                                          "\"DiaMeter1\"=dword:0000005a",
                                          "\"CircleCenterEnabled\"=dword:00000001",
                                          "\"ElipseEnabled\"=dword:00000001",
                                          "\"VideoImage\"=dword:00000000",
                                          "\"ImageFile\"=\"" + RegText(picture) + "\"",
                                          "\"ImageWidth\"=dword:0000012c",
                                          "\"ImageHeight\"=dword:00000096"};
  Open(store);
  const design::SaverSettings saved = form->WorkingCopy;
  const QString path = Path(QStringLiteral("design.bri"));
  Save(path);

  // A fresh dialog on an empty store.
  form.reset();
  // The application goes after the form that was built on it, the same order as in TearDown.
  app.reset();
  // Without this the second dialog would read the first one's store and the test would pass even
  // if the load did nothing.
  std::filesystem::remove(settingsFile);
  Open();
  // Proves the starting point: what the design holds after the load can only have come from the
  // file.
  ASSERT_EQ(form->WorkingCopy, design::SaverSettings{});
  Load(path);
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(form->WorkingCopy, saved);
  EXPECT_FALSE(form->LoadingGuard);
  EXPECT_EQ(files->requests.back().nameFilters, (QStringList{QStringLiteral("Brisolet Scr File .bri (*.bri)"),
                                                             QStringLiteral("All Files *.* (*.*)")}));
  EXPECT_EQ(form->OpenDialog.Filter, kLoadFilter);

  // Every page shows the loaded design; bars clamp what they show, the design keeps what was read.
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("400"));
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QStringLiteral("300"));
  EXPECT_EQ(Find<TUpDown>("UpDownHsize")->position(), 400);
  EXPECT_EQ(Find<TUpDown>("UpDownVsize")->position(), 300);
  EXPECT_EQ(form->EffectsTimer->Interval(), 20);
  // The file's speed is 20. The timer and the design take it as read, while the two speed bars
  // stand at 50, the nearest they can show.
  EXPECT_EQ(Find<QScrollBar>("FlootSpeed")->value(), 50);
  EXPECT_EQ(Find<QScrollBar>("ScrCircleSpeed")->value(), 50);
  EXPECT_EQ(Find<QScrollBar>("FlootHstep")->value(), 4);
  EXPECT_EQ(Find<QScrollBar>("FlootVstep")->value(), 6);
  EXPECT_EQ(Find<QScrollBar>("ScrCircleDiameter")->value(), 70);
  EXPECT_EQ(Find<QScrollBar>("ScrCircle2ndDiameter")->value(), 90);
  EXPECT_FALSE(Find<QScrollBar>("ScrCircle2ndDiameter")->isEnabled()) << "a load leaves the second bar alone";
  EXPECT_EQ(Find<QScrollBar>("ScrCircleNr")->value(), 3);
  EXPECT_TRUE(Find<QScrollBar>("ScrCircleNr")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("ChkElipse")->isChecked()) << "a load leaves the Effects page's boxes alone";
  EXPECT_FALSE(Find<QCheckBox>("ChcToCenter")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("RbtImage")->isChecked());
  TImage* image = Find<TImage>("Image");
  EXPECT_TRUE(image->HasPicture());
  EXPECT_EQ(image->geometry(), QRect(10, 33, 300, 150)) << "the stored size, centred";
  EXPECT_EQ(Find<QScrollBar>("ScrImageWidth")->value(), 100) << "the bars at the natural size";
  EXPECT_EQ(Find<QScrollBar>("ScrImageHeight")->maximum(), 150);
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QString());
  // The Effects page goes to No Effect after a load, although the design holds effect 1; the
  // summary below shows the effect loaded.
  EXPECT_TRUE(Find<QRadioButton>("BtnNoEffect")->isChecked());
  EXPECT_TRUE(Shown("GroupBoxImage"));
  EXPECT_TRUE(Shown("FlootingEffectBox"));
  EXPECT_EQ(Text("LabelFlootSpeed"), QStringLiteral("20"));

  Press("BtnOk");
  // The settings file was removed above, so the lines found now were written by this OK. They must
  // match the first store's text exactly, a clamped bar not changing its value: EffectSpeed is
  // still 14 hexadecimal, which is 20.
  for (const std::string& line : store) EXPECT_TRUE(Stored(line)) << line << "\n" << SettingsText();
  EXPECT_TRUE(Stored("\"FileName\"=\"\""));
}

// The preview runs on a timer and shows a moving logo. A load has to stop both and put the page
// back to No Effect, without that selection overwriting the effect just read.
TEST_F(FilePageTest, ALoadDuringTheFloatingPreviewStopsItAndOkStoresTheLoadedEffect) {
  Open();
  ShowPage("TabSheet1");
  QTest::mouseClick(Find<QRadioButton>("BtnFlootingLogo"), Qt::LeftButton);
  // The preview must really be running, or the expectation below that it stopped would prove
  // nothing.
  ASSERT_TRUE(form->EffectsTimer->Enabled());
  std::vector<std::string> lines = DefaultDesignLines();
  // Index 5 is Effect; 3 is neither the default 0 nor the 1 of the floating preview, so the value
  // stored at the end can only be the file's.
  lines[5] = "3";
  Load(WriteFile(QStringLiteral("circle.bri"), DesignText(lines)));
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_FALSE(form->EffectsTimer->Enabled());
  EXPECT_TRUE(Find<QRadioButton>("BtnNoEffect")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("BtnFlootingLogo")->isChecked());
  EXPECT_TRUE(Find<TMoveImage>("QuorvelVlogo")->isHidden());
  EXPECT_FALSE(Shown("FlootingLogoEffects"));
  EXPECT_FALSE(Shown("CircleEffects"));
  EXPECT_EQ(Find<TPanel>("EffectsPanel")->caption(), QStringLiteral("No Effects Selected....."));
  EXPECT_EQ(form->WorkingCopy.Effect, 3) << "selecting No Effect here is not the user's choice";
  EXPECT_TRUE(Shown("CircleEffectBox"));
  // OK stores the design, not the state of the radio buttons, which stand at No Effect.
  Press("BtnOk");
  EXPECT_TRUE(Stored("\"Effect\"=dword:00000003")) << SettingsText();
}

struct ForeignCase {
  const char* name;
  // A std::string and not a char pointer, because the content may hold NUL bytes.
  std::string bytes;
};
// Prints the name alone; the bytes of a binary case would not be readable in a failure message.
void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

class ForeignFileTest : public FilePageTest, public ::testing::WithParamInterface<ForeignCase> {};

// A file whose first line is not the exact header is refused before its values are read: the alert
// comes up in place of the error box, and design, edits and guard stay as they were.
TEST_P(ForeignFileTest, BringsUpTheAlertModallyAndChangesNothing) {
  Open({"\"Effect\"=dword:00000001", "\"Hsize\"=dword:000000a0"});
  const design::SaverSettings before = form->WorkingCopy;
  // Has to run before the load: the alert is modal, so Load() does not return until something
  // closes it. The timer started here fires inside the alert's own event loop.
  AnswerAlert();
  Load(WriteFile(QStringLiteral("foreign.bri"), GetParam().bytes));
  EXPECT_EQ(alertsShown, 1);
  EXPECT_TRUE(alertModal);
  EXPECT_FALSE(AllertForm->isVisible());
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(form->WorkingCopy, before);
  // Hsize a0 hexadecimal is 160. The files made by WithHeader carry 999 in that place, so 160
  // shows that their values were not taken.
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("160"));
  // A guard left set would make the dialog go on treating the user's edits as part of a load.
  EXPECT_FALSE(form->LoadingGuard);
}

// A design that would read well but for its first line, so the header alone decides. The 999 in
// place of Hsize leaves a trace if the lines are read all the same.
std::string WithHeader(const std::string& header) {
  std::vector<std::string> lines = DefaultDesignLines();
  lines[0] = header;
  lines[3] = "999";
  return DesignText(lines);
}

// The header is compared whole, with its case and its trailing blanks. The empty file has no first
// line to compare. The bitmap's length, 11, is given because its literal holds NUL bytes: built
// from the pointer alone, the string would end after three characters.
INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileTest,
    ::testing::Values(ForeignCase{"HeaderInAnotherCase", WithHeader("quorvel brisolet screensaver file")},
                      ForeignCase{"HeaderWithATrailingSpace",
                                  WithHeader("Quorvel Brisolet ScreenSaver File ")},
                      ForeignCase{"EmptyFile", ""},
                      ForeignCase{"ABitmap", std::string("BM\x36\x00\x00\x00\x00\x00\x00\x00\x36", 11)}),
    [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

TEST_F(FilePageTest, ACancelledLoadLeavesEverythingButEmptiesTheBuffer) {
  Open({"\"Hsize\"=dword:000000a0"});
  // Fills the buffer, so that finding it empty after the cancelled load means something.
  Save(Path(QStringLiteral("x.bri")));
  ASSERT_EQ(Buffer().size(), 18u);
  const design::SaverSettings before = form->WorkingCopy;
  Load(QString());
  // The load empties the buffer before it asks for a file, and a cancel does not bring the old
  // lines back. A cancelled save, in contrast, leaves them filled.
  EXPECT_TRUE(Buffer().empty());
  EXPECT_EQ(form->WorkingCopy, before);
  EXPECT_EQ(form->OpenDialog.Filter, kLoadFilter) << "the shared dialog keeps the design filter";
  EXPECT_TRUE(errors.empty());
}

TEST_F(FilePageTest, AFileThatCannotBeOpenedIsReportedAndChangesNothing) {
  Open();
  const design::SaverSettings before = form->WorkingCopy;
  const QString path = Path(QStringLiteral("missing.bri"));
  Load(path);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Cannot open file ") + path + u'.');
  EXPECT_EQ(form->WorkingCopy, before);
  // As after a cancel: the buffer is emptied first, and a file that cannot be opened puts nothing
  // into it.
  EXPECT_TRUE(Buffer().empty());
}

// A damaged design file is refused whole: nothing of it reaches the dialog.
struct DamagedCase {
  const char* name;
  std::size_t line;  // the line replaced, or cut from here on when `cut`
  // The replacement for that line; not used when `cut` is set.
  std::string text;
  bool cut;
  // The whole text of the error box, with the full stop that ends it.
  QString message;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedFileTest : public FilePageTest, public ::testing::WithParamInterface<DamagedCase> {};

// The lines ahead of the damage hold good values that differ from the dialog's. If the load
// assigned fields as it went, the video name or the height of 123 would reach the dialog before
// the failure.
TEST_P(DamagedFileTest, IsRefusedWholeWithTheFailingTextNamed) {
  const DamagedCase& c = GetParam();
  Open({"\"Hsize\"=dword:000000a0", "\"Effect\"=dword:00000001"});
  const design::SaverSettings before = form->WorkingCopy;
  std::vector<std::string> lines = DefaultDesignLines();
  // Index 1 is the video's file name and index 2 is Vsize. HeaderOnly cuts both off again; the
  // other cases keep them.
  lines[1] = Path(QStringLiteral("other.avi")).toStdString();
  lines[2] = "123";
  if (c.cut)
    lines.resize(c.line);
  else
    lines[c.line] = c.text;
  Load(WriteFile(QStringLiteral("damaged.bri"), DesignText(lines)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, c.message);
  EXPECT_EQ(form->WorkingCopy, before);
  // No trace of other.avi: the player is not touched until the design has been read whole.
  EXPECT_TRUE(form->MediaPlayer1->FileName().empty());
  EXPECT_FALSE(form->LoadingGuard);
  // The default height, not the 123 from the damaged file.
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QStringLiteral("240"));
  // Unlike a failed open, a failed read leaves the lines in the buffer: 17 for CutShort, 1 for
  // HeaderOnly and 18 for the others.
  EXPECT_EQ(Buffer().size(), lines.size()) << "the buffer holds the lines read";
}

// A missing line reads as an empty text, hence the '' in the two cut cases. CutShort keeps indexes
// 0 to 16 and so lacks only ImageHeight; HeaderOnly lacks every number. BadImageHeight fails on
// the very last line, after everything else has been read, which is the hardest test of the
// refusal being whole.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"CutShort", 17, "", true, QStringLiteral("'' is not a valid integer value.")},
        DamagedCase{"HeaderOnly", 1, "", true, QStringLiteral("'' is not a valid integer value.")},
        DamagedCase{"LettersInAnInteger", 3, "abc", false,
                    QStringLiteral("'abc' is not a valid integer value.")},
        DamagedCase{"ATrailingSpace", 10, "50 ", false,
                    QStringLiteral("'50 ' is not a valid integer value.")},
        DamagedCase{"BadImageHeight", 17, "12x", false,
                    QStringLiteral("'12x' is not a valid integer value.")}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// Unlike a damaged file, a design whose picture is gone counts as read: it replaces the one held,
// the error is told once, and the pages are still filled.
TEST_F(FilePageTest, ADesignNamingAMissingPictureIsLoadedAndTheErrorNamesTheFile) {
  const QString shown = WriteBitmap(QStringLiteral("shown.bmp"), 100, 50);
  Open({"\"ImageFile\"=\"" + RegText(shown) + "\"", "\"ImageWidth\"=dword:00000064",
        "\"ImageHeight\"=dword:00000032"});
  // A picture has to be up beforehand, or its absence after the load would prove nothing.
  ASSERT_TRUE(Find<TImage>("Image")->HasPicture());
  const QString missing = Path(QStringLiteral("gone.bmp"));
  // Indexes 3 and 5 are Hsize and Effect, 14 is VideoImage, 15 the picture's name, 16 and 17 its
  // width and height.
  std::vector<std::string> lines = DefaultDesignLines();
  lines[3] = "640";
  lines[5] = "1";
  lines[14] = "false";
  lines[15] = missing.toStdString();
  lines[16] = "30";
  lines[17] = "20";
  Load(WriteFile(QStringLiteral("gone.bri"), DesignText(lines)));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Cannot open file ") + missing + u'.');
  // The guard must be let go on the path with an error too.
  EXPECT_FALSE(form->LoadingGuard);
  EXPECT_EQ(form->WorkingCopy.ImageFile, missing.toStdString());
  EXPECT_EQ(form->WorkingCopy.Hsize, 640);
  EXPECT_EQ(form->WorkingCopy.Effect, 1);
  // The rest of the refill ran.
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("640"));
  EXPECT_TRUE(Find<QRadioButton>("RbtImage")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("BtnNoEffect")->isChecked());
  // The picture of the design held before does not stand for this one.
  EXPECT_FALSE(Find<TImage>("Image")->HasPicture());
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QStringLiteral("No Image Selected....."));
  EXPECT_FALSE(Find<QScrollBar>("ScrImageWidth")->isEnabled()) << "no bars for a picture not shown";
  EXPECT_FALSE(Find<QScrollBar>("ScrImageHeight")->isEnabled());
  EXPECT_EQ(Find<QLabel>("LabelImageFileName")->toolTip(), missing);
  Press("BtnOk");
  EXPECT_TRUE(Stored("\"ImageFile\"=\"" + RegText(missing) + "\"")) << SettingsText();
  // 640 is 280 in hexadecimal.
  EXPECT_TRUE(Stored("\"Hsize\"=dword:00000280"));
  // The stored design does not lock the user out: the next dialog opens on it and tells once.
  form.reset();
  // Drops the load's error, so the count below is that of the new dialog alone.
  errors.clear();
  ShowForm();
  // The new dialog opens its picture only once the event loop runs, so the error is waited for and
  // not expected right after the show.
  ASSERT_TRUE(WaitUntil([&] { return !errors.empty(); }, 2000));
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Cannot open file ") + missing + u'.');
  EXPECT_EQ(form->WorkingCopy.ImageFile, missing.toStdString());
  EXPECT_EQ(form->WorkingCopy.Hsize, 640);
}

// ---- loading and the video preview ----

class FilePageVideoTest : public FilePageTest {
 protected:
  // Makes a real video file for each test. The assertion stops a test early when the file could
  // not be made, instead of letting it fail later on an empty path.
  void SetUp() override {
    FilePageTest::SetUp();
    red = test::MakeVideo(work.path(), QStringLiteral("red.avi"), QStringLiteral("mjpeg"), QSize(160, 120),
                          10, {QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 0, 0)});
    ASSERT_FALSE(red.isEmpty());
  }
  TPanel* ShowPanel() { return Find<TPanel>("ShowPanel"); }
  // The default design with its video name and with Pos 1, LeftTop, so that the preview's place
  // does not depend on the centring.
  std::vector<std::string> VideoDesign(const QString& video) {
    std::vector<std::string> lines = DefaultDesignLines();
    lines[1] = video.toStdString();
    lines[4] = "1";
    return lines;
  }
  QString red;
  // For the tests that give the player the fake back end: they outlive the form (TearDown).
  test::FakeMediaClock clock;
  std::shared_ptr<test::FakeMedia> media = std::make_shared<test::FakeMedia>();
};

TEST_F(FilePageVideoTest, ALoadedVideoIsOpenedIntoThePreviewAndDoesNotPlay) {
  Open();
  // Without a video in the design the player starts disabled, so the load is what enables it
  // below.
  ASSERT_FALSE(form->MediaPlayer1->Enabled());
  // The player on the fake back end and a clock moved by hand: a played video would take its
  // frames and end within a second of that clock, and notify.
  media->clock = &clock;
  // Given before the load, so that the load opens its video on the fake. From here the clock moves
  // only when the test advances it.
  form->MediaPlayer1->UseSource(test::FakeMedia::Maker(media), &clock);
  int notifications = 0;
  Load(WriteFile(QStringLiteral("video.bri"), DesignText(VideoDesign(red))));
  // Set after the load, so the count covers only what the player reports from then on, when the
  // clock is moved.
  form->MediaPlayer1->OnNotify = [&] { ++notifications; };
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(form->MediaPlayer1->FileName(), red.toStdString());
  EXPECT_EQ(form->WorkingCopy.FileName, red.toStdString());
  EXPECT_TRUE(form->MediaPlayer1->Enabled());
  EXPECT_TRUE(form->MediaPlayer1->IsOpen());
  EXPECT_EQ(ShowPanel()->caption(), QString());
  EXPECT_EQ(ShowPanel()->color(), QColor(Qt::black));
  // 320 x 240 at the top-left anchor of the panel.
  EXPECT_EQ(form->MediaPlayer1->DisplayRect(), QRect(1, 1, 80, 60));
  // The load opens the video once, not once for each page it fills.
  ASSERT_EQ(media->opened.size(), 1u);
  clock.Advance(10000000);
  // Lets queued work run after the clock has moved; a play that was only waiting for the event
  // loop would show in the three checks that follow.
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_EQ(form->MediaPlayer1->CurrentState(), platform::TMediaPlayer::State::Ready) << "never played";
  EXPECT_TRUE(media->taken.empty()) << "the loaded video was played";
  EXPECT_EQ(notifications, 0) << "the loaded video was played";
}

TEST_F(FilePageVideoTest, ALoadClosesThePlayingVideoOfTheDesignHeldBefore) {
  Open({"\"FileName\"=\"" + RegText(red) + "\""});
  // The stored video is opened from the event loop after the show. Loading before that would not
  // test the closing of an open one.
  ASSERT_TRUE(WaitUntil([&] { return form->MediaPlayer1->IsOpen(); }));
  // The default design has an empty video name, so the preview has to go back to its empty state:
  // player closed, caption and panel colour restored.
  Load(WriteFile(QStringLiteral("novideo.bri"), DesignText(DefaultDesignLines())));
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_FALSE(form->MediaPlayer1->Enabled());
  EXPECT_FALSE(form->MediaPlayer1->IsOpen());
  EXPECT_TRUE(form->MediaPlayer1->FileName().empty());
  EXPECT_EQ(ShowPanel()->caption(), QStringLiteral("No Video Selected....."));
  EXPECT_TRUE(ShowPanel()->isButtonFaceColor());
}

// Both ways of refusing a file are tried in turn on one dialog, and neither may disturb the video
// that is open.
TEST_F(FilePageVideoTest, AForeignFileAndADamagedOneLeaveThePlayingVideo) {
  Open({"\"FileName\"=\"" + RegText(red) + "\""});
  ASSERT_TRUE(WaitUntil([&] { return form->MediaPlayer1->IsOpen(); }));
  AnswerAlert();
  Load(WriteFile(QStringLiteral("foreign.bri"), WithHeader("QUORVEL BRISOLET SCREENSAVER FILE")));
  EXPECT_EQ(alertsShown, 1);
  // Names another video and lacks its last line. If the name were applied before the whole design
  // was read, the player would leave red.avi.
  std::vector<std::string> cut = VideoDesign(Path(QStringLiteral("other.avi")));
  cut.resize(17);
  Load(WriteFile(QStringLiteral("cut.bri"), DesignText(cut)));
  // Only the cut file gives an error; the foreign one before it gave the alert and no error.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(form->MediaPlayer1->Enabled());
  EXPECT_TRUE(form->MediaPlayer1->IsOpen());
  EXPECT_EQ(form->MediaPlayer1->FileName(), red.toStdString());
  EXPECT_EQ(form->WorkingCopy.FileName, red.toStdString());
  EXPECT_EQ(ShowPanel()->color(), QColor(Qt::black));
}

TEST_F(FilePageVideoTest, ADesignNamingAMissingVideoIsLoadedAndTheErrorNamesTheFile) {
  Open();
  const QString missing = Path(QStringLiteral("gone.avi"));
  std::vector<std::string> lines = VideoDesign(missing);
  // Index 2 is Vsize. Its new value in the edit shows that the pages were filled in spite of the
  // video's error.
  lines[2] = "120";
  Load(WriteFile(QStringLiteral("gone.bri"), DesignText(lines)));
  ASSERT_EQ(errors.size(), 1u);
  // Only the file's name is looked for; the wording around it is left open.
  EXPECT_TRUE(errors[0].text.contains(missing)) << errors[0].text.toStdString();
  EXPECT_FALSE(form->LoadingGuard);
  EXPECT_EQ(form->WorkingCopy.FileName, missing.toStdString());
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QStringLiteral("120"));
  EXPECT_TRUE(form->MediaPlayer1->Enabled()) << "the preview is left black and empty";
  EXPECT_FALSE(form->MediaPlayer1->IsOpen());
  EXPECT_EQ(Find<QLabel>("LabelVideoFile")->toolTip(), missing);
  // The design is stored with the missing video's name, so the choice is kept for when the file is
  // back.
  Press("BtnOk");
  EXPECT_TRUE(Stored("\"FileName\"=\"" + RegText(missing) + "\"")) << SettingsText();
}

}  // namespace
}  // namespace brisolet::testing
