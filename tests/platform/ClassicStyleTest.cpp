// The forms' face brought beside the program: the font files of a folder added to the application.
#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QTemporaryDir>

#include "platform/controls/ClassicStyle.h"

namespace brisolet::platform {
namespace {

const QString kLiberation = QStringLiteral("/usr/share/fonts/truetype/liberation/");

TEST(ClassicStyleFonts, AddsEveryTrueTypeFileOfTheFolderAndNothingElse) {
  if (!QFile::exists(kLiberation + QStringLiteral("LiberationSansNarrow-Regular.ttf")))
    GTEST_SKIP() << "no Liberation Sans Narrow to add (package fonts-liberation)";
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const char* face : {"Regular", "Bold"}) {
    const QString name = QStringLiteral("LiberationSansNarrow-%1.ttf").arg(QLatin1String(face));
    ASSERT_TRUE(QFile::copy(kLiberation + name, folder.filePath(name)));
  }
  // A file named as a font that holds none, and a file of another kind: neither is added.
  QFile junk(folder.filePath(QStringLiteral("Broken.ttf")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a font at all");
  junk.close();
  ASSERT_TRUE(QFile::copy(kLiberation + QStringLiteral("LiberationSansNarrow-Italic.ttf"),
                          folder.filePath(QStringLiteral("LiberationSansNarrow-Italic.otf.txt"))));

  EXPECT_EQ(AddFontsFrom(folder.path()), 2);
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Liberation Sans Narrow")));
  EXPECT_TRUE(QFontDatabase::isScalable(QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Bold")));
}

TEST(ClassicStyleFonts, AFolderThatIsNotThereAddsNothing) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_EQ(AddFontsFrom(folder.filePath(QStringLiteral("fonts"))), 0);
  EXPECT_EQ(AddFontsFrom(folder.path()), 0);
}

}  // namespace
}  // namespace brisolet::platform
