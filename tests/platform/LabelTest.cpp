// Labels as the forms use them: a path clipped to its column with the file name kept readable.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>

#include "platform/controls/Label.h"

namespace brisolet::platform {
namespace {

// These tests check how a path is shortened to a pixel width, first through the free function and
// then through the label that uses it. The expected cut is worked out from the same font metrics
// that the function is given, not from fixed strings, so the main test can demand the longest
// start that fits. Separate tests cover a file name that is itself too wide and a name with no
// folder. The ellipsis is a single UTF-16 unit, and the arithmetic on lengths relies on that.
const QChar kEllipsis(0x2026);

QFont FormFont() {
  QFont font(QStringLiteral("Liberation Sans Narrow"));
  font.setPointSize(8);
  return font;
}

// What a path must look like once it has been made to fit: no wider than the column, a start of
// the path, the ellipsis, and the separator with the file name whole.
struct PathCase {
  const char* name;
  const char* path;
  int width;
};

class ElidePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ElidePathTest, KeepsTheFileNameAndAsMuchOfTheStartAsFits) {
  const QFontMetrics metrics(FormFont());
  const QString path = QString::fromUtf8(GetParam().path);
  const int width = GetParam().width;
  const QString shown = ElidePath(path, metrics, width);
  EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
  if (metrics.horizontalAdvance(path) <= width) {
    EXPECT_EQ(shown, path);
    return;
  }
  // Either separator may be the last one; the kind that is absent gives -1 and loses.
  // "/home/ann/sun.bmp" is cut at 9, so the tail is "/sun.bmp", with its separator.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const QString tail = path.mid(cut);
  ASSERT_TRUE(shown.endsWith(kEllipsis + tail)) << shown.toStdString();
  // Takes off the tail and the one unit of the ellipsis, leaving what was kept of the path's
  // start.
  const QString start = shown.left(shown.size() - tail.size() - 1);
  EXPECT_TRUE(path.startsWith(start));
  EXPECT_TRUE(start.isEmpty() || !start.back().isHighSurrogate()) << "no character is cut in half";
  // One more character of the start would not have fitted.
  const qsizetype next = start.size() + (path.at(start.size()).isHighSurrogate() ? 2 : 1);
  // Guards against cutting too early: a result that merely fits would pass the checks above even
  // if it dropped more of the folders than it had to.
  EXPECT_GT(metrics.horizontalAdvance(path.left(next) + kEllipsis + tail), width);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ElidePathTest,
    ::testing::Values(PathCase{"Fits", "/home/ann/sun.bmp", 192},
                      PathCase{"LongFolders", "/home/ann/Pictures/holidays/2026/by the sea/sun set.bmp", 136},
                      PathCase{"WindowsFolders", "C:\\Documents and Settings\\ann\\My Pictures\\sun set.bmp",
                               136},
                      PathCase{"ANameOfTwoUnits",
                               "/home/ann/\xF0\x9F\x8C\x85\xF0\x9F\x8C\x85\xF0\x9F\x8C\x85"
                               "\xF0\x9F\x8C\x85\xF0\x9F\x8C\x85 pictures/sun.bmp",
                               70}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The folders go first, then the end of the name, so the text has an ellipsis at both ends: one
// before the separator and one after the part of the name that fits.
TEST(ElidePath, ANameTooLongForTheColumnShowsItsStart) {
  const QFontMetrics metrics(FormFont());
  const QString path =
      QStringLiteral("/home/ann/a picture of the sun setting over the sea at the end of a long day.bmp");
  const QString shown = ElidePath(path, metrics, 136);
  EXPECT_LE(metrics.horizontalAdvance(shown), 136);
  EXPECT_TRUE(shown.startsWith(kEllipsis + QStringLiteral("/a picture"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(kEllipsis));
}

// With no separator there is no tail to protect, so the cut falls in the middle and both the first
// letters and the extension remain.
TEST(ElidePath, ANameWithoutAFolderLosesItsMiddle) {
  const QFontMetrics metrics(FormFont());
  const QString path =
      QStringLiteral("a picture of the sun setting over the sea at the end of a long day.bmp");
  const QString shown = ElidePath(path, metrics, 136);
  EXPECT_LE(metrics.horizontalAdvance(shown), 136);
  EXPECT_TRUE(shown.startsWith(QStringLiteral("a pic"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral(".bmp")));
  EXPECT_TRUE(shown.contains(kEllipsis));
}

TEST(TLabelPath, ThePathIsTheTooltipUntilPlainTextReplacesIt) {
  TLabel label;
  // Set before the path, so that the label's cut and the expected one below are measured with the
  // same font.
  label.setFont(FormFont());
  const QString path = QStringLiteral("/home/ann/Pictures/holidays/2026/by the sea/sun set.bmp");
  label.SetPathText(path, 136);
  EXPECT_EQ(label.toolTip(), path);
  EXPECT_EQ(label.Path(), path);
  EXPECT_EQ(label.text(), ElidePath(path, label.fontMetrics(), 136));
  EXPECT_LE(label.width(), 136) << "the label takes the size of what it shows";
  // Plain text must clear the stored path and the tooltip too, or the label would go on offering a
  // path that it no longer shows.
  label.setText(QStringLiteral("-Pos-"));
  EXPECT_EQ(label.toolTip(), QString());
  EXPECT_EQ(label.Path(), QString());
}

}  // namespace
}  // namespace brisolet::platform
