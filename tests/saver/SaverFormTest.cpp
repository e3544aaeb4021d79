// The saver window on real widgets, offscreen: what it reads, how it sets itself up when shown, what
// each image tick puts on the screen (read back pixel by pixel from the window's picture), the
// video panel, and every failure. Ticks are driven by calling the handlers; the real timers are
// only checked for whether they run.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPaintEvent>
#include <QRegion>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/VideoView.h"
#include "saver/SaverForm.h"
#include "tests/saver/SaverFixtures.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::saver_test {
namespace {

using platform::smSaver;

// Records the region of every paint of a widget.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
  std::vector<QRegion> regions;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
    return false;
  }
};

// Shows the form as the framework does in saver mode: borderless, at (0, 0), screen-sized.
void Present(TSaverForm& form, int w, int h) {
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setGeometry(0, 0, w, h);
  form.show();
}

// One image tick, and the paint that takes it to the screen.
void Tick(TSaverForm& form) {
  form.ImageTimerTimer();
  SaverWorld::Settle();
}

// The same, logging only the paints that come after the handler (the first tick's snapshot is a
// grab of the window, which paints it into the snapshot, not onto the screen).
void Tick(TSaverForm& form, PaintLog& log) {
  form.ImageTimerTimer();
  log.regions.clear();
  SaverWorld::Settle();
}

std::string Text(const QRect& r) {
  return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ") " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

// The screen shows the quadrant picture of srcW x srcH stretched into `at` and nothing else.
void ExpectOnlyPicture(const QImage& screen, const QRect& at, int srcW, int srcH) {
  SCOPED_TRACE("picture at " + Text(at));
  const QRect visible = at & screen.rect();
  EXPECT_EQ(NonBlack(screen, screen.rect()), visible.width() * visible.height())
      << "something outside the picture";
  EXPECT_EQ(NonBlack(screen, visible), visible.width() * visible.height()) << "the picture is not whole";
  // Samples on both sides of the quadrant borders tell the stretch from the own size.
  const std::vector<int> xs{0, at.width() / 2 - 1, at.width() / 2, at.width() - 1};
  const std::vector<int> ys{0, at.height() / 2 - 1, at.height() / 2, at.height() - 1};
  for (int px : xs) {
    for (int py : ys) {
      const QPoint p = at.topLeft() + QPoint(px, py);
      if (!screen.rect().contains(p)) continue;
      const QColor expected = QuadrantColour(px * srcW / at.width(), py * srcH / at.height(), srcW, srcH);
      EXPECT_EQ(screen.pixelColor(p).name().toStdString(), expected.name().toStdString())
          << "at picture pixel (" << px << ", " << py << ")";
    }
  }
}

class SaverFormTest : public ::testing::Test {
 protected:
  QString Bitmap(int w, int h) {
    return MakeQuadrantBitmap(world.dir.path(), QStringLiteral("q%1x%2.bmp").arg(w).arg(h), w, h);
  }
  // A file for a fake back end to "play": the player only checks that it is there and readable.
  QString FakeVideoFile() {
    const QString path = QDir(world.dir.path()).filePath(QStringLiteral("fake.avi"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("frames come from the fake back end") <= 0) return {};
    return path;
  }
  QString Video(QSize size = QSize(64, 48)) {
    return MakeVideo(world.dir.path(), QStringLiteral("clip.avi"), QStringLiteral("mjpeg"), size, 8,
                     {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::red, Qt::green, Qt::blue, Qt::yellow});
  }
  // Shows the form and stops its image timer before it has ticked, so that the test drives the ticks.
  void ShowAndTakeOverImageTimer(TSaverForm& form, int w, int h) {
    Present(form, w, h);
    ASSERT_TRUE(form.ImageTimer->Running()) << "the image timer should run after the show";
    form.ImageTimer->SetEnabled(false);
    SaverWorld::Settle();
    ASSERT_TRUE(form.FirstImageTick) << "the timer ticked before the test took it over";
  }

  SaverWorld world;
};

// ---- Construction ----

TEST_F(SaverFormTest, ConstructionReadsTheCopyAndStartsNothing) {
  design::SaverSettings design = ImageDesign(QStringLiteral("/pictures/a.bmp"), 30, 40, 4);
  design.FileName = "/videos/fish.avi";
  design.EffectSpeed = 250;
  design.Hsize = 123;
  world.Store(design);
  TSaverForm form(world.app.get());
  EXPECT_EQ(form.Purpose, smSaver);
  EXPECT_EQ(form.SaverData.ImageFile, "/pictures/a.bmp");
  EXPECT_EQ(form.SaverData.Hsize, 123);
  EXPECT_EQ(form.SaverData.Pos, 4);
  EXPECT_EQ(form.MediaPlayer1->FileName(), "/videos/fish.avi");
  EXPECT_FALSE(form.MediaPlayer1->Enabled());
  EXPECT_FALSE(form.MediaPlayer1->IsOpen());
  EXPECT_EQ(form.VideoTimer->Interval(), 250);
  EXPECT_EQ(form.ImageTimer->Interval(), 250);
  EXPECT_FALSE(form.VideoTimer->Enabled());
  EXPECT_FALSE(form.ImageTimer->Enabled());
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.SaverMovePanel->isHidden());
  EXPECT_EQ(form.SaverMovePanel->color(), QColor(Qt::black));
  EXPECT_EQ(form.SaverMovePanel->size(), QSize(89, 81));
  EXPECT_TRUE(form.ShowBox->isHidden());
  EXPECT_TRUE(form.ImageS->isHidden());
  EXPECT_EQ(form.ImageS->parentWidget(), form.SaverMovePanel);
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

// Before the first OK the saver shows what that OK would store: a video saver with no video.
TEST_F(SaverFormTest, NoKeyTakesTheDesignersOpeningState) {
  TSaverForm form(world.app.get());
  EXPECT_EQ(form.SaverData, design::SaverCopyOf(design::SaverSettings{}));
  EXPECT_TRUE(form.SaverData.VideoImage);
  EXPECT_EQ(form.MediaPlayer1->FileName(), "");
  EXPECT_EQ(form.VideoTimer->Interval(), 100);
  EXPECT_EQ(form.ImageTimer->Interval(), 100);
}

// ---- Image mode at the anchors ----

struct AnchorCase {
  const char* name;
  int pos;
  QPoint at;
};

class SaverAnchorTest : public SaverFormTest, public ::testing::WithParamInterface<AnchorCase> {};

// 800 x 600, a 100 x 80 bitmap shown at 200 x 160, no effect.
TEST_P(SaverAnchorTest, PictureIsDrawnStretchedAtItsAnchorOnEveryTick) {
  world.Store(ImageDesign(Bitmap(100, 80), 200, 160, GetParam().pos));
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 600);
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 800, 600)), 0) << "nothing is drawn before the first tick";
  PaintLog log(form.ShowBox);
  const QRect at(GetParam().at, QSize(200, 160));
  const QRect r = at.adjusted(-10, -10, 10, 10);
  for (int tick = 1; tick <= 3; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    Tick(form, log);
    EXPECT_EQ(form.EraseRect(), r);
    ASSERT_EQ(log.regions.size(), 1U);
    EXPECT_EQ(log.regions[0], QRegion(r & QRect(0, 0, 800, 600))) << "only R reaches the screen";
    ExpectOnlyPicture(Screen(form), at, 100, 80);
  }
  // A grab of the window shows the same.
  ExpectOnlyPicture(form.grab().toImage().convertToFormat(QImage::Format_RGB32), at, 100, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Anchors, SaverAnchorTest,
    ::testing::Values(AnchorCase{"TopLeft", 1, {1, 1}}, AnchorCase{"BotLeft", 2, {1, 440}},
                      AnchorCase{"Center", 3, {300, 220}}, AnchorCase{"TopRight", 4, {600, 1}},
                      AnchorCase{"BotRight", 5, {600, 440}}, AnchorCase{"NoAnchorZero", 0, {0, 0}},
                      AnchorCase{"NoAnchorSix", 6, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverFormTest, FirstTickSnapshotsTheBlackWindowAndRestoresRFromIt) {
  world.Store(ImageDesign(Bitmap(100, 80), 200, 160, 1));
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 600);
  EXPECT_TRUE(form.BackGround.isNull());
  PaintLog log(form.ShowBox);
  form.ImageTimerTimer();
  EXPECT_FALSE(form.FirstImageTick);
  EXPECT_EQ(form.ShowBox->geometry(), QRect(0, 0, 800, 600));
  // Qt's offscreen platform has no X window to put onto: the ticks go through the paint, which is
  // all that these tests can see. The direct way is tested on an X server, by the end-to-end cases
  // of the floating picture and tests/saver/DirectPutOnX.cpp.
  EXPECT_EQ(form.Canvas.Screen().Direct(), nullptr);
  ASSERT_EQ(form.BackGround.size(), QSize(800, 600));
  EXPECT_EQ(NonBlack(form.BackGround, form.BackGround.rect()), 0);
  // R runs from (-9, -9) to (211, 171), right and bottom exclusive.
  EXPECT_EQ(form.EraseRect(), QRect(QPoint(-9, -9), QPoint(210, 170)));
  log.regions.clear();
  SaverWorld::Settle();
  ASSERT_EQ(log.regions.size(), 1U);
  EXPECT_EQ(log.regions[0], QRegion(QRect(QPoint(0, 0), QPoint(210, 170))));
  EXPECT_EQ(form.StretchedPicture().size(), QSize(200, 160)) << "the picture is stretched once, at show time";
}

TEST_F(SaverFormTest, WithoutATickNothingIsDrawnAndARepaintByTheSystemIsBlackUntilTheNextTick) {
  world.Store(ImageDesign(Bitmap(100, 80), 200, 160, 3));
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 600);
  Tick(form);
  Tick(form);
  const QRect at(300, 220, 200, 160);
  ExpectOnlyPicture(Screen(form), at, 100, 80);
  // The system repaints the window (a dialog covered it): the empty window shows there.
  form.ShowBox->repaint();
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 800, 600)), 0);
  Tick(form);
  ExpectOnlyPicture(Screen(form), at, 100, 80);
}

// ---- Image mode with motion ----

// 1024 x 768, a 160 x 120 bitmap shown at 320 x 240 from the centre, floating by 5 and 3.
TEST_F(SaverFormTest, FloatingPictureMovesTickByTickAndOnlyItsRectangleIsRepainted) {
  design::SaverSettings design = ImageDesign(Bitmap(160, 120), 320, 240, 3);
  design.Effect = 1;
  design.HstepF = 5;
  design.VstepF = 3;
  world.Store(design);
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 1024, 768);
  EXPECT_EQ(form.Object, (motion::Position{352, 264}));
  PaintLog log(form.ShowBox);
  for (int tick = 1; tick <= 72; ++tick) {
    SCOPED_TRACE("tick " + std::to_string(tick));
    Tick(form, log);
    const QRect at(form.Object.x, form.Object.y, 320, 240);
    ASSERT_EQ(log.regions.size(), 1U);
    EXPECT_EQ(log.regions[0], QRegion(at.adjusted(-10, -10, 10, 10) & QRect(0, 0, 1024, 768)));
    if (tick == 1) {
      EXPECT_EQ(form.Object, (motion::Position{357, 267}));
    } else if (tick == 71) {
      EXPECT_EQ(form.Object, (motion::Position{707, 477}));
    } else if (tick == 72) {
      EXPECT_EQ(form.Object, (motion::Position{702, 480}));
    }
    if (tick == 1 || tick == 71 || tick == 72) ExpectOnlyPicture(Screen(form), at, 160, 120);
  }
}

// 1024 x 768, radius settings 50 and 50 (200 on this screen), a 320 x 240 object.
TEST_F(SaverFormTest, CirclingPictureFollowsTheScreenOrbit) {
  design::SaverSettings design = ImageDesign(Bitmap(160, 120), 320, 240, 3);
  design.Effect = 3;
  design.DiaMeter = 50;
  design.DiaMeter1 = 50;
  world.Store(design);
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 1024, 768);
  const std::vector<std::pair<int, motion::Position>> expected{
      {1, {552, 264}},   {2, {551, 267}},   {3, {551, 267}},   {180, {351, 463}},
      {360, {152, 263}}, {720, {551, 264}}, {721, {552, 264}}, {722, {552, 264}}};
  std::size_t next = 0;
  for (int tick = 1; tick <= 722; ++tick) {
    Tick(form);
    if (next < expected.size() && expected[next].first == tick) {
      SCOPED_TRACE("tick " + std::to_string(tick));
      EXPECT_EQ(form.Object, expected[next].second);
      ExpectOnlyPicture(Screen(form), QRect(form.Object.x, form.Object.y, 320, 240), 160, 120);
      ++next;
    }
  }
}

// 1024 x 768, radius settings 50 and 30, two turns: the spiral completes on tick 1442.
TEST_F(SaverFormTest, SpiralPictureVanishesOnTheFinishedTickAndReturnsOnTheOuterOrbit) {
  design::SaverSettings design = ImageDesign(Bitmap(160, 120), 320, 240, 3);
  design.Effect = 3;
  design.DiaMeter = 50;
  design.DiaMeter1 = 30;
  design.CircleCenterNo = 2;
  design.CircleCenterEnabled = true;
  world.Store(design);
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 1024, 768);
  for (int tick = 1; tick <= 1441; ++tick) Tick(form);
  const motion::Position last = form.Object;
  ExpectOnlyPicture(Screen(form), QRect(last.x, last.y, 320, 240), 160, 120);
  Tick(form);  // 1442
  EXPECT_TRUE(form.Circle.CircleFinished);
  EXPECT_EQ(form.Object, last);
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 1024, 768)), 0) << "the picture should have vanished";
  Tick(form);  // 1443
  EXPECT_FALSE(form.Circle.CircleFinished);
  EXPECT_EQ(form.Object, (motion::Position{552, 264}));
  ExpectOnlyPicture(Screen(form), QRect(552, 264, 320, 240), 160, 120);
}

// A floating step of 15 (only a hand-edited store holds it) leaves a strip of the picture behind,
// because R reaches only 10 pixels beyond the new position. The same whether each tick reaches the
// screen on its own or both come to it in one paint.
class SaverStripTest : public SaverFormTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SaverStripTest, MoveBeyondTheMarginLeavesAStrip) {
  const bool paintEachTick = GetParam();
  design::SaverSettings design = ImageDesign(Bitmap(100, 80), 100, 80, 3);
  design.Effect = 1;
  design.HstepF = 15;
  design.VstepF = 0;
  world.Store(design);
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 600);
  EXPECT_EQ(form.Object, (motion::Position{350, 260}));
  if (paintEachTick) {
    Tick(form);
    Tick(form);
  } else {
    form.ImageTimerTimer();
    form.ImageTimerTimer();
    SaverWorld::Settle();
  }
  ASSERT_EQ(form.Object, (motion::Position{380, 260}));
  const QImage screen = Screen(form);
  // The new picture, and nothing below or above the rows of the two pictures.
  EXPECT_EQ(NonBlack(screen, QRect(380, 260, 100, 80)), 100 * 80);
  EXPECT_EQ(NonBlack(screen, QRect(0, 0, 800, 260)), 0);
  EXPECT_EQ(NonBlack(screen, QRect(0, 340, 800, 260)), 0);
  // The previous picture at 365 was erased only from 370 on: its first five columns stay.
  EXPECT_EQ(NonBlack(screen, QRect(365, 260, 5, 80)), 5 * 80);
  EXPECT_EQ(screen.pixelColor(367, 270), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(367, 330), QColor(Qt::blue));
  EXPECT_EQ(NonBlack(screen, QRect(370, 260, 10, 80)), 0);
  EXPECT_EQ(NonBlack(screen, QRect(0, 260, 365, 80)), 0);
  EXPECT_EQ(NonBlack(screen, QRect(480, 260, 320, 80)), 0);
}

INSTANTIATE_TEST_SUITE_P(Painting, SaverStripTest, ::testing::Values(true, false), [](const auto& info) {
  return std::string(info.param ? "PaintEachTick" : "OnePaint");
});

// A negative display width is a stretching copy into a rectangle the other way round: the picture
// is drawn mirrored, to the left of its position. R, from x - 10 to x + width + 10, then spans only
// 310 to 490, so the picture's outer ten columns on either side never reach the screen.
TEST_F(SaverFormTest, NegativeWidthDrawsThePictureMirroredWithinR) {
  world.Store(ImageDesign(Bitmap(100, 80), -200, 160, 3));
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 600);
  Tick(form);
  EXPECT_EQ(form.Object, (motion::Position{500, 220}));
  EXPECT_EQ(form.EraseRect(), QRect(310, 210, 180, 180));
  const QImage screen = Screen(form);
  EXPECT_EQ(NonBlack(screen, QRect(0, 0, 800, 600)), 180 * 160);
  EXPECT_EQ(NonBlack(screen, QRect(310, 220, 180, 160)), 180 * 160);
  EXPECT_EQ(screen.pixelColor(310, 230), QColor(Qt::green));
  EXPECT_EQ(screen.pixelColor(480, 230), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(480, 370), QColor(Qt::blue));
  EXPECT_EQ(screen.pixelColor(310, 370), QColor(Qt::yellow));
}

// A display size beyond what is worth keeping stretched (only a hand-edited store holds one): the
// picture is stretched on each tick where it reaches the screen.
TEST_F(SaverFormTest, HugeDisplaySizeIsStretchedWhereItReachesTheScreen) {
  world.Store(ImageDesign(Bitmap(100, 80), 5000, 4000, 1));
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 600);
  EXPECT_TRUE(form.StretchedPicture().isNull()) << "no stretched copy of 5000 x 4000 is kept";
  Tick(form);
  const QImage screen = Screen(form);
  // The picture's top-left quadrant (red) covers the screen from (1, 1); R's margin is black.
  EXPECT_EQ(NonBlack(screen, QRect(0, 0, 800, 600)), 799 * 599);
  EXPECT_EQ(screen.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(screen.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(799, 599), QColor(Qt::red));
}

// ---- Timer speed, set-up and hosts ----

TEST_F(SaverFormTest, ImageEffectSpeedZeroRunsNoTimerAndDrawsNothing) {
  design::SaverSettings design = ImageDesign(Bitmap(100, 80), 200, 160, 3);
  design.EffectSpeed = 0;
  world.Store(design);
  TSaverForm form(world.app.get());
  Present(form, 800, 600);
  SaverWorld::Settle(300);
  EXPECT_TRUE(form.ImageTimer->Enabled());
  EXPECT_FALSE(form.ImageTimer->Running());
  EXPECT_TRUE(form.FirstImageTick);
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 800, 600)), 0);
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

TEST_F(SaverFormTest, RealTimerDrawsThePictureSoonAfterTheShow) {
  world.Store(ImageDesign(Bitmap(100, 80), 200, 160, 5));
  TSaverForm form(world.app.get());
  Present(form, 800, 600);
  SaverWorld::Settle(350);
  EXPECT_FALSE(form.FirstImageTick);
  ExpectOnlyPicture(Screen(form), QRect(600, 440, 200, 160), 100, 80);
}

struct ScaleCase {
  const char* name;
  QSize screen;
  int diaMeter;
  int diaMeter1;
  int dx;
  int dy;
};

class SaverScaleTest : public SaverFormTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SaverScaleTest, RadiiAreScaledToTheClientAreaAtShowTime) {
  const ScaleCase& c = GetParam();
  design::SaverSettings design;  // video mode with no video: nothing else happens
  design.DiaMeter = c.diaMeter;
  design.DiaMeter1 = c.diaMeter1;
  world.Store(design);
  TSaverForm form(world.app.get());
  Present(form, c.screen.width(), c.screen.height());
  SaverWorld::Settle();
  EXPECT_EQ(form.CW, c.screen.width());
  EXPECT_EQ(form.CH, c.screen.height());
  EXPECT_EQ(form.SaverData.DiaMeter, c.dx);
  EXPECT_EQ(form.SaverData.DiaMeter1, c.dy);
  EXPECT_EQ(form.Circle.DX, c.dx);
  EXPECT_EQ(form.Circle.DY, c.dy);
}

INSTANTIATE_TEST_SUITE_P(Screens, SaverScaleTest,
                         ::testing::Values(ScaleCase{"Wide1024", {1024, 768}, 50, 50, 200, 200},
                                           ScaleCase{"Small640", {640, 480}, 50, 50, 100, 150},
                                           ScaleCase{"Mid800", {800, 600}, 40, 20, 120, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen-saver host's window: the form is a child of a window it did not make, at that
// window's size, and draws the design at that size.
TEST_F(SaverFormTest, DrawsAtTheSizeOfAHostWindow) {
  world.Store(ImageDesign(Bitmap(100, 80), 200, 160, 5));
  QWidget host;
  host.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  host.setGeometry(0, 0, 640, 480);
  TSaverForm form(world.app.get());
  form.setParent(&host);
  form.setGeometry(0, 0, 640, 480);
  host.show();
  ASSERT_TRUE(form.isVisible());
  form.ImageTimer->SetEnabled(false);
  EXPECT_EQ(form.CW, 640);
  EXPECT_EQ(form.CH, 480);
  Tick(form);
  ExpectOnlyPicture(Screen(host), QRect(440, 320, 200, 160), 100, 80);
  form.setParent(nullptr);
}

// ---- Failures ----

struct FailureCase {
  const char* name;
  // Writes the design into the test's settings (or nothing); returns the expected error text, or
  // "" for none, or "*" + a part of it when the text is the media device's own.
  std::string (*arrange)(SaverFormTest&, SaverWorld&);
};

class SaverFailureTest : public SaverFormTest, public ::testing::WithParamInterface<FailureCase> {
 public:
  SaverWorld& World() { return world; }
};

TEST_P(SaverFailureTest, ScreenStaysBlackAndNoTimerRuns) {
  const std::string expected = GetParam().arrange(*this, World());
  TSaverForm form(world.app.get());
  Present(form, 800, 600);
  SaverWorld::Settle(300);
  if (expected.empty()) {
    EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  } else {
    ASSERT_EQ(world.errors.size(), 1u);
    const std::string text = world.errors[0].text.toStdString();
    if (expected[0] == '*') {
      EXPECT_NE(text.find(expected.substr(1)), std::string::npos) << text;
      EXPECT_EQ(text.back(), '.');
    } else {
      EXPECT_EQ(text, expected);
    }
    EXPECT_EQ(world.errors[0].caption, QStringLiteral("Brisolet Screen Saver Designer"));
  }
  EXPECT_FALSE(form.ImageTimer->Enabled());
  EXPECT_FALSE(form.VideoTimer->Enabled());
  EXPECT_TRUE(form.SaverMovePanel->isHidden());
  EXPECT_TRUE(form.ShowBox->isHidden());
  EXPECT_TRUE(form.isVisible()) << "the window stays shown";
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 800, 600)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, SaverFailureTest,
    ::testing::Values(FailureCase{"NoSettingsKey",
                                  [](SaverFormTest&, SaverWorld&) {
                                    // A first run: no video chosen, so black and silent.
                                    return std::string();
                                  }},
                      FailureCase{"EmptyVideoName",
                                  [](SaverFormTest&, SaverWorld& w) {
                                    design::SaverSettings s;
                                    s.VideoImage = true;
                                    s.Effect = 1;
                                    w.Store(s);
                                    return std::string();
                                  }},
                      FailureCase{"MissingVideo",
                                  [](SaverFormTest&, SaverWorld& w) {
                                    design::SaverSettings s;
                                    s.FileName = w.dir.filePath(QStringLiteral("gone.avi")).toStdString();
                                    s.Effect = 1;
                                    w.Store(s);
                                    return "*" + s.FileName;
                                  }},
                      FailureCase{"NotAVideo",
                                  [](SaverFormTest&, SaverWorld& w) {
                                    design::SaverSettings s;
                                    const QString file = w.dir.filePath(QStringLiteral("notes.avi"));
                                    QFile text(file);
                                    EXPECT_TRUE(text.open(QIODevice::WriteOnly));
                                    text.write(QByteArray(4096, 'x'));
                                    text.close();
                                    s.FileName = file.toStdString();
                                    w.Store(s);
                                    return "*" + s.FileName;
                                  }},
                      FailureCase{"MissingImage",
                                  [](SaverFormTest&, SaverWorld& w) {
                                    const QString file = w.dir.filePath(QStringLiteral("gone.bmp"));
                                    w.Store(ImageDesign(file, 200, 160, 3));
                                    return "Cannot open file " + file.toStdString() + ".";
                                  }},
                      FailureCase{"ImageWithoutExtension",
                                  [](SaverFormTest&, SaverWorld& w) {
                                    w.Store(ImageDesign(QStringLiteral("/pictures/name"), 200, 160, 3));
                                    return std::string("Unknown picture file extension (.).");
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Fit ----

struct ImageFitCase {
  const char* name;
  int fit;
  int pos;
  QRect whole;  // where the whole picture stands (beyond the window where it is cropped)
  QRect drawn;  // what is drawn: the moving object's place and size
};

class SaverImageFitTest : public SaverFormTest, public ::testing::WithParamInterface<ImageFitCase> {};

// An 800 x 400 window (2:1) and an 80 x 60 bitmap (4:3) stored at 200 x 160: the fitted size
// replaces the stored one, the bars stay black, and Fit 2 shows the centred part.
TEST_P(SaverImageFitTest, PictureTakesTheFittedSizeAndPlace) {
  const ImageFitCase& c = GetParam();
  design::SaverSettings design = ImageDesign(Bitmap(80, 60), 200, 160, c.pos);
  design.Fit = c.fit;
  world.Store(design);
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 400);
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  Tick(form);
  Tick(form);
  EXPECT_EQ(QRect(form.Object.x, form.Object.y, form.SaverData.ImageWidth, form.SaverData.ImageHeight),
            c.drawn);
  EXPECT_EQ(form.EraseRect(), c.drawn.adjusted(-10, -10, 10, 10));
  ExpectOnlyPicture(Screen(form), c.whole, 80, 60);
}

INSTANTIATE_TEST_SUITE_P(
    Fits, SaverImageFitTest,
    ::testing::Values(
        // 60 * 800 / 80 = 600 > 400: the height fills, 400 * 4 / 3 = 533 wide; the top inset is
        // given up on the side that fills.
        ImageFitCase{"WholeTopLeft", 1, 1, {1, 0, 533, 400}, {1, 0, 533, 400}},
        ImageFitCase{"WholeCenter", 1, 3, {134, 0, 533, 400}, {134, 0, 533, 400}},
        ImageFitCase{"WholeBotRight", 1, 5, {267, 0, 533, 400}, {267, 0, 533, 400}},
        // The centred 80 x 40 of the picture (rows 10 to 49) fills the window at ten times.
        ImageFitCase{"FillCropsCentred", 2, 1, {0, -100, 800, 600}, {0, 0, 800, 400}},
        ImageFitCase{"OwnSizeCenter", 3, 3, {360, 170, 80, 60}, {360, 170, 80, 60}},
        ImageFitCase{"OwnSizeBotLeft", 3, 2, {1, 340, 80, 60}, {1, 340, 80, 60}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaverFormTest, FittedPictureIsWhatFloats) {
  design::SaverSettings design = ImageDesign(Bitmap(80, 60), 200, 160, 3);
  design.Fit = 3;
  design.Effect = 1;
  design.HstepF = 7;
  design.VstepF = 5;
  world.Store(design);
  TSaverForm form(world.app.get());
  ShowAndTakeOverImageTimer(form, 800, 400);
  Tick(form);
  EXPECT_EQ(QPoint(form.Object.x, form.Object.y), QPoint(367, 175));
  ExpectOnlyPicture(Screen(form), QRect(367, 175, 80, 60), 80, 60);
  // It bounces off the window's edge at its fitted size, not at the stored one.
  for (int tick = 2; tick <= 200; ++tick) {
    form.ImageTimerTimer();
    EXPECT_LE(form.Object.x + 80, 800 + 7) << "tick " << tick;
    EXPECT_LE(form.Object.y + 60, 400 + 5) << "tick " << tick;
  }
  EXPECT_EQ(form.SaverData.Hsize, 80);
  EXPECT_EQ(form.SaverData.Vsize, 60);
}

// ---- Video mode ----

// Waits until `done` holds, up to `ms` milliseconds.
template <class Pred>
bool WaitFor(Pred done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// 1024 x 768, 320 x 240 at the bottom-right anchor, no effect.
// The player's back end is a fake one (tests/support/FakeMediaSource.h): the form's part is to
// open, place and replay; the decoding has tests of its own (tests/platform).
TEST_F(SaverFormTest, VideoPlaysLoopingInItsPanelAtTheAnchorWithoutATimer) {
  design::SaverSettings design;
  design.FileName = FakeVideoFile().toStdString();
  ASSERT_FALSE(design.FileName.empty());
  design.Hsize = 320;
  design.Vsize = 240;
  design.Pos = 5;
  design.Effect = 0;
  world.Store(design);
  TSaverForm form(world.app.get());
  auto media = std::make_shared<test::FakeMedia>();
  media->video = {QSize(64, 48),
                  {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::red, Qt::green, Qt::blue, Qt::yellow},
                  125000};
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  int notifications = 0;
  Present(form, 1024, 768);
  ASSERT_EQ(media->opened.size(), 1u) << "the form opens its video as it shows";
  EXPECT_EQ(media->opened[0], design.FileName);
  SaverWorld::Settle();
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  const auto replay = form.MediaPlayer1->OnNotify;
  form.MediaPlayer1->OnNotify = [&] {
    ++notifications;
    replay();
  };
  EXPECT_TRUE(form.MediaPlayer1->Enabled());
  EXPECT_TRUE(form.MediaPlayer1->IsOpen());
  EXPECT_EQ(form.MediaPlayer1->Display(), form.SaverMovePanel);
  EXPECT_EQ(form.MediaPlayer1->DisplayRect(), QRect(0, 0, 320, 240));
  EXPECT_TRUE(form.SaverMovePanel->isVisible());
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(704, 528, 320, 240));
  EXPECT_FALSE(form.VideoTimer->Enabled());
  EXPECT_FALSE(form.ImageTimer->Enabled());
  // The first playback takes a second; the video is played again after each end.
  ASSERT_TRUE(WaitFor([&] { return notifications >= 2; }, 15000)) << "the video did not end twice";
  EXPECT_EQ(form.MediaPlayer1->NotifyValue(), platform::TMPNotifyValues::nvSuccessful);
  platform::VideoView* view = form.MediaPlayer1->View();
  ASSERT_NE(view, nullptr);
  const quint64 before = view->ConvertedFrames();
  ASSERT_TRUE(WaitFor([&] { return view->ConvertedFrames() >= before + 3; }, 5000))
      << "no frames after the replay";
  const QImage screen = Screen(form);
  const QColor middle = screen.pixelColor(704 + 160, 528 + 120);
  EXPECT_TRUE(Near(middle, Qt::red) || Near(middle, Qt::green) || Near(middle, Qt::blue) ||
              Near(middle, Qt::yellow))
      << middle.name().toStdString();
  EXPECT_EQ(NonBlack(screen, QRect(0, 0, 1024, 528)), 0);
  EXPECT_EQ(NonBlack(screen, QRect(0, 528, 704, 240)), 0);
}

struct VideoMotionCase {
  const char* name;
  int effect;
  int speed;
  bool timerRuns;
  std::vector<std::pair<int, QPoint>> expected;  // tick, panel position
};

class SaverVideoMotionTest : public SaverFormTest, public ::testing::WithParamInterface<VideoMotionCase> {};

// 1024 x 768, 320 x 240 from the centre with steps 5 and 3.
TEST_P(SaverVideoMotionTest, PanelFollowsTheEffect) {
  const VideoMotionCase& c = GetParam();
  design::SaverSettings design;
  design.FileName = Video().toStdString();
  ASSERT_FALSE(design.FileName.empty());
  design.Hsize = 320;
  design.Vsize = 240;
  design.Pos = 3;
  design.Effect = c.effect;
  design.EffectSpeed = c.speed;
  design.HstepF = 5;
  design.VstepF = 3;
  world.Store(design);
  TSaverForm form(world.app.get());
  Present(form, 1024, 768);
  EXPECT_TRUE(form.VideoTimer->Enabled());
  EXPECT_EQ(form.VideoTimer->Running(), c.timerRuns);
  form.VideoTimer->SetEnabled(false);
  SaverWorld::Settle();
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(352, 264, 320, 240));
  if (!c.timerRuns) return;
  std::size_t next = 0;
  for (int tick = 1; next < c.expected.size(); ++tick) {
    form.VideoTimerTimer();
    if (c.expected[next].first == tick) {
      EXPECT_EQ(form.SaverMovePanel->pos(), c.expected[next].second) << "tick " << tick;
      ++next;
    }
  }
  EXPECT_EQ(form.SaverMovePanel->size(), QSize(320, 240));
  EXPECT_TRUE(form.SaverMovePanel->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Effects, SaverVideoMotionTest,
    ::testing::Values(
        VideoMotionCase{"Floating", 1, 100, true, {{1, {357, 267}}, {71, {707, 477}}, {72, {702, 480}}}},
        VideoMotionCase{"Bouncing", 2, 100, true, {{1, {352, 264}}, {50, {352, 264}}}},
        VideoMotionCase{"Circle", 3, 100, true, {{1, {552, 264}}, {180, {351, 463}}}},
        VideoMotionCase{"SpeedZero", 1, 0, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct VideoFitCase {
  const char* name;
  int fit;
  int pos;
  QRect panel;    // the panel's place and size on the window
  QRect picture;  // the whole picture, in the panel's coordinates
};

class SaverVideoFitTest : public SaverFormTest, public ::testing::WithParamInterface<VideoFitCase> {};

// A 1024 x 576 window (16:9) and a 64 x 48 video (4:3) stored at 320 x 240.
TEST_P(SaverVideoFitTest, PanelTakesTheFittedSizeAndPlace) {
  const VideoFitCase& c = GetParam();
  design::SaverSettings design;
  design.FileName = FakeVideoFile().toStdString();
  ASSERT_FALSE(design.FileName.empty());
  design.Hsize = 320;
  design.Vsize = 240;
  design.Pos = c.pos;
  design.Effect = 0;
  design.Fit = c.fit;
  world.Store(design);
  TSaverForm form(world.app.get());
  auto media = std::make_shared<test::FakeMedia>();
  media->video = {QSize(64, 48), {Qt::red, Qt::green, Qt::blue, Qt::yellow}, 125000};
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form, 1024, 576);
  SaverWorld::Settle();
  ASSERT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  EXPECT_EQ(form.SaverMovePanel->geometry(), c.panel);
  EXPECT_EQ(form.MediaPlayer1->DisplayRect(), c.picture);
  platform::VideoView* view = form.MediaPlayer1->View();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->geometry(), c.picture);
  EXPECT_EQ(form.SaverData.Hsize, c.panel.width()) << "the fitted size is what moves";
  EXPECT_EQ(form.SaverData.Vsize, c.panel.height());
  ASSERT_TRUE(WaitFor([&] { return view->ConvertedFrames() >= 1; }, 5000)) << "no frame shown";
  SaverWorld::Settle();
  const QImage screen = Screen(form);
  EXPECT_EQ(NonBlack(screen, QRect(0, 0, 1024, 576)) - NonBlack(screen, c.panel), 0)
      << "the bars are not black";
  EXPECT_EQ(NonBlack(screen, c.panel), c.panel.width() * c.panel.height()) << "the panel is not filled";
}

INSTANTIATE_TEST_SUITE_P(Fits, SaverVideoFitTest,
                         ::testing::Values(
                             // 576 * 4 / 3 = 768: pillarboxed, at the anchor.
                             VideoFitCase{"WholeCenter", 1, 3, {128, 0, 768, 576}, {0, 0, 768, 576}},
                             VideoFitCase{"WholeTopRight", 1, 4, {256, 0, 768, 576}, {0, 0, 768, 576}},
                             // The centred 64 x 36 (rows 6 to 41) at sixteen times: the picture stands 96
                             // pixels above the panel and reaches 96 below it.
                             VideoFitCase{"FillCropsCentred", 2, 1, {0, 0, 1024, 576}, {0, -96, 1024, 768}},
                             VideoFitCase{"OwnSizeCenter", 3, 3, {480, 264, 64, 48}, {0, 0, 64, 48}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brisolet::saver_test
