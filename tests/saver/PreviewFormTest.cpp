// The preview window on real widgets, offscreen: its pictures, the banner cycle tick by tick (driven
// by calling the tick handlers), what the window shows, and hosting inside another window.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPixmap>
#include <QTabWidget>
#include <string>
#include <vector>

#include "saver/PreviewForm.h"
#include "tests/saver/SaverFixtures.h"

namespace brisolet::saver_test {
namespace {

using platform::TScrTimer;

// The window as a host's monitor picture holds it: a child of the host's window, at its size.
struct Hosted {
  explicit Hosted(SaverWorld& world, QSize size) : form(world.app.get()) {
    host.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    host.setGeometry(0, 0, size.width(), size.height());
    form.setParent(&host);
    form.setGeometry(0, 0, size.width(), size.height());
  }
  ~Hosted() { form.setParent(nullptr); }
  QWidget host;
  TPreviewForm form;
};

// One banner's run: ticks until its timer is switched off.
struct BannerRun {
  int ticks = 0;
  std::vector<int> lefts;
  std::vector<int> tops;
  bool hiddenAtEnd = false;
};

BannerRun RunBanner(TPreviewForm& form, TScrTimer* timer, void (TPreviewForm::*handler)(), TScrTimer* next) {
  BannerRun run;
  while (timer->Enabled() && run.ticks < 5000) {
    (form.*handler)();
    ++run.ticks;
    run.lefts.push_back(form.Panel1->x());
    run.tops.push_back(form.Panel1->y());
    // Exactly one of the three timers is on at any time.
    const int on = int(form.Timer1->Enabled()) + int(form.Timer2->Enabled()) + int(form.Timer3->Enabled());
    EXPECT_EQ(on, 1) << "after tick " << run.ticks;
  }
  run.hiddenAtEnd = form.Panel1->isHidden();
  EXPECT_TRUE(next->Enabled());
  return run;
}

class PreviewFormTest : public ::testing::Test {
 protected:
  SaverWorld world;
};

// A run that never shows the preview (the saver) does not pay for its pictures: they come with the
// first show.
TEST_F(PreviewFormTest, ConstructionStartsNothingAndTheFirstShowLoadsThePictures) {
  TPreviewForm form(world.app.get());
  EXPECT_EQ(form.Purpose, platform::smSPreview);
  for (platform::TImage* picture : {form.BgPreview, form.QuorvelLogo, form.Text1, form.ScrLogo})
    EXPECT_FALSE(picture->HasPicture()) << picture->objectName().toStdString();
  EXPECT_TRUE(form.Panel1->isHidden());
  for (TScrTimer* timer : {form.Timer1, form.Timer2, form.Timer3}) EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(form.step, 2);
  EXPECT_EQ(form.interval, 100);
  EXPECT_EQ(form.curLeft, 0);
  EXPECT_EQ(form.palette().color(QPalette::Window), TPreviewForm::kDesktopColour);

  form.FormShow();
  EXPECT_EQ(form.QuorvelLogo->size(), QSize(305, 99));
  EXPECT_EQ(form.Text1->size(), QSize(400, 50));
  EXPECT_EQ(form.ScrLogo->size(), QSize(500, 50));
  EXPECT_EQ(form.BgPreview->picture().size(), QSize(200, 150));
  for (platform::TImage* picture : {form.BgPreview, form.QuorvelLogo, form.Text1, form.ScrLogo}) {
    EXPECT_TRUE(picture->HasPicture()) << picture->objectName().toStdString();
    EXPECT_TRUE(picture->isHidden()) << picture->objectName().toStdString();
  }
}

TEST_F(PreviewFormTest, ShowReadsTheHostSizeAndStartsTheFirstBanner) {
  Hosted hosted(world, QSize(200, 150));
  TPreviewForm& form = hosted.form;
  hosted.host.show();
  EXPECT_EQ(form.CW, 200);
  EXPECT_EQ(form.CH, 150);
  EXPECT_EQ(form.curLeft, 200);
  EXPECT_EQ(form.BgPreview->size(), QSize(200, 150));
  EXPECT_TRUE(form.BgPreview->isHidden());
  for (TScrTimer* timer : {form.Timer1, form.Timer2, form.Timer3}) EXPECT_EQ(timer->Interval(), 100);
  EXPECT_TRUE(form.Timer1->Running());
  EXPECT_FALSE(form.Timer2->Enabled());
  EXPECT_FALSE(form.Timer3->Enabled());
}

// Hosted in a page of the designer's tabs, the window is sent a show event each time its page is
// shown again; the banner cycle goes on where it was, with one timer on, and does not start over.
TEST_F(PreviewFormTest, ItsPageShownAgainLeavesTheRunningBannerAlone) {
  QTabWidget tabs;
  auto* page = new QWidget;
  tabs.addTab(page, QStringLiteral("Information"));
  tabs.addTab(new QWidget, QStringLiteral("General"));
  tabs.setGeometry(0, 0, 300, 250);
  TPreviewForm form(world.app.get());
  form.setParent(page);
  form.setGeometry(0, 0, 200, 150);
  tabs.show();
  for (TScrTimer* timer : {form.Timer1, form.Timer2, form.Timer3}) timer->SetInterval(1000000);
  RunBanner(form, form.Timer1, &TPreviewForm::Timer1Timer, form.Timer2);
  for (int i = 0; i < 10; ++i) form.Timer2Timer();
  tabs.setCurrentIndex(1);
  QCoreApplication::processEvents();
  tabs.setCurrentIndex(0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.Timer2->Enabled()) << "the second banner goes on";
  EXPECT_FALSE(form.Timer1->Enabled()) << "the first banner did not start again";
  EXPECT_FALSE(form.Timer3->Enabled());
  form.setParent(nullptr);
}

// 200 x 150: 253, 301 and 351 ticks at tops 26, 50 and 50; one cycle is 905 ticks.
TEST_F(PreviewFormTest, BannerCycleOfTheSmallMonitor) {
  Hosted hosted(world, QSize(200, 150));
  TPreviewForm& form = hosted.form;
  hosted.host.show();
  // The test drives the ticks; the event loop never runs here.
  form.Timer1->SetInterval(1000000);
  form.Timer2->SetInterval(1000000);
  form.Timer3->SetInterval(1000000);

  struct Expected {
    const char* name;
    TScrTimer* timer;
    void (TPreviewForm::*handler)();
    TScrTimer* next;
    int ticks;
    int top;
    int width;
  };
  const std::vector<Expected> banners{
      {"QuorvelLogo", form.Timer1, &TPreviewForm::Timer1Timer, form.Timer2, 253, 26, 305},
      {"Text1", form.Timer2, &TPreviewForm::Timer2Timer, form.Timer3, 301, 50, 400},
      {"ScrLogo", form.Timer3, &TPreviewForm::Timer3Timer, form.Timer1, 351, 50, 500},
  };
  int total = 0;
  for (const Expected& b : banners) {
    SCOPED_TRACE(b.name);
    const BannerRun run = RunBanner(form, b.timer, b.handler, b.next);
    EXPECT_EQ(run.ticks, b.ticks);
    total += run.ticks;
    ASSERT_FALSE(run.lefts.empty());
    EXPECT_EQ(run.lefts.front(), 200) << "the first placement is just outside the right edge";
    for (std::size_t k = 0; k < run.lefts.size(); ++k) {
      EXPECT_EQ(run.lefts[k], 200 - 2 * static_cast<int>(k)) << "tick " << k + 1;
      EXPECT_EQ(run.tops[k], b.top) << "tick " << k + 1;
    }
    EXPECT_LT(run.lefts.back() - 2, -b.width);
    EXPECT_GE(run.lefts.back(), -b.width);
    EXPECT_TRUE(run.hiddenAtEnd);
    EXPECT_EQ(form.curLeft, 200);
    EXPECT_EQ(form.Panel1->size(), QSize(b.width, b.top == 26 ? 99 : 50));
  }
  EXPECT_EQ(total, 905);
  EXPECT_EQ(banners[0].ticks, 253);
  // Once shown, every picture stays a child of the carrier.
  for (platform::TImage* p : {form.QuorvelLogo, form.Text1, form.ScrLogo})
    EXPECT_EQ(p->parentWidget(), form.Panel1);
}

// 151 wide: the first banner takes 229 ticks; its last placement is at -305, since -305 is not
// less than -305 but the following -307 is.
TEST_F(PreviewFormTest, OddWidthWrapsOnlyStrictlyBeyondTheBannerWidth) {
  Hosted hosted(world, QSize(151, 120));
  TPreviewForm& form = hosted.form;
  hosted.host.show();
  form.Timer1->SetInterval(1000000);
  const BannerRun run = RunBanner(form, form.Timer1, &TPreviewForm::Timer1Timer, form.Timer2);
  EXPECT_EQ(run.ticks, 229);
  ASSERT_GE(run.lefts.size(), 2U);
  EXPECT_EQ(run.lefts.back(), -305);
  EXPECT_EQ(run.lefts[run.lefts.size() - 2], -303);
  EXPECT_EQ(run.tops.front(), 60 - 49);
}

// What the window shows: the banner over the desktop colour, never the background picture.
TEST_F(PreviewFormTest, BannerShowsOverTheDesktopColour) {
  Hosted hosted(world, QSize(200, 150));
  TPreviewForm& form = hosted.form;
  hosted.host.show();
  // The test drives the ticks.
  form.Timer1->SetEnabled(false);
  SaverWorld::Settle();
  const QImage empty = Screen(hosted.host);
  EXPECT_EQ(empty.pixelColor(100, 75), TPreviewForm::kDesktopColour);
  // 101 ticks: the banner stands at left 0.
  for (int k = 0; k < 101; ++k) form.Timer1Timer();
  SaverWorld::Settle();
  ASSERT_EQ(form.Panel1->pos(), QPoint(0, 26));
  const QImage screen = Screen(hosted.host);
  const QImage logo =
      QPixmap(QStringLiteral(":/forms/QuorvelLogo.bmp")).toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(logo.isNull());
  int same = 0;
  int checked = 0;
  for (int y = 0; y < 99; y += 7) {
    for (int x = 0; x < 200; x += 7) {
      ++checked;
      if (screen.pixel(x, 26 + y) == logo.pixel(x, y)) ++same;
    }
  }
  EXPECT_EQ(same, checked) << "the banner's pixels";
  // Above and below the banner: the window's colour, nowhere the background picture.
  for (int y : {0, 25, 125, 149})
    for (int x : {0, 99, 199})
      EXPECT_EQ(screen.pixelColor(x, y), TPreviewForm::kDesktopColour) << x << "," << y;
  EXPECT_TRUE(form.BgPreview->isHidden());
}

TEST_F(PreviewFormTest, RealTimersMoveTheBanner) {
  Hosted hosted(world, QSize(200, 150));
  TPreviewForm& form = hosted.form;
  hosted.host.show();
  SaverWorld::Settle(450);
  // The first tick comes at once, then one every 100 ms: about five by now.
  EXPECT_GE(200 - form.curLeft, 2 * 3);
  EXPECT_LE(200 - form.curLeft, 2 * 8);
  EXPECT_TRUE(form.Panel1->isVisible());
}

}  // namespace
}  // namespace brisolet::saver_test
