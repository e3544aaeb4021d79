// The open and save dialogs: the filter conversion and the dialog object's own state, answered by a
// fake driver.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QWidget>
#include <climits>
#include <string>

#include "platform/controls/FileDialogs.h"
#include "tests/platform/FakeFileDialogDriver.h"

namespace brisolet::platform {
namespace {

// Checks the file dialogs without opening a real one. ConvertFilter is run over a table of filter
// strings, and then TOpenDialog and TSaveDialog are executed against a fake driver that records
// each request and replies from a queue. What the dialog passes on is read from the recorded
// requests, and what it keeps is read from its FileName. The answer has to be queued before
// Execute, because the fake replies within that call.
struct FilterCase {
  const char* name;
  const char16_t* filter;
  std::vector<const char16_t*> expected;
};

class FilterConversionTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterConversionTest, PairsBecomeQtEntries) {
  const FilterCase& c = GetParam();
  QStringList expected;
  for (const char16_t* e : c.expected) expected << QString::fromUtf16(e);
  EXPECT_EQ(ConvertFilter(QString::fromUtf16(c.filter)), expected);
}

// Each description is paired with the pattern after the next bar, and the pattern is appended in
// brackets. Semicolons become spaces, which is how Qt separates patterns. "Odd" has no pattern
// after it and yields no entry, and an empty filter yields an empty list, not a list with one
// empty entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterConversionTest,
    ::testing::Values(
        FilterCase{"OnePair", u"Avi Video *.avi|*.avi", {u"Avi Video *.avi (*.avi)"}},
        FilterCase{"TwoPairs",
                   u"Brisolet Scr File .bri|*.bri|All Files *.*|*.*",
                   {u"Brisolet Scr File .bri (*.bri)", u"All Files *.* (*.*)"}},
        FilterCase{
            "APatternWithoutAStarIsKept", u"Brisolet Scr File .bri|.bri", {u"Brisolet Scr File .bri (.bri)"}},
        FilterCase{"SemicolonsSeparatePatterns", u"Pictures|*.bmp;*.dib", {u"Pictures (*.bmp *.dib)"}},
        FilterCase{"ADescriptionWithoutPatternIsDropped",
                   u"Bmp Image *.bmp|*.bmp|Odd",
                   {u"Bmp Image *.bmp (*.bmp)"}},
        FilterCase{"Empty", u"", {}}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(FileDialogTest, ExecuteHandsTheDriverTheConvertedFilterAndKeepsTheChosenName) {
  // The driver is shared: the dialog holds it too, while the test goes on queuing answers and
  // reading requests through its own pointer.
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  QWidget owner;
  TOpenDialog dialog(&owner, driver);
  dialog.Filter = QStringLiteral("Avi Video *.avi|*.avi");
  driver->Answer(QStringLiteral("/videos/fish.avi"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, QStringLiteral("/videos/fish.avi"));
  ASSERT_EQ(driver->requests.size(), 1u);
  EXPECT_EQ(driver->requests[0].kind, TFileDialogRequest::Kind::Open);
  EXPECT_EQ(driver->requests[0].parent, &owner);
  EXPECT_EQ(driver->requests[0].nameFilters, QStringList{QStringLiteral("Avi Video *.avi (*.avi)")});
  // Nothing has been chosen yet, so the request carries no starting name.
  EXPECT_TRUE(driver->requests[0].fileName.isEmpty());
}

TEST(FileDialogTest, TheNextUseStartsWithTheLastChosenNameWhateverItsFilter) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  dialog.Filter = QStringLiteral("Avi Video *.avi|*.avi");
  driver->Answer(QStringLiteral("/videos/fish.avi"));
  dialog.Execute();
  dialog.Filter = QStringLiteral("Bmp Image *.bmp|*.bmp");
  driver->Cancel();
  // A cancel reaches the dialog as an empty name, which makes Execute return false.
  EXPECT_FALSE(dialog.Execute());
  ASSERT_EQ(driver->requests.size(), 2u);
  // The second request starts from the .avi name although the filter now asks for bitmaps: setting
  // Filter doesn't clear FileName.
  EXPECT_EQ(driver->requests[1].fileName, QStringLiteral("/videos/fish.avi"));
  EXPECT_EQ(dialog.FileName, QStringLiteral("/videos/fish.avi")) << "a cancel keeps the last name";
}

TEST(FileDialogTest, TheSaveDialogAsksForASave) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TSaveDialog dialog(nullptr, driver);
  dialog.Filter = QStringLiteral("Brisolet Scr File .bri|.bri");
  driver->Answer(QStringLiteral("/designs/mine"));
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(driver->requests[0].kind, TFileDialogRequest::Kind::Save);
  EXPECT_EQ(dialog.FileName, QStringLiteral("/designs/mine")) << "no extension is added";
}

// A name typed or pasted into the name field that is longer than the system takes names no file:
// refused with the name shortened, and the dialog keeps the name it had.
TEST(FileDialogTest, ANameLongerThanTheSystemTakesIsRefusedShortened) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  dialog.FileName = QStringLiteral("/home/ann/fish.avi");
  const QString longName = QStringLiteral("/tmp/") + QString(4 * 1024 * 1024, u'n') + QStringLiteral(".avi");
  driver->Answer(longName);
  // The name is plain ASCII, so its bytes and characters agree and the expected message can be cut
  // from this string.
  const std::string bytes = longName.toStdString();
  try {
    dialog.Execute();
    ADD_FAILURE() << "the name was taken";
  } catch (const TFileDialogError& e) {
    // The message keeps the first 126 and the last 127 bytes with three dots between them, 256 in
    // all inside the quotes, however long the name was.
    EXPECT_EQ(std::string(e.what()), "'" + bytes.substr(0, 126) + "..." + bytes.substr(bytes.size() - 127) +
                                         "' is not a valid file name");
  }
  EXPECT_EQ(dialog.FileName, QStringLiteral("/home/ann/fish.avi"));
  // The longest name that is still taken: a slash and PATH_MAX - 2 letters make PATH_MAX - 1
  // bytes, and PATH_MAX counts the closing null as well.
  const QString fits = QStringLiteral("/") + QString(PATH_MAX - 2, u'n');
  driver->Answer(fits);
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileNameBytes(), fits.toStdString());
}

TEST(FileDialogTest, AnUnansweredFakeFailsTheTestInsteadOfBlocking) {
  auto driver = std::make_shared<testing::FakeFileDialogDriver>();
  TOpenDialog dialog(nullptr, driver);
  // The macro catches the failure the fake reports and passes only if there is exactly one whose
  // text contains "no answer". Without it that failure would count against this test.
  EXPECT_NONFATAL_FAILURE(dialog.Execute(), "no answer");
}

}  // namespace
}  // namespace brisolet::platform
