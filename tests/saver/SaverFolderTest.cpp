// The saver window showing a design's folder, on real widgets offscreen with the player's fake back
// end (tests/support/FakeMediaSource.h): the videos in turn, each taking over from the one before
// through the player's next file, a video that fails skipped without an error box, Fit with each
// video's own size, the pictures in turn on a fake clock, a folder that is not there, and the one
// video's random start. The fake back end's frames come on the real clock; each wait is bounded.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "saver/SaverForm.h"
#include "tests/saver/SaverFixtures.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMediaSource.h"

namespace brisolet::saver_test {
namespace {

// Tests the condition before the deadline, so a condition that already holds passes even with the
// time used up. Each pass runs the pending Qt events for at most 5 ms, and without that neither
// frames nor timers would move on. A timeout returns false, so the caller's ASSERT_TRUE ends the
// test with its own message instead of hanging.
bool WaitFor(const std::function<bool()>& done, int ms = 15000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The 1024 x 768 window at (0, 0) is what every rectangle expected below is worked out from. A
// test stores its design and sets the fake source or clock before this call, since showing the
// form is what starts the show.
void Present(TSaverForm& form) {
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.setGeometry(0, 0, 1024, 768);
  form.show();
}

class SaverFolderTest : public ::testing::Test {
 protected:
  // The folder shown is a subfolder, so other files in the world's directory, such as one.avi in
  // the last test, never join the round. The members are built before this body runs, so the
  // directory is already there.
  SaverFolderTest() { QDir(world.dir.path()).mkdir(QStringLiteral("shown")); }

  std::string Folder() const {
    return QDir(world.dir.path()).filePath(QStringLiteral("shown")).toStdString();
  }
  // A file the fake back end plays: an AVI's first bytes, so the folder show takes it for a video.
  void AddVideo(const char* name) {
    QFile file(QDir(QString::fromStdString(Folder())).filePath(QString::fromUtf8(name)));
    // A failed ASSERT returns from this helper only, which is why the helpers that use it return
    // void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the literal holds zero bytes: without it the array would end
    // after five bytes, before the AVI mark.
    file.write(QByteArray("RIFF\x10\0\0\0AVI LIST", 16));
  }
  void AddPicture(const char* name, QColor colour, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The format is named, so it does not depend on the ending of the file name.
    ASSERT_TRUE(image.save(QDir(QString::fromStdString(Folder())).filePath(QString::fromUtf8(name)), "PNG"));
  }
  // 320 x 240 at the bottom-right anchor, standing still. A test that needs Fit, another folder or
  // a single file changes its own copy.
  design::SaverSettings VideoDesign() const {
    design::SaverSettings design;
    design.Folder = Folder();
    design.Hsize = 320;
    design.Vsize = 240;
    design.Pos = 5;
    design.Effect = 0;
    return design;
  }
  // The files of the frames taken, each run of one file once: the order the videos played in.
  std::vector<std::string> Played() const {
    // Frames of a, a, b, b, b, c give a, b, c. A file that plays twice running counts as one
    // entry, so the length grows only when the show moves on to another file.
    std::vector<std::string> files;
    for (const test::FakeMedia::Taken& t : media->taken)
      if (files.empty() || files.back() != t.file) files.push_back(t.file);
    return files;
  }

  SaverWorld world;
  // The test keeps its own share of the record, so what was opened and taken can still be read
  // after a form is gone.
  std::shared_ptr<test::FakeMedia> media = std::make_shared<test::FakeMedia>();
};

TEST_F(SaverFolderTest, VideosPlayInTurnByNameEachOnceThroughAndTheRoundAgain) {
  // The files are made out of name order, so the expected a, b, c cannot come from the order of
  // creation.
  for (const char* name : {"b.avi", "a.avi", "c.avi"}) AddVideo(name);
  media->videos["a.avi"] = {QSize(64, 48), {Qt::red, Qt::red}, 50000};
  // Three frames here against two in the others, so the counts checked below tell the files apart.
  media->videos["b.avi"] = {QSize(64, 48), {Qt::green, Qt::green, Qt::green}, 50000};
  media->videos["c.avi"] = {QSize(64, 48), {Qt::blue, Qt::blue}, 50000};
  world.Store(VideoDesign());
  TSaverForm form(world.app.get());
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  // Five entries reach past the end of the first round. The fifth video may have only just begun,
  // so the frame counts below look at the first two alone.
  ASSERT_TRUE(WaitFor([&] { return Played().size() >= 5; }))
      << "played: " << ::testing::PrintToString(Played());
  const std::vector<std::string> played = Played();
  EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 5),
            (std::vector<std::string>{"a.avi", "b.avi", "c.avi", "a.avi", "b.avi"}));
  // Each file once through: every frame of it, in order, then the next file.
  std::size_t i = 0;
  for (const char* file : {"a.avi", "b.avi"}) {
    std::vector<int> frames;
    // The index is carried from file to file: a.avi takes entries 0 and 1, b.avi entries 2 to 4. A
    // frame left out, repeated or out of order fails one of the two checks that follow.
    for (; i < media->taken.size() && media->taken[i].file == file; ++i)
      frames.push_back(media->taken[i].index);
    EXPECT_EQ(frames.size(), media->videos[file].colours.size()) << file;
    for (std::size_t f = 0; f < frames.size(); ++f) EXPECT_EQ(frames[f], static_cast<int>(f)) << file;
  }
  EXPECT_TRUE(form.SaverMovePanel->isVisible());
  // The left edge is 1024 - 320 = 704 and the top is 768 - 240 = 528.
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(704, 528, 320, 240));
  // This rectangle is in the panel's own coordinates, so it starts at (0, 0) wherever the panel
  // stands.
  EXPECT_EQ(form.MediaPlayer1->DisplayRect(), QRect(0, 0, 320, 240));
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
  ASSERT_NE(form.FolderItems, nullptr);
  EXPECT_TRUE(form.FolderItems->Said().empty());
}

TEST_F(SaverFolderTest, AVideoThatFailsIsSkippedWithOneLineAndNoErrorBox) {
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) AddVideo(name);
  media->video = {QSize(64, 48), {Qt::red, Qt::green}, 50000};
  // The verdict is keyed by file name, so a.avi and c.avi still play. Its text comes back in
  // brackets in the line checked below.
  media->verdicts["b.avi"] = {
      platform::MediaVerdict::NotAVideo, QStringLiteral("its header is that of no video container"), {}};
  world.Store(VideoDesign());
  TSaverForm form(world.app.get());
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return Played().size() >= 4; })) << ::testing::PrintToString(Played());
  const std::vector<std::string> played = Played();
  EXPECT_EQ(std::vector<std::string>(played.begin(), played.begin() + 4),
            (std::vector<std::string>{"a.avi", "c.avi", "a.avi", "c.avi"}));
  // By the fourth entry the round has passed b.avi twice, so a single line also shows that the
  // failure is told once and not in every round.
  ASSERT_EQ(form.FolderItems->Said().size(), 1u) << ::testing::PrintToString(form.FolderItems->Said());
  const std::string& line = form.FolderItems->Said()[0];
  EXPECT_NE(line.find("b.avi is not a playable video (its header is that of no video container)"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("it is skipped"), std::string::npos) << line;
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

TEST_F(SaverFolderTest, TheFirstVideoFailingToOpenIsSkippedToo) {
  for (const char* name : {"a.avi", "b.avi"}) AddVideo(name);
  media->video = {QSize(64, 48), {Qt::red, Qt::green}, 50000};
  media->verdicts["a.avi"] = {platform::MediaVerdict::NoVideo, {}, {}};
  world.Store(VideoDesign());
  TSaverForm form(world.app.get());
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  // Waits for the frame and the line together, so the test does not depend on which comes first.
  ASSERT_TRUE(WaitFor([&] { return Played().size() >= 1 && form.FolderItems->Said().size() == 1; }));
  EXPECT_EQ(Played()[0], "b.avi");
  EXPECT_NE(form.FolderItems->Said()[0].find("a.avi"), std::string::npos) << form.FolderItems->Said()[0];
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

TEST_F(SaverFolderTest, FitTakesEachVideosOwnSize) {
  for (const char* name : {"a.avi", "b.avi"}) AddVideo(name);
  media->videos["a.avi"] = {QSize(64, 48), {Qt::red, Qt::red, Qt::red}, 50000};
  media->videos["b.avi"] = {QSize(64, 32), {Qt::green, Qt::green, Qt::green}, 50000};
  design::SaverSettings design = VideoDesign();
  design.Fit = 1;
  world.Store(design);
  TSaverForm form(world.app.get());
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  // Widgets change only while events run, and none run between the end of a wait and the check
  // after it, so the panel is seen as it stood for that video.
  ASSERT_TRUE(WaitFor([&] { return !Played().empty(); }));
  // 4:3 fills the screen; 2:1 is as wide as the screen, at the bottom anchor.
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 0, 1024, 768));
  ASSERT_TRUE(WaitFor([&] { return Played().size() >= 2; }));
  EXPECT_EQ(Played()[1], "b.avi");
  // The height is 1024 * 32 / 64 = 512, so the top is 768 - 512 = 256. The stored 320 x 240 plays
  // no part under this Fit.
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 256, 1024, 512));
  ASSERT_TRUE(WaitFor([&] { return Played().size() >= 3; }));
  EXPECT_EQ(form.SaverMovePanel->geometry(), QRect(0, 0, 1024, 768));
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

TEST_F(SaverFolderTest, PicturesStandEachForItsTimeAtTheAnchor) {
  AddPicture("1.png", Qt::red, QSize(10, 8));
  AddPicture("2.png", Qt::green, QSize(20, 8));
  design::SaverSettings design = ImageDesign({}, 100, 80, 5);
  design.Folder = Folder();
  design.PictureSeconds = 2;
  world.Store(design);
  test_support::FakeClock clock;
  TSaverForm form(world.app.get());
  // The clock is declared before the form, so it outlives the form that points to it.
  form.FolderClock = &clock;
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return form.ImageTimer->Enabled(); })) << "no first picture";
  // The real timer is stopped and its handler called once by hand. The test makes no further tick,
  // so the later pictures must reach the screen through the fake clock alone.
  form.ImageTimer->SetEnabled(false);
  form.ImageTimerTimer();
  SaverWorld::Settle();
  // 1024 - 100 = 924 and 768 - 80 = 688.
  const QRect anchor(924, 688, 100, 80);
  QImage screen = Screen(form);
  EXPECT_EQ(screen.pixelColor(anchor.center()), QColor(Qt::red));
  // Exactly 8000 pixels that are not black means the 10 x 8 picture was stretched to the stored
  // size and nothing else was drawn.
  EXPECT_EQ(NonBlack(screen, screen.rect()), 100 * 80);
  // The second picture is loaded while the first stands, and takes its place at 2 s, not before.
  ASSERT_TRUE(WaitFor([&] { return form.FolderItems->Round().size() == 2; }));
  SaverWorld::Settle(50);
  // One millisecond short of PictureSeconds = 2. The next step of 1 ms reaches the limit exactly.
  clock.Advance(1999);
  SaverWorld::Settle();
  EXPECT_EQ(Screen(form).pixelColor(anchor.center()), QColor(Qt::red));
  clock.Advance(1);
  ASSERT_TRUE(WaitFor([&] { return Screen(form).pixelColor(anchor.center()) == QColor(Qt::green); }));
  screen = Screen(form);
  EXPECT_EQ(NonBlack(screen, screen.rect()), 100 * 80) << "the stored size for every picture";
  clock.Advance(2000);
  ASSERT_TRUE(WaitFor([&] { return Screen(form).pixelColor(anchor.center()) == QColor(Qt::red); }))
      << "the next round";
  EXPECT_TRUE(world.errors.empty()) << test_support::Texts(world.errors);
}

TEST_F(SaverFolderTest, ASmallerPictureLeavesNoPartOfTheOneBefore) {
  AddPicture("1.png", Qt::red, QSize(40, 30));
  AddPicture("2.png", Qt::green, QSize(20, 10));
  design::SaverSettings design = ImageDesign({}, 100, 80, 5);
  design.Folder = Folder();
  design.Fit = 3;  // each picture at its own size
  world.Store(design);
  test_support::FakeClock clock;
  TSaverForm form(world.app.get());
  form.FolderClock = &clock;
  Present(form);
  ASSERT_TRUE(WaitFor([&] { return form.ImageTimer->Enabled(); }));
  form.ImageTimer->SetEnabled(false);
  form.ImageTimerTimer();
  SaverWorld::Settle();
  // 1200 pixels is the picture's own size, where the stored 100 x 80 would give 8000.
  EXPECT_EQ(NonBlack(Screen(form), QRect(0, 0, 1024, 768)), 40 * 30);
  ASSERT_TRUE(WaitFor([&] { return form.FolderItems->Round().size() == 2; }));
  SaverWorld::Settle(50);
  clock.Advance(10000);
  // Both pictures sit in the bottom-right corner, so the green one lies wholly inside the place of
  // the red one. Were the red not erased, the count would stay at 1200 instead of falling to 200.
  ASSERT_TRUE(WaitFor([&] { return NonBlack(Screen(form), QRect(0, 0, 1024, 768)) == 20 * 10; }))
      << NonBlack(Screen(form), QRect(0, 0, 1024, 768)) << " pixels drawn";
  // The middle of the green picture, which covers columns 1004 to 1023 and rows 758 to 767.
  EXPECT_EQ(Screen(form).pixelColor(1024 - 10, 768 - 5), QColor(Qt::green));
}

TEST_F(SaverFolderTest, AFolderThatIsNotThereGetsTheMissingFilesErrorBox) {
  struct Case {
    const char* name;
    bool video;
    QString message;
  };
  // The parent folder exists and only its last part is missing.
  const std::string gone = Folder() + "/gone";
  const Case cases[] = {
      {"video", true,
       QStringLiteral("The video folder %1 does not exist.").arg(QString::fromStdString(gone))},
      {"image", false, QStringLiteral("Cannot open folder %1.").arg(QString::fromStdString(gone))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one world, so the first case's error would otherwise end the second case's
    // wait at once and be compared with the wrong message.
    world.errors.clear();
    design::SaverSettings design = c.video ? VideoDesign() : ImageDesign({}, 100, 80, 5);
    design.Folder = gone;
    world.Store(design);
    TSaverForm form(world.app.get());
    form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
    Present(form);
    ASSERT_TRUE(WaitFor([&] { return !world.errors.empty(); }));
    EXPECT_EQ(world.errors[0].text, c.message);
    // The missing folder is noticed before the player's back end is asked to open anything.
    EXPECT_TRUE(media->opened.empty());
    EXPECT_FALSE(form.ImageTimer->Enabled());
  }
}

TEST_F(SaverFolderTest, OneVideoWithRandomStartStartsSomewhereNewEachRun) {
  const QString file = QDir(world.dir.path()).filePath(QStringLiteral("one.avi"));
  {
    // The inner block closes the file, and so flushes it, before any form opens it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("frames come from the fake back end") > 0);
  }
  design::SaverSettings design = VideoDesign();
  // VideoDesign names a folder, which has to be emptied for the single file to be the one shown.
  design.Folder.clear();
  design.FileName = file.toStdString();
  design.RandomStart = true;
  world.Store(design);
  std::set<double> fractions;
  for (int run = 0; run < 5; ++run) {
    TSaverForm form(world.app.get());
    form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
    Present(form);
    form.hide();
  }
  // One start for each of the five forms. They are recorded during the show itself, so no wait is
  // needed.
  ASSERT_EQ(media->startFractions.size(), 5u);
  for (double f : media->startFractions) {
    EXPECT_GE(f, 0.0);
    EXPECT_LT(f, 1.0);
  }
  fractions.insert(media->startFractions.begin(), media->startFractions.end());
  // A set keeps equal values once, so this allows one repeat among the five random starts.
  EXPECT_GE(fractions.size(), 4u) << "five runs, nearly always five different starts";
  // Without a random start, the first frame.
  design.RandomStart = false;
  world.Store(design);
  TSaverForm form(world.app.get());
  form.MediaPlayer1->UseSource(test::FakeMedia::Maker(media));
  Present(form);
  // The last entry belongs to this sixth show, as the record runs on across all the forms.
  EXPECT_EQ(media->startFractions.back(), 0.0);
}

}  // namespace
}  // namespace brisolet::saver_test
