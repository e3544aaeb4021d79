// TPanel's looks and TLabel's auto-size, read from grabbed pixels and geometry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "platform/controls/Panel.h"

namespace brisolet::platform {
namespace {

// Counts the pixels whose grey value is below 80. QRect's right() and bottom() are inclusive,
// hence the <=: QRect(40, 70, 134, 20) covers x 40 to 173 and y 70 to 89. The area must lie inside
// the image.
int DarkPixels(const QImage& image, const QRect& area) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 80) ++n;
  return n;
}

TEST(PanelTest, ButtonFaceWithACentredCaptionOrBlackWithout) {
  TPanel panel;
  panel.resize(214, 160);
  panel.setCaption(QStringLiteral("No Video Selected ....."));
  QImage look = panel.grab().toImage();
  const QColor face = QApplication::palette().color(QPalette::Button);
  EXPECT_EQ(look.pixelColor(20, 20), face);
  // The box is centred on the panel's own middle, (107, 80) for 214 x 160; the one checked next
  // ends at y 49, so a caption drawn near the top would be caught.
  EXPECT_GT(DarkPixels(look, QRect(40, 70, 134, 20)), 20) << "the caption is drawn in the middle";
  EXPECT_EQ(DarkPixels(look, QRect(10, 10, 190, 40)), 0);

  // The caption goes first, since the colour is then sampled at the very centre, where its letters
  // could lie.
  panel.setCaption(QString());
  panel.setColor(Qt::black);
  look = panel.grab().toImage();
  EXPECT_EQ(look.pixelColor(107, 80), QColor(Qt::black));
  panel.setButtonFaceColor();
  EXPECT_TRUE(panel.isButtonFaceColor());
  EXPECT_EQ(panel.grab().toImage().pixelColor(107, 80), face);
}

TEST(LabelTest, AnAutoSizeLabelTakesTheSizeOfEachNewText) {
  TLabel label;
  label.move(168, 24);
  label.setText(QStringLiteral("-Width-"));
  const int narrow = label.width();
  label.setText(QStringLiteral("/home/ann/videos/a very long file name.avi"));
  EXPECT_GT(label.width(), narrow);
  EXPECT_EQ(label.pos(), QPoint(168, 24));
  EXPECT_EQ(label.size(), label.sizeHint());
}

TEST(LabelTest, AWordWrappedLabelKeepsItsBox) {
  TLabel label;
  label.setWordWrap(true);
  label.setGeometry(21, 8, 282, 43);
  // The text is set last, so a resize caused by it would show in the size check.
  label.setText(QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w x y z"));
  EXPECT_EQ(label.size(), QSize(282, 43));
}

TEST(ImageTest, AutoSizeTakesThePicturesSizeAndStretchFillsTheControl) {
  QImage source(100, 50, QImage::Format_RGB32);
  source.fill(Qt::red);
  TImage image;
  image.resize(105, 105);
  image.setAutoSize(true);
  EXPECT_EQ(image.size(), QSize(105, 105)) << "nothing happens without a picture";
  image.setPicture(QPixmap::fromImage(source));
  EXPECT_EQ(image.size(), QSize(100, 50));
  image.setAutoSize(false);
  image.setStretch(true);
  image.resize(300, 150);
  const QImage shown = image.grab().toImage();
  // The last pixel of the 300 x 150 control: the 100 x 50 picture gets there only when scaled by
  // three both ways.
  EXPECT_EQ(shown.pixelColor(299, 149), QColor(Qt::red));
  image.setStretch(false);
  EXPECT_NE(image.grab().toImage().pixelColor(299, 149), QColor(Qt::red));
}

}  // namespace
}  // namespace brisolet::platform
