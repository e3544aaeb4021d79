// The Video page: the preview's three states, the size and position controls, and the preview
// rectangle, with real AVI files played through the real player.
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "designer/VideoPage.h"
#include "platform/controls/Panel.h"
#include "platform/controls/UpDown.h"
#include "platform/media/MediaPlayer.h"
#include "platform/media/VideoView.h"
#include "tests/designer/DesignerFixture.h"
#include "tests/platform/MediaFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::testing {
namespace {

using platform::TPanel;
using platform::TUpDown;

// Each test gets a fresh form from DesignerTest and one real AVI, red.avi. The tests drive the
// page by clicking its buttons, then read the result from the working copy, the preview rectangle
// and the panel's own pixels.
class VideoPageTest : public DesignerTest {
 protected:
  void SetUp() override {
    DesignerTest::SetUp();
    red = test::MakeVideo(work.path(), QStringLiteral("red.avi"), QStringLiteral("mjpeg"), QSize(160, 120),
                          10, {QColor(255, 0, 0), QColor(255, 0, 0), QColor(255, 0, 0)});
    // An empty path means that no video was made. A fatal failure in SetUp keeps GoogleTest from
    // running the test body, so no test goes on without its file.
    ASSERT_FALSE(red.isEmpty());
  }
  // Call this before MakeForm or ShowForm: the form takes the player's file name from the stored
  // design as it is made.
  void StoreVideo(const QString& path) { WriteDesign({"\"FileName\"=\"" + RegText(path) + "\""}); }
  void Click(const char* name) { QTest::mouseClick(Find<QPushButton>(name), Qt::LeftButton); }
  TPanel* Panel() { return Find<TPanel>("ShowPanel"); }
  // The page's own rectangle type turned into a QRect, in the panel's coordinates, so that one
  // comparison covers place and size and a failure shows both.
  QRect Rect() const {
    const motion::PreviewRect& r = form->VideoPage->PreviewRect;
    return {r.Left, r.Top, r.Width, r.Height};
  }
  // The colour letter at a point of the panel as a grab shows it.
  char At(QPoint p) { return test::ColourLetter(Panel()->grab().toImage().pixelColor(p)); }
  // Frames reach the panel some time after the open, so the panel is grabbed anew at each check
  // until the point turns red.
  bool WaitForRedAt(QPoint p) {
    return WaitUntil([&] { return At(p) == 'R'; });
  }
  QString red;
};

TEST_F(VideoPageTest, AtStartThePreviewIsEmpty) {
  ShowForm();
  EXPECT_FALSE(form->MediaPlayer1->Enabled());
  EXPECT_FALSE(form->MediaPlayer1->IsOpen());
  EXPECT_TRUE(form->MediaPlayer1->FileName().empty());
  EXPECT_TRUE(Panel()->isButtonFaceColor());
  // The later numbers rest on this 214 x 160 panel: its centre is (107, 80), and a preview
  // measures a quarter of the video's size each way.
  EXPECT_EQ(form->VideoPage->PW, 214);
  EXPECT_EQ(form->VideoPage->PH, 160);
}

TEST_F(VideoPageTest, AStoredVideoPlaysWhenTheDialogShowsAtItsSizeAndAnchor) {
  StoreVideo(red);
  // The form is made and shown in two steps here, because the name must be set after the first and
  // the file opened only by the second.
  MakeForm();
  EXPECT_EQ(form->MediaPlayer1->FileName(), red.toStdString()) << "the name is the player's at once";
  EXPECT_FALSE(form->MediaPlayer1->IsOpen()) << "opened only when the dialog shows";
  ShowForm();
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_TRUE(form->MediaPlayer1->Enabled());
  EXPECT_TRUE(form->MediaPlayer1->IsOpen());
  EXPECT_EQ(Panel()->caption(), QString());
  EXPECT_EQ(Panel()->color(), QColor(Qt::black));
  // 320 x 240 at the centre of the 214 x 160 panel: 80 x 60 at (67, 50).
  EXPECT_EQ(Rect(), QRect(67, 50, 80, 60));
  EXPECT_EQ(form->MediaPlayer1->DisplayRect(), QRect(67, 50, 80, 60));
  // The centre of the panel, inside the 80 x 60 picture. Waiting for red first makes the next
  // check meaningful: a panel without a picture yet would be black there as well.
  ASSERT_TRUE(WaitForRedAt(QPoint(107, 80)));
  EXPECT_EQ(At(QPoint(20, 20)), 'K') << "black around the picture";
}

TEST_F(VideoPageTest, Btn300GivesAVideoWiderThanHigh) {
  StoreVideo(red);
  ShowForm();
  Click("Btn300");
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("400"));
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QStringLiteral("300"));
  EXPECT_EQ(form->WorkingCopy.Hsize, 400);
  EXPECT_EQ(form->WorkingCopy.Vsize, 300);
  // 400 / 4 = 100 and 300 / 4 = 75. Centred, the left edge is (214 - 100) / 2 = 57, and the top,
  // (160 - 75) / 2 = 42.5, comes out as 43.
  EXPECT_EQ(Rect(), QRect(57, 43, 100, 75));
  EXPECT_EQ(form->MediaPlayer1->DisplayRect(), QRect(57, 43, 100, 75));
  // Three pixels inside the picture's top left corner, and the next point is three pixels outside
  // it. At the former 80 x 60 this point would still be black, so red here shows that the picture
  // itself has grown.
  ASSERT_TRUE(WaitForRedAt(QPoint(60, 46)));
  EXPECT_EQ(At(QPoint(54, 40)), 'K');
}

TEST_F(VideoPageTest, Btn640GoesBeyondTheUpDownsRangeWhichTheNextClickReadsBack) {
  ShowForm();
  Click("Btn640");
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("640"));
  EXPECT_EQ(Rect(), QRect(27, 20, 160, 120));
  TUpDown* h = Find<TUpDown>("UpDownHsize");
  // The text and the preview take 640, but the up-down stops at its maximum, so from here the two
  // disagree until the next click.
  EXPECT_EQ(h->position(), 600);
  // The step starts from the up-down's own 600, not from the 640 in the text: 600 - 1 = 599, and
  // the 640 is lost.
  QTest::mouseClick(h->DownButton(), Qt::LeftButton);
  EXPECT_EQ(form->WorkingCopy.Hsize, 599);
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QStringLiteral("599"));
  QTest::mouseClick(h->UpButton(), Qt::LeftButton);
  // The first click up goes from 599 to 600, the second has nowhere to go. The preview is then 600
  // / 4 = 150 wide, with its left edge at (214 - 150) / 2 = 32.
  QTest::mouseClick(h->UpButton(), Qt::LeftButton);
  EXPECT_EQ(form->WorkingCopy.Hsize, 600) << "the up-down holds its maximum";
  EXPECT_EQ(Rect(), QRect(32, 20, 150, 120));
}

// One size button and the video size it must set. The number in a button's name is the width,
// except for Btn300, where it is the height of 400 x 300.
struct SizeCase {
  const char* button;
  int hsize, vsize;
};

class SizeButtonTest : public VideoPageTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeButtonTest, EachSetsBothSizesTheirTextsAndTheUpDowns) {
  const SizeCase& c = GetParam();
  ShowForm();
  Click(c.button);
  EXPECT_EQ(form->WorkingCopy.Hsize, c.hsize);
  EXPECT_EQ(form->WorkingCopy.Vsize, c.vsize);
  EXPECT_EQ(Find<QLineEdit>("HorSizeNum")->text(), QString::number(c.hsize));
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QString::number(c.vsize));
  // Only the width needs the cap: 640 is held at 600, while the largest height here, 480, is below
  // that limit.
  EXPECT_EQ(Find<TUpDown>("UpDownHsize")->position(), std::min(c.hsize, 600));
  EXPECT_EQ(Find<TUpDown>("UpDownVsize")->position(), c.vsize);
  // The sizes in the table all divide by four, so these checks do not depend on how a remainder is
  // treated.
  EXPECT_EQ(form->VideoPage->PreviewRect.Width, c.hsize / 4);
  EXPECT_EQ(form->VideoPage->PreviewRect.Height, c.vsize / 4);
}

INSTANTIATE_TEST_SUITE_P(Buttons, SizeButtonTest,
                         ::testing::Values(SizeCase{"Btn160", 160, 120}, SizeCase{"Btn240", 240, 180},
                                           SizeCase{"Btn320", 320, 240}, SizeCase{"Btn300", 400, 300},
                                           SizeCase{"Btn640", 640, 480}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           // Names each case after its button, so a failure tells which one broke.
                           // GoogleTest wants such names unique and made of letters, digits and
                           // underscores.
                           return std::string(info.param.button);
                         });

// One position button, the anchor number it stores and where the preview must then start. Left and
// top anchors begin at 1, while right and bottom ones end flush with the panel: 214 - 80 = 134 and
// 160 - 60 = 100.
struct PosCase {
  const char* button;
  int pos;
  QPoint topLeft;  // of the 80 x 60 preview of a 320 x 240 video
};

class PositionButtonTest : public VideoPageTest, public ::testing::WithParamInterface<PosCase> {};

// No size button is clicked, so the preview keeps the 80 x 60 of the default 320 x 240 and only
// its corner moves.
TEST_P(PositionButtonTest, EachStoresItsAnchorAndMovesThePreview) {
  const PosCase& c = GetParam();
  ShowForm();
  Click(c.button);
  EXPECT_EQ(form->WorkingCopy.Pos, c.pos);
  EXPECT_EQ(Rect(), QRect(c.topLeft, QSize(80, 60)));
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PositionButtonTest,
    ::testing::Values(PosCase{"BtnTopLeft", 1, {1, 1}}, PosCase{"BtnBotLeft", 2, {1, 100}},
                      PosCase{"BtnCenter", 3, {67, 50}}, PosCase{"BtnTopRight", 4, {134, 1}},
                      PosCase{"BtnBotRight", 5, {134, 100}}),
    [](const ::testing::TestParamInfo<PosCase>& info) { return std::string(info.param.button); });

TEST_F(VideoPageTest, UpDownsStepTheSizeBelowFourTheVideoShowsAtItsOwnSize) {
  ShowForm();
  Click("Btn160");
  TUpDown* v = Find<TUpDown>("UpDownVsize");
  QTest::mouseClick(v->UpButton(), Qt::LeftButton);
  EXPECT_EQ(form->WorkingCopy.Vsize, 121);
  EXPECT_EQ(Find<QLineEdit>("VertSizeNum")->text(), QStringLiteral("121"));
  // The width is set in the working copy alone, past its up-down. The click on the height's
  // up-down then has to work out the preview from both stored sizes.
  form->WorkingCopy.Hsize = 3;
  v->setPosition(3);
  QTest::mouseClick(v->DownButton(), Qt::LeftButton);
  EXPECT_EQ(form->WorkingCopy.Vsize, 2);
  // Sizes below four give nothing in whole quarters: 3 / 4 and 2 / 4 are both 0. With no width to
  // centre, the left edge is the middle of the panel, 214 / 2 = 107.
  EXPECT_EQ(form->VideoPage->PreviewRect.Width, 0);
  EXPECT_EQ(form->VideoPage->PreviewRect.Height, 0);
  EXPECT_EQ(form->VideoPage->PreviewRect.Left, 107);
}

TEST_F(VideoPageTest, ChoosingAVideoResetsTheOldOneDuringTheDialogThenPlaysTheNew) {
  const QString green = test::MakeVideo(work.path(), QStringLiteral("green.avi"), QStringLiteral("mjpeg"),
                                        QSize(160, 120), 10, {QColor(0, 255, 0), QColor(0, 255, 0)});
  StoreVideo(red);
  ShowForm();
  Click("BtnTopLeft");
  // The red video must be seen playing first, or the checks during the dialog would not show that
  // a running video was reset.
  ASSERT_TRUE(WaitForRedAt(QPoint(30, 30)));
  // Runs while the fake file dialog is open, the one moment at which the reset can be seen: once
  // the dialog has answered, the new video takes its place.
  files->whileOpen = [&](const platform::TFileDialogRequest& request) {
    EXPECT_EQ(request.nameFilters,
              (QStringList{QStringLiteral("Avi Video *.avi (*.avi)"),
                           QStringLiteral("All videos (*.avi *.mp4 *.m4v *.mkv *.webm *.mov)"),
                           QStringLiteral("All files (*.*)")}))
        << "the AVI filter first, then every container the player reads, then any file";
    EXPECT_EQ(request.folder, platform::StartFolderPath(platform::TStartFolder::Videos))
        << "the dialog holds no name yet: it starts in the user's Videos folder";
    EXPECT_EQ(Panel()->caption(), QStringLiteral("No Video Selected....."));
    EXPECT_TRUE(Panel()->isButtonFaceColor());
    EXPECT_FALSE(form->MediaPlayer1->Enabled());
    EXPECT_FALSE(form->MediaPlayer1->IsOpen());
    EXPECT_TRUE(form->WorkingCopy.FileName.empty());
  };
  // The answer is set before the click, since the dialog opens and returns within it.
  files->Answer(green);
  Click("BtnChooseVid");
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(form->WorkingCopy.FileName, green.toStdString());
  EXPECT_EQ(form->MediaPlayer1->FileName(), green.toStdString());
  EXPECT_EQ(Rect(), QRect(1, 1, 80, 60)) << "at the current size and anchor";
  EXPECT_TRUE(WaitUntil([&] { return At(QPoint(30, 30)) == 'G'; }));
}

TEST_F(VideoPageTest, CancellingTheDialogLeavesThePreviewEmptyAndOkStoresNoName) {
  StoreVideo(red);
  ShowForm();
  files->Cancel();
  Click("BtnChooseVid");
  EXPECT_EQ(Panel()->caption(), QStringLiteral("No Video Selected....."));
  EXPECT_FALSE(form->MediaPlayer1->Enabled());
  // The old name is cleared before the dialog opens, and cancelling does not bring it back.
  EXPECT_TRUE(form->WorkingCopy.FileName.empty());
  Click("BtnOk");
  // The closing quote and the line end are part of the text searched for, so a name left in the
  // value would not match.
  EXPECT_NE(SettingsText().find("\"FileName\"=\"\"\n"), std::string::npos);
}

TEST_F(VideoPageTest, FromEmptyTheChooserGoesStraightToTheDialog) {
  ShowForm();
  files->whileOpen = [&](const platform::TFileDialogRequest&) {
    // The space before the dots tells the two empty states apart: the caption at the start has it,
    // the one that a reset writes does not.
    EXPECT_EQ(Panel()->caption(), QStringLiteral("No Video Selected .....")) << "no reset from Empty";
  };
  files->Answer(red);
  Click("BtnChooseVid");
  EXPECT_TRUE(form->MediaPlayer1->IsOpen());
  EXPECT_TRUE(WaitForRedAt(QPoint(107, 80)));
}

TEST_F(VideoPageTest, AStoredVideoThatIsMissingFailsBlackAndEmptyAndKeepsItsName) {
  const QString missing = Path(QStringLiteral("gone.avi"));
  StoreVideo(missing);
  ShowForm();
  // Fatal on purpose: the lines below read errors[0], which must exist.
  ASSERT_TRUE(WaitUntil([&] { return !errors.empty(); }));
  EXPECT_TRUE(errors[0].text.endsWith(u'.'));
  EXPECT_TRUE(errors[0].text.contains(missing)) << errors[0].text.toStdString();
  // A failed open differs from the empty state: the player stays enabled and the panel black
  // without a caption, though nothing is open.
  EXPECT_TRUE(form->MediaPlayer1->Enabled());
  EXPECT_FALSE(form->MediaPlayer1->IsOpen());
  EXPECT_EQ(Panel()->caption(), QString());
  EXPECT_EQ(At(QPoint(107, 80)), 'K');
  Click("Btn160");  // the settings still change
  EXPECT_EQ(form->WorkingCopy.Hsize, 160);
  Click("BtnOk");
  EXPECT_NE(SettingsText().find("gone.avi"), std::string::npos) << "OK stores the name";
}

// The player's back end is a fake one (tests/support/FakeMediaSource.h): the page's part is the
// replay from the notification; the decoding has tests of its own (tests/platform).
TEST_F(VideoPageTest, AVideoThatEndsStartsAgainWhileTheDialogIsOpen) {
  // Four colours at 10 frames a second: a playback lasts 0.4 s.
  const QString cycle = QDir(work.path()).filePath(QStringLiteral("cycle.avi"));
  QFile file(cycle);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("frames come from the fake back end");
  file.close();
  auto media = std::make_shared<test::FakeMedia>();
  // Microseconds, so each frame lasts 0.1 s.
  media->video.frameUs = 100000;
  int notifications = 0;
  StoreVideo(cycle);
  MakeForm();
  // The fake has to be in place between making and showing the form, because showing it opens the
  // stored video.
  form->MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  ShowForm();
  ASSERT_EQ(media->opened.size(), 1u);
  // The page's own handler does the replay. The counting one wraps it and must call it, or the
  // video would stop after its first playback.
  const auto replay = form->MediaPlayer1->OnNotify;
  form->MediaPlayer1->OnNotify = [&] {
    ++notifications;
    replay();
  };
  ASSERT_TRUE(WaitForRedAt(QPoint(107, 80)));
  ASSERT_TRUE(WaitUntil([&] { return At(QPoint(107, 80)) == 'Y'; })) << "the last frame";
  // After the last colour, red can come back only through a new start, and the yellow that follows
  // shows that the second playback runs to its end.
  EXPECT_TRUE(WaitUntil([&] { return At(QPoint(107, 80)) == 'R'; })) << "the first frame again";
  EXPECT_TRUE(WaitUntil([&] { return At(QPoint(107, 80)) == 'Y'; })) << "and on through the next playback";
  // At least one, not exactly one: the second playback may or may not have reported its end by
  // now.
  EXPECT_GE(notifications, 1);
  EXPECT_EQ(form->MediaPlayer1->NotifyValue(), platform::TMPNotifyValues::nvSuccessful);
  EXPECT_EQ(media->opened.size(), 1u) << "replayed, not opened again";
  EXPECT_TRUE(errors.empty());
}

// Counts the paints of a widget while `counting` says so.
class PaintCount : public QObject {
 public:
  // The filter sees the paint events of this widget, not those of its children. Qt drops the
  // filter when this object is destroyed, so neither has to outlive the other.
  PaintCount(QWidget* widget, std::function<bool()> counting) : counting_(std::move(counting)) {
    widget->installEventFilter(this);
  }
  int paints = 0;

 protected:
  // Returns false so that the event still reaches the widget, which paints as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && counting_()) ++paints;
    return false;
  }

 private:
  std::function<bool()> counting_;
};

// Runs a function from the event loop at the priority of Qt's paint requests, behind those posted
// before it.
class LowPriorityCall : public QObject {
 public:
  // Holds one call at a time: posting again before the first has run replaces it. Qt owns the
  // posted event and deletes it after delivery.
  void PostAtLowPriority(std::function<void()> call) {
    call_ = std::move(call);
    QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::LowEventPriority);
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    // The call is taken out before it runs, so it may post another one from inside, and a leftover
    // event finds nothing to run.
    if (call_) std::exchange(call_, nullptr)();
    return true;
  }

 private:
  std::function<void()> call_;
};

// A video on a share that stopped answering: its Open is held (the fake back end's Open waits until
// the test lets it go, and the test never does), whether the video is chosen with "Choose a Video"
// or stored and opened as the dialog shows. Meanwhile the dialog is up and repaints, and Cancel
// closes it: the Open is given up, with no error box, and nothing is stored.
enum class HeldOpen { Chosen, StoredAtShow };

class VideoPageHeldOpenTest : public VideoPageTest, public ::testing::WithParamInterface<HeldOpen> {};

TEST_P(VideoPageHeldOpenTest, WhileTheVideosOpenIsHeldTheDialogRepaintsAndCancelCloses) {
  const QString share = QDir(work.path()).filePath(QStringLiteral("share.avi"));
  QFile file(share);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("frames come from the fake back end");
  file.close();
  auto media = std::make_shared<test::FakeMedia>();
  media->holdOpen = true;
  if (GetParam() == HeldOpen::StoredAtShow) StoreVideo(share);
  // Taken after the video is stored and before the form exists, so the last check compares against
  // exactly what Cancel must leave alone.
  const std::string before = SettingsExist() ? SettingsText() : std::string();
  MakeForm();
  form->MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  // Paints count only while the Open is held, so those before it or after Cancel cannot satisfy
  // the check below.
  PaintCount painted(form.get(), [&] { return media->OpenHeld(); });
  bool upAtCancel = false;
  LowPriorityCall cancel;
  media->onOpen = [&] {
    // What the user does while the Open waits, queued from inside it: the dialog is covered and
    // uncovered (a repaint), then Cancel is clicked once that paint is done.
    QMetaObject::invokeMethod(
        form.get(),
        [&] {
          form->update();
          // Behind the repaint's request, which Qt posts at a low priority.
          cancel.PostAtLowPriority([&] {
            // Noted before the click, because Cancel ends both conditions.
            upAtCancel = media->OpenHeld() && form->isVisible();
            QTest::mouseClick(Find<QPushButton>("BtnCancel"), Qt::LeftButton);
          });
        },
        Qt::QueuedConnection);
  };
  if (GetParam() == HeldOpen::Chosen) {
    ShowForm();
    files->Answer(share);
    Click("BtnChooseVid");
  } else {
    form->show();
  }
  // Nothing has run the event loop since the click or show() returned, so the repaint and Cancel
  // must already have happened inside that call.
  ASSERT_EQ(media->opened.size(), 1u);
  EXPECT_TRUE(upAtCancel) << "Cancel came while the Open waited, the dialog up";
  EXPECT_GE(painted.paints, 1) << "the dialog repainted while the Open waited";
  EXPECT_EQ(form->ModalResult(), platform::mrCancel);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->MediaPlayer1->IsOpen());
  EXPECT_FALSE(media->OpenHeld()) << "the given-up Open closed its back end";
  // Nothing is left to let go: the held Open ended with Cancel.
  EXPECT_FALSE(media->ReleaseOpen());
  // Lets whatever is still queued arrive first, so that a late error box would be caught by the
  // next check.
  ASSERT_TRUE(test_support::RunQueued());
  EXPECT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(SettingsExist() ? SettingsText() : std::string(), before) << "Cancel stores nothing";
}

INSTANTIATE_TEST_SUITE_P(Opens, VideoPageHeldOpenTest,
                         ::testing::Values(HeldOpen::Chosen, HeldOpen::StoredAtShow), [](const auto& info) {
                           return std::string(info.param == HeldOpen::Chosen ? "ChooseAVideo"
                                                                             : "StoredVideoAtShow");
                         });

TEST_F(VideoPageTest, AnImageSaverStillPreviewsItsStoredVideo) {
  // Written directly because StoreVideo stores the name alone, and this design also needs
  // VideoImage at 0.
  WriteDesign({"\"FileName\"=\"" + RegText(red) + "\"", "\"VideoImage\"=dword:00000000"});
  ShowForm();
  EXPECT_TRUE(form->MediaPlayer1->IsOpen());
}

}  // namespace
}  // namespace brisolet::testing
