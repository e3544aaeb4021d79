// The Image page: choosing, sizing and centring a picture, the type buttons, and a stored picture
// filled in at construction.
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "platform/controls/Image.h"
#include "platform/controls/Panel.h"
#include "platform/controls/Picture.h"
#include "tests/designer/DesignerFixture.h"

namespace brisolet::testing {
namespace {

using platform::TImage;
using platform::TPanel;

class ImagePageTest : public DesignerTest {
 protected:
  // One flat colour makes a single pixel enough to tell picture from background, and BMP keeps the
  // colour exactly, so tests can compare with equality.
  QString Bitmap(const QString& name, QSize size, QColor colour = QColor(0, 0, 255)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = Path(name);
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }
  // The answer must be in place before the click, because the click is what asks for a file.
  void Choose(const QString& path) {
    files->Answer(path);
    QTest::mouseClick(Find<QPushButton>("BtnChooseImage"), Qt::LeftButton);
  }
  TImage* Image() { return Find<TImage>("Image"); }
  QScrollBar* WidthBar() { return Find<QScrollBar>("ScrImageWidth"); }
  QScrollBar* HeightBar() { return Find<QScrollBar>("ScrImageHeight"); }
  // Once a picture has loaded, each bar's maximum is three times the picture's own size: 100 x 50
  // gives 300 and 150.
  void ExpectBars(int w, int wMax, int h, int hMax) {
    EXPECT_EQ(WidthBar()->value(), w);
    EXPECT_EQ(WidthBar()->maximum(), wMax);
    EXPECT_EQ(HeightBar()->value(), h);
    EXPECT_EQ(HeightBar()->maximum(), hMax);
  }
  // Grabs the panel with its children painted in, so the point is in panel coordinates and shows
  // what the preview really covers, clipping included.
  QColor PanelPixel(QPoint p) { return Find<TPanel>("ImagePanel")->grab().toImage().pixelColor(p); }
};

TEST_F(ImagePageTest, AChosenBitmapShowsAtItsNaturalSizeCentred) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50)));
  // The message is evaluated only on failure, when errors has a first entry to read.
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(files->requests.back().nameFilters,
            (QStringList{QStringLiteral("Bmp Image *.bmp (*.bmp)"),
                         QStringLiteral("Pictures (*.bmp *.dib *.ico *.png *.jpg *.jpeg *.gif)"),
                         QStringLiteral("All files (*.*)")}))
      << "the bitmap first, then every kind of picture that loads, then any file";
  // Half the size off the centre: 160 - 50 = 110 and 108 - 25 = 83.
  EXPECT_EQ(Image()->geometry(), QRect(110, 83, 100, 50));
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 100);
  EXPECT_EQ(form->WorkingCopy.ImageHeight, 50);
  EXPECT_EQ(form->WorkingCopy.ImageFile, Path(QStringLiteral("wide.bmp")).toStdString());
  ExpectBars(100, 300, 50, 150);
  EXPECT_TRUE(WidthBar()->isEnabled());
  EXPECT_TRUE(HeightBar()->isEnabled());
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QString());
  EXPECT_TRUE(form->WorkingCopy.VideoImage) << "choosing a picture does not make an image saver";
  EXPECT_EQ(PanelPixel(QPoint(160, 108)), QColor(0, 0, 255));
  // Five pixels left of the picture's edge at 110, so the panel must show through here.
  EXPECT_NE(PanelPixel(QPoint(105, 108)), QColor(0, 0, 255));
}

TEST_F(ImagePageTest, TheWidthBarStretchesOneDimensionAndKeepsItCentred) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50)));
  WidthBar()->setValue(250);
  // Only x moves: 160 - 125 = 35, while the height of 50 keeps y at 83.
  EXPECT_EQ(Image()->geometry(), QRect(35, 83, 250, 50));
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 250);
  EXPECT_EQ(form->WorkingCopy.ImageHeight, 50);
  EXPECT_EQ(PanelPixel(QPoint(40, 100)), QColor(0, 0, 255)) << "stretched, not repeated or cut";
  HeightBar()->setValue(10);
  EXPECT_EQ(Image()->geometry(), QRect(35, 103, 250, 10));
}

TEST_F(ImagePageTest, ASmallerBitmapAfterAnEnlargedOneEndsAtItsOwnSize) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50)));
  WidthBar()->setValue(250);
  // The bar stands at 250 when the new maximum of 120 arrives. A scroll bar pulls its value into a
  // smaller range, so an intermediate 120 must not survive as the width; the end result has to be
  // 40.
  Choose(Bitmap(QStringLiteral("small.bmp"), QSize(40, 30), QColor(255, 0, 0)));
  ExpectBars(40, 120, 30, 90);
  EXPECT_EQ(Image()->geometry(), QRect(140, 93, 40, 30));
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 40);
  EXPECT_EQ(form->WorkingCopy.ImageHeight, 30);
  EXPECT_EQ(PanelPixel(QPoint(160, 108)), QColor(255, 0, 0));
}

TEST_F(ImagePageTest, ResetAfterResizingReturnsToTheNaturalSize) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50)));
  WidthBar()->setValue(250);
  HeightBar()->setValue(120);
  QTest::mouseClick(Find<QPushButton>("BtnSizeReset"), Qt::LeftButton);
  EXPECT_EQ(Image()->geometry(), QRect(110, 83, 100, 50));
  ExpectBars(100, 300, 50, 150);
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 100);
  EXPECT_EQ(form->WorkingCopy.ImageHeight, 50);
}

TEST_F(ImagePageTest, ResetBeforeAnyPictureTakesTheDisabledBarsPositions) {
  ShowForm();
  QTest::mouseClick(Find<QPushButton>("BtnSizeReset"), Qt::LeftButton);
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 100);
  EXPECT_EQ(form->WorkingCopy.ImageHeight, 100);
  // With no picture loaded, reset still gives the preview a size, 100 x 100 about the centre: 160
  // - 50 = 110 and 108 - 50 = 58.
  EXPECT_EQ(Image()->geometry(), QRect(110, 58, 100, 100));
  ExpectBars(100, 100, 100, 100);
  EXPECT_FALSE(WidthBar()->isEnabled());
}

TEST_F(ImagePageTest, ALargeBitmapGetsNegativeCoordinatesAndIsClipped) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("large.bmp"), QSize(640, 480)));
  // Centring is not clamped at the panel's edge: 160 - 320 = -160 and 108 - 240 = -132.
  EXPECT_EQ(Image()->pos(), QPoint(-160, -132));
  EXPECT_EQ(PanelPixel(QPoint(2, 2)), QColor(0, 0, 255));
}

TEST_F(ImagePageTest, CancellingTheDialogChangesNothing) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50)));
  files->Cancel();
  // Clicks directly, because Choose would supply a path in place of the cancelled answer.
  QTest::mouseClick(Find<QPushButton>("BtnChooseImage"), Qt::LeftButton);
  EXPECT_EQ(Image()->geometry(), QRect(110, 83, 100, 50));
  EXPECT_EQ(form->WorkingCopy.ImageFile, Path(QStringLiteral("wide.bmp")).toStdString());
}

TEST_F(ImagePageTest, APictureThatFailsKeepsTheNewNameAndTheOldPicture) {
  ShowForm();
  Choose(Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50)));
  const QString broken = Path(QStringLiteral("broken.bmp"));
  {
    // The inner scope closes the file, which flushes its bytes before the page tries to load it.
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("BM not really a bitmap");
  }
  Choose(broken);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, QStringLiteral("Bitmap image is not valid."));
  // After a failed load the name and the picture disagree: the design holds the new name, while
  // size, preview and bars still belong to wide.bmp.
  EXPECT_EQ(form->WorkingCopy.ImageFile, broken.toStdString());
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 100);
  EXPECT_EQ(Image()->geometry(), QRect(110, 83, 100, 50));
  ExpectBars(100, 300, 50, 150);
}

TEST_F(ImagePageTest, TheTypeButtonsSetVideoImage) {
  ShowForm();
  QRadioButton* image = Find<QRadioButton>("RbtImage");
  // Aims at the indicator. A radio button reacts only over its indicator and caption, and a click
  // at the centre of a wide button could miss both.
  QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(6, image->height() / 2));
  EXPECT_FALSE(form->WorkingCopy.VideoImage);
  EXPECT_FALSE(Find<QRadioButton>("RbtVideo")->isChecked());
  QRadioButton* video = Find<QRadioButton>("RbtVideo");
  QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(6, video->height() / 2));
  EXPECT_TRUE(form->WorkingCopy.VideoImage);
}

TEST_F(ImagePageTest, AStoredPictureShowsAtTheStoredSizeWithTheBarsAtItsOwn) {
  const QString path = Bitmap(QStringLiteral("wide.bmp"), QSize(100, 50));
  // Hexadecimal 12c is 300 and 96 is 150, three times the bitmap's own 100 x 50, so stored and
  // natural size cannot be confused.
  WriteDesign({"\"ImageFile\"=\"" + RegText(path) + "\"", "\"ImageWidth\"=dword:0000012c",
               "\"ImageHeight\"=dword:00000096"});
  ShowForm();
  EXPECT_EQ(Image()->geometry(), QRect(10, 33, 300, 150));
  ExpectBars(100, 300, 50, 150);
  EXPECT_TRUE(WidthBar()->isEnabled());
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 300) << "the guard kept the bars from writing back";
  EXPECT_EQ(form->WorkingCopy.ImageHeight, 150);
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QString());
  // Just inside the corner at (10, 33); at its natural size the picture would not reach this
  // point.
  EXPECT_EQ(PanelPixel(QPoint(12, 35)), QColor(0, 0, 255));
}

// A stored picture that no longer loads: the dialog opens all the same, with the preview empty, and
// says why once it is on the screen; the design keeps the name until the user chooses another.
struct LostPictureCase {
  // Becomes the end of the test's name, so it must hold only characters GoogleTest accepts there.
  const char* name;
  const char* file;
  QByteArray content;   // written into the file; null: no file at all
  const char* message;  // the error box's text after the file's path, or the whole text
  // True adds the path and a full stop to message; false compares message alone.
  bool namesFile;
};

class LostPictureTest : public ImagePageTest, public ::testing::WithParamInterface<LostPictureCase> {};

TEST_P(LostPictureTest, OpensTheDialogWithTheEmptyPreviewAndTellsOnce) {
  const LostPictureCase& c = GetParam();
  const QString path = Path(QString::fromLatin1(c.file));
  // Null and empty differ here: an empty but non-null array would still create a file.
  if (!c.content.isNull()) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.content);
  }
  // The stored VideoImage of 0 lets the check of RbtImage below show that filling went on after
  // the picture failed.
  WriteDesign({"\"ImageFile\"=\"" + RegText(path) + "\"", "\"ImageWidth\"=dword:0000012c",
               "\"ImageHeight\"=dword:00000096", "\"VideoImage\"=dword:00000000"});
  // Building and showing are separate steps so that the errors list can be checked between them.
  MakeForm();
  EXPECT_TRUE(errors.empty()) << "no box before the dialog is up";
  ShowForm();
  // The box may arrive only after events have run, hence the wait; it is an ASSERT because
  // errors[0] is read next.
  ASSERT_TRUE(WaitUntil([&] { return !errors.empty(); }, 2000));
  const QString expected =
      c.namesFile ? QString::fromLatin1(c.message) + path + u'.' : QString::fromLatin1(c.message);
  EXPECT_EQ(errors[0].text, expected);
  EXPECT_EQ(errors[0].caption, QStringLiteral("Brisolet Screen Saver Designer"));
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QStringLiteral("No Image Selected....."));
  EXPECT_FALSE(Image()->HasPicture());
  EXPECT_FALSE(WidthBar()->isEnabled());
  EXPECT_FALSE(HeightBar()->isEnabled());
  // The bars fall back to 0 of 100 although the design still holds a width of 300, so they must
  // not write back.
  ExpectBars(0, 100, 0, 100);
  EXPECT_EQ(form->WorkingCopy.ImageFile, path.toStdString());
  EXPECT_EQ(form->WorkingCopy.ImageWidth, 300);
  EXPECT_TRUE(Find<QRadioButton>("RbtImage")->isChecked()) << "the rest of the fill ran";
  // Shown again, the dialog does not tell again.
  form->hide();
  ShowForm();
  // Gives a delayed second box time to appear; without the pause the count could pass too early.
  QTest::qWait(100);
  EXPECT_EQ(errors.size(), 1u);
  // OK stores the design as it is held, the name included.
  QTest::mouseClick(Find<QPushButton>("BtnOk"), Qt::LeftButton);
  EXPECT_NE(SettingsText().find("\"ImageFile\"=\"" + RegText(path) + "\""), std::string::npos)
      << SettingsText();
}

// Three different ways to fail: no file, a known extension with bad content, and an extension no
// picture kind claims.
INSTANTIATE_TEST_SUITE_P(
    Cases, LostPictureTest,
    ::testing::Values(LostPictureCase{"Deleted", "gone.bmp", QByteArray(), "Cannot open file ", true},
                      LostPictureCase{"Damaged", "broken.bmp", QByteArray("BM not a bitmap at all"),
                                      "Bitmap image is not valid.", false},
                      LostPictureCase{"NoPictureKind", "notes.txt", QByteArray("text"),
                                      "Unknown picture file extension (.txt).", false}),
    [](const ::testing::TestParamInfo<LostPictureCase>& info) { return std::string(info.param.name); });

TEST_F(ImagePageTest, AfterALostPictureTheUsersChoiceTakesItsPlace) {
  WriteDesign({"\"ImageFile\"=\"" + RegText(Path(QStringLiteral("gone.bmp"))) + "\""});
  ShowForm();
  ASSERT_TRUE(WaitUntil([&] { return !errors.empty(); }, 2000));
  const QString chosen = Bitmap(QStringLiteral("new.bmp"), QSize(40, 30));
  Choose(chosen);
  // Still the one box from the lost picture, so the new choice loaded without an error.
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(form->WorkingCopy.ImageFile, chosen.toStdString());
  EXPECT_EQ(Image()->geometry(), QRect(140, 93, 40, 30));
  ExpectBars(40, 120, 30, 90);
  EXPECT_TRUE(WidthBar()->isEnabled());
  EXPECT_EQ(Find<TPanel>("ImagePanel")->caption(), QString());
}

}  // namespace
}  // namespace brisolet::testing
