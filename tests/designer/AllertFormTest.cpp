// The alert window as users see it: its frame, its picture and texts, and how its button ends the
// modal state.
#include <QApplication>
#include <QMoveEvent>
#include <QPushButton>
#include <QTimer>

#include "designer/AllertForm.h"
#include "platform/controls/Image.h"
#include "platform/controls/Label.h"
#include "tests/designer/DesignerFixture.h"

namespace brisolet::testing {
namespace {

class AllertFormTest : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    MakeApp();
    app->CreateForm(AllertForm);
  }
  template <class T>
  T* Control(const char* name) {
    T* control = AllertForm->findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
};

TEST_F(AllertFormTest, StandsAtItsPlaceWithItsCaptionPictureAndTexts) {
  AllertForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(AllertForm));
  EXPECT_EQ(AllertForm->windowTitle(), QStringLiteral("Allert"));
  // Qt's offscreen platform has a frame of its own, 2 pixels all round: the outer size stays
  // 229 x 142 once the form has fitted its client area to it, after its first paint.
  EXPECT_TRUE(WaitUntil([] { return AllertForm->frameGeometry() == QRect(207, 512, 229, 142); }, 2000))
      << AllertForm->frameGeometry().x() << "," << AllertForm->frameGeometry().y() << " "
      << AllertForm->frameGeometry().width() << "x" << AllertForm->frameGeometry().height();
  EXPECT_EQ(dynamic_cast<platform::TScrBase*>(static_cast<QWidget*>(AllertForm)), nullptr) << "a plain form";
  auto* image = Control<platform::TImage>("Image1");
  EXPECT_EQ(image->geometry(), QRect(16, 16, 50, 48));
  const QImage sign = QImage(QStringLiteral(":/forms/AllertSign.bmp")).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(sign.size(), QSize(50, 48));
  const QImage shot = AllertForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int differing = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 50; ++x) differing += shot.pixel(16 + x, 16 + y) != sign.pixel(x, y);
  EXPECT_EQ(differing, 0) << "the warning sign shows at (16, 16)";
  EXPECT_EQ(Control<platform::TLabel>("Label1")->text(), QStringLiteral("This is not a Brisolet"));
  EXPECT_EQ(Control<platform::TLabel>("Label1")->pos(), QPoint(96, 24));
  EXPECT_EQ(Control<platform::TLabel>("Label2")->text(), QStringLiteral("ScreenSaver File !!!"));
  EXPECT_EQ(Control<platform::TLabel>("Label2")->pos(), QPoint(96, 40));
  auto* button = Control<QPushButton>("Button1");
  EXPECT_EQ(button->text(), QStringLiteral("&Ok"));
  EXPECT_EQ(button->geometry(), QRect(72, 80, 75, 25));
}

// On X11 the window manager's frame is known only after the show, once it has reparented the window
// and moved the client area into the frame: the form then gives its client area what the frame
// leaves of 229 x 142, and keeps a size the user gives it later.
TEST_F(AllertFormTest, AFrameKnownOnlyAfterTheShowLeavesTheOuterSize) {
  QMargins frame;
  AllertForm->FrameMargins = [&] { return frame; };
  AllertForm->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(AllertForm));
  EXPECT_EQ(AllertForm->size(), QSize(229, 142)) << "no frame yet: the client area is the outer size";
  frame = QMargins(1, 20, 1, 5);
  QMoveEvent intoTheFrame(QPoint(208, 532), QPoint(207, 512));
  QApplication::sendEvent(AllertForm, &intoTheFrame);
  EXPECT_EQ(AllertForm->size(), QSize(227, 117));
  AllertForm->resize(300, 200);
  QMoveEvent again(QPoint(210, 540), QPoint(208, 532));
  QApplication::sendEvent(AllertForm, &again);
  EXPECT_EQ(AllertForm->size(), QSize(300, 200)) << "the user's size stays while the frame does";
}

TEST_F(AllertFormTest, ShownModallyItsButtonEndsItWithTheCancelResult) {
  bool modal = false;
  QTimer::singleShot(50, AllertForm, [&] {
    modal = QApplication::activeModalWidget() == AllertForm;
    QTest::mouseClick(Control<QPushButton>("Button1"), Qt::LeftButton);
  });
  EXPECT_EQ(AllertForm->ShowModal(), platform::mrCancel);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(AllertForm->isVisible());
  // Shown again later, it comes back the same.
  QTimer::singleShot(50, AllertForm, [&] { AllertForm->close(); });
  EXPECT_EQ(AllertForm->ShowModal(), platform::mrCancel);
}

TEST_F(AllertFormTest, GoesWithItsApplication) {
  ASSERT_NE(AllertForm, nullptr);
  app.reset();
  EXPECT_EQ(AllertForm, nullptr);
}

}  // namespace
}  // namespace brisolet::testing
