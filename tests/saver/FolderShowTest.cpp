// The folder show on its own: which files of a folder it hands on and in what order, round after
// round with the folder listed again at each round's end, what it says on standard error (one line
// per file that fails, one for a folder with nothing to show), a folder that is not there, and the
// pictures' pace on a clock the test moves. The listing and the loading run on threads of their
// own; the tests wait for their results, each wait bounded.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "saver/FolderShow.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempDir.h"

namespace brisolet {
namespace {

namespace fs = std::filesystem;
using files::MediaKind;
using test_support::FakeClock;
using test_support::TempDir;
using test_support::WriteBytes;

// Drives a FolderShow over small files written into a temporary folder and compares what it hands
// on with expected names. Make builds the show with handlers that append to items and unreadable;
// Fetch then asks for a video, Start sets pictures going, and WaitFor runs the event loop until a
// result is in. Shown and Failed tell the show how a video fared, which decides whether the next
// round must wait. The show's time moves by FakeClock, while WaitFor's limit is real time.
// ListKind and LoadFolderPicture are also called directly, without a show.
const std::string kAvi = std::string("RIFF\x10\0\0\0AVI LIST", 16);
const std::string kText = "not a video, whatever its name says\n";

// Keeps the calling thread's event loop turning, so that queued results can reach the handlers
// while the test waits. The limit is in real milliseconds and has nothing to do with FakeClock.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  // The condition is tested before the deadline, so a result that arrives in the last slice of
  // events still counts as success.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The format is passed explicitly, so the file name may lie about the content or have no
// extension. ASSERT_TRUE in a helper leaves the helper, not the test, so after a failed save the
// test still runs on.
void WritePicture(const fs::path& file, QColor colour, const char* format = "PNG") {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format));
}

std::string Base(const std::string& name) { return fs::path(name).filename().string(); }

// A folder show over a temporary folder, recording what it hands on.
class FolderShowTest : public ::testing::Test {
 protected:
  // Replaces the fixture's show but leaves items and unreadable as they were, so a test that calls
  // this in a loop clears them itself. Folder is copied into the setup here and must be set
  // beforehand.
  FolderShow& Make(MediaKind kind, design::PlayOrder order = design::PlayOrder::ByName,
                   std::uint64_t seed = 1, bool randomStart = false) {
    FolderShow::Setup setup;
    setup.folder = folder.string();
    setup.kind = kind;
    setup.order = order;
    setup.seed = seed;
    setup.randomStart = randomStart;
    setup.pictureTime = std::chrono::milliseconds(3000);
    // The show gets a pointer, so the clock has to outlive it; being declared before show, it is
    // destroyed after it.
    setup.clock = &clock;
    show = std::make_unique<FolderShow>(setup);
    // The handlers are attached before Fetch or Start is called, so the first result already finds
    // them.
    show->OnItem = [this](const FolderShow::Item& item) { items.push_back(item); };
    show->OnUnreadable = [this](files::ListingStatus status, files::SystemError) {
      unreadable.push_back(status);
    };
    return *show;
  }
  // Asks for the next video and waits for it; its file name.
  std::string NextVideo() {
    // The count is taken before the request, so an older item cannot pass for the answer. On a
    // timeout the placeholder text is returned, and the comparison in the test fails with a
    // readable value.
    const std::size_t before = items.size();
    show->Fetch();
    if (!WaitFor([&] { return items.size() > before; })) return "(none came)";
    return Base(items.back().name);
  }
  // The result has exactly count entries even if some requests time out, so callers may index and
  // slice it without checking its size.
  std::vector<std::string> NextVideos(int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back(NextVideo());
    return names;
  }

  // Declared before folder, whose initialiser uses its path.
  TempDir dir;
  fs::path folder = dir.path() / "shown";
  FakeClock clock;
  std::unique_ptr<FolderShow> show;
  std::vector<FolderShow::Item> items;
  std::vector<files::ListingStatus> unreadable;

  // Creates the folder empty; a test that needs a different path assigns folder before calling
  // Make.
  void SetUp() override { fs::create_directory(folder); }
};

TEST_F(FolderShowTest, ListsOnlyTheFilesOfTheKindAskedForByTheirContent) {
  WriteBytes(folder / "a.avi", kAvi);
  WriteBytes(folder / "video named.jpg", kAvi);
  WriteBytes(folder / "notes.avi", kText);
  WritePicture(folder / "p.png", Qt::red);
  WritePicture(folder / "photo without extension", Qt::red, "JPEG");
  fs::create_directory(folder / "sub");
  // A real video one level down: its absence from the expected names shows that subfolders are not
  // searched.
  WriteBytes(folder / "sub" / "deeper.avi", kAvi);
  struct Case {
    MediaKind kind;
    std::vector<std::string> names;
  };
  const Case cases[] = {{MediaKind::Video, {"a.avi", "video named.jpg"}},
                        {MediaKind::Picture, {"p.png", "photo without extension"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(files::MediaKindName(c.kind));
    FolderShow::Listed listed = FolderShow::ListKind(folder.string(), c.kind);
    EXPECT_EQ(listed.status, files::ListingStatus::Listed);
    // Sorted here because the test makes no demand on the order in which ListKind returns names.
    std::sort(listed.names.begin(), listed.names.end());
    EXPECT_EQ(listed.names, c.names);
  }
}

// The expected order compares numbers by value and letters regardless of case: 2 comes before 10
// and a before B. A plain byte comparison would give 10, 2, B, a.
TEST_F(FolderShowTest, VideosComeByNameRoundAfterRoundTheFolderListedAtEachEnd) {
  for (const char* name : {"10.avi", "2.avi", "B.avi", "a.avi"}) WriteBytes(folder / name, kAvi);
  WriteBytes(folder / "readme.txt", kText);
  Make(MediaKind::Video);
  EXPECT_EQ(NextVideos(4), (std::vector<std::string>{"2.avi", "10.avi", "a.avi", "B.avi"}));
  // Handing on the fourth and last name does not list the folder again; the fifth request does,
  // and the count becomes 2.
  EXPECT_EQ(show->Listings(), 1);
  EXPECT_EQ(NextVideo(), "2.avi") << "the second round starts from the first name again";
  EXPECT_EQ(show->Listings(), 2);
  EXPECT_TRUE(unreadable.empty());
  EXPECT_TRUE(show->Said().empty());
}

TEST_F(FolderShowTest, AFileAddedDuringARoundComesInTheNextAndARemovedOneNoMore) {
  for (const char* name : {"a.avi", "c.avi", "d.avi"}) WriteBytes(folder / name, kAvi);
  Make(MediaKind::Video);
  EXPECT_EQ(NextVideo(), "a.avi");
  WriteBytes(folder / "b.avi", kAvi);
  // d.avi is still expected in this round although it is gone: a video's name is handed on from
  // the round's list, without a new look at the disk.
  fs::remove(folder / "d.avi");
  EXPECT_EQ(NextVideos(2), (std::vector<std::string>{"c.avi", "d.avi"}))
      << "the round goes on as it was listed";
  EXPECT_EQ(NextVideos(3), (std::vector<std::string>{"a.avi", "b.avi", "c.avi"}));
}

TEST_F(FolderShowTest, ShuffledRoundsHoldEveryFileOnceAndNeverTheSameTwiceInARow) {
  for (const char* name : {"a.avi", "b.avi", "c.avi"}) WriteBytes(folder / name, kAvi);
  for (std::uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    items.clear();
    Make(MediaKind::Video, design::PlayOrder::Shuffled, seed);
    // Nine requests over three files make three whole rounds.
    const std::vector<std::string> shown = NextVideos(9);
    for (std::size_t round = 0; round < 3; ++round) {
      // Cuts out one round: round 1 covers indexes 3 to 5. Sorting removes the shuffle, so what is
      // compared is which files came, not their order.
      std::vector<std::string> names(shown.begin() + 3 * round, shown.begin() + 3 * round + 3);
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"a.avi", "b.avi", "c.avi"})) << "round " << round;
    }
    // Runs across the round borders too: shown[3] against shown[2] checks that a new round does
    // not open with the file that closed the one before.
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "at " << i;
  }
}

TEST_F(FolderShowTest, ARandomStartBeginsTheRunAtARandomFileAndKeepsTheOrderByName) {
  const std::vector<std::string> names{"a.avi", "b.avi", "c.avi", "d.avi", "e.avi"};
  for (const std::string& name : names) WriteBytes(folder / name, kAvi);
  std::set<std::string> firsts;
  for (std::uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    items.clear();
    Make(MediaKind::Video, design::PlayOrder::ByName, seed, true);
    // Seven requests over five names force the run past the end of the list, wherever it began.
    const std::vector<std::string> shown = NextVideos(7);
    firsts.insert(shown[0]);
    // From there on the names in turn, round after round.
    const auto at = std::find(names.begin(), names.end(), shown[0]) - names.begin();
    // If the first file is d.avi, at is 3 and the expected names are d, e, a, b, c, d, e. Should
    // no file have come, find returns the end, at is 5, and the remainder keeps the index in
    // range, so the test fails by comparison.
    for (std::size_t i = 0; i < shown.size(); ++i)
      EXPECT_EQ(shown[i], names[(static_cast<std::size_t>(at) + i) % names.size()]) << "at " << i;
  }
  EXPECT_GE(firsts.size(), 3u) << "ten seeds, hardly any different first file";
}

TEST_F(FolderShowTest, AFileThatFailsIsSaidOnceForTheRun) {
  for (const char* name : {"a.avi", "b.avi"}) WriteBytes(folder / name, kAvi);
  Make(MediaKind::Video);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(NextVideo(), "a.avi");
    // Reporting a.avi as shown keeps the round from counting as one in which nothing could be
    // shown, which would add a line and a wait before the next round.
    show->Shown(items.back().name);
    EXPECT_EQ(NextVideo(), "b.avi");
    show->Failed(items.back().name, "The file " + items.back().name + " is not a playable video");
  }
  // b.avi failed in three rounds but has one line. The show adds "; it is skipped" to the message
  // passed to Failed.
  ASSERT_EQ(show->Said().size(), 1u);
  EXPECT_EQ(show->Said()[0],
            "The file " + (folder / "b.avi").string() + " is not a playable video; it is skipped");
}

TEST_F(FolderShowTest, AFolderWithNothingToShowIsSaidOnceAndListedAgainAWhileLater) {
  WriteBytes(folder / "notes.txt", kText);
  Make(MediaKind::Video);
  show->Fetch();
  // The listing count and the line said are awaited separately, so the test does not depend on
  // both appearing at the same moment.
  ASSERT_TRUE(WaitFor([&] { return show->Listings() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return !show->Said().empty(); }));
  EXPECT_EQ(show->Said()[0], "the folder " + folder.string() + " holds no video the saver can show");
  // Nothing more until the wait is over.
  clock.Advance(FolderShow::kRelistTime - std::chrono::milliseconds(1));
  QCoreApplication::processEvents();
  // One millisecond short of the wait there is still one listing; the next advance of 1 reaches
  // the limit exactly.
  EXPECT_EQ(show->Listings(), 1);
  clock.Advance(1);
  ASSERT_TRUE(WaitFor([&] { return show->Listings() == 2; }));
  // Still nothing: not said again. Then a video comes.
  WriteBytes(folder / "new.avi", kAvi);
  // No further Fetch is made: the request from the start of the test is still open, and the new
  // video answers it.
  clock.Advance(FolderShow::kRelistTime);
  ASSERT_TRUE(WaitFor([&] { return items.size() == 1; }));
  EXPECT_EQ(Base(items[0].name), "new.avi");
  EXPECT_EQ(show->Said().size(), 1u);
  EXPECT_TRUE(unreadable.empty());
}

// Both files are reported as failed, so the third request finds a round without a single success.
// Going straight on would cycle through broken files without a pause.
TEST_F(FolderShowTest, ARoundOfWhichNothingCouldBeShownWaitsBeforeTheNext) {
  for (const char* name : {"a.avi", "b.avi"}) WriteBytes(folder / name, kAvi);
  Make(MediaKind::Video);
  for (const char* name : {"a.avi", "b.avi"}) {
    ASSERT_EQ(NextVideo(), name);
    show->Failed(items.back().name, "broken");
  }
  show->Fetch();
  // Two lines for the files and a third for the folder.
  ASSERT_TRUE(WaitFor([&] { return show->Said().size() == 3; }));
  EXPECT_EQ(show->Said()[2], "nothing in the folder " + folder.string() + " could be shown");
  QCoreApplication::processEvents();
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(show->Listings(), 1);
  // The same open request is answered once the wait is over, and files that failed earlier are
  // tried again, beginning with a.avi.
  clock.Advance(FolderShow::kRelistTime);
  ASSERT_TRUE(WaitFor([&] { return items.size() == 3; }));
  EXPECT_EQ(Base(items[2].name), "a.avi");
}

TEST_F(FolderShowTest, NoFolderToReadIsToldOnceAndNothingFollows) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;
    files::ListingStatus status;
  };
  const Case cases[] = {
      {"missing", [](const fs::path& d) { return d / "gone"; }, files::ListingStatus::Missing},
      {"a file",
       [](const fs::path& d) {
         WriteBytes(d / "file.avi", kAvi);
         return d / "file.avi";
       },
       files::ListingStatus::NotAFolder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unreadable.clear();
    items.clear();
    // Make reads folder, so the path under test has to be in place before it. The folder made by
    // SetUp is left unused here.
    folder = c.make(dir.path());
    Make(MediaKind::Video);
    show->Fetch();
    ASSERT_TRUE(WaitFor([&] { return !unreadable.empty(); }));
    EXPECT_EQ(unreadable, std::vector<files::ListingStatus>{c.status});
    show->Fetch();
    // Twice the relisting time passes and the count stays at 1: unlike an empty folder, an
    // unreadable one is not tried again, even after another Fetch.
    clock.Advance(FolderShow::kRelistTime * 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(show->Listings(), 1);
    EXPECT_TRUE(items.empty());
  }
}

// After Start the pictures follow one another by the clock, without a Fetch from the test.
TEST_F(FolderShowTest, PicturesComeLoadedEachAfterTheOneBeforeHasStoodItsTime) {
  WritePicture(folder / "1.png", Qt::red);
  WritePicture(folder / "2.jpg", Qt::green, "JPEG");
  WritePicture(folder / "3.bmp", Qt::blue, "BMP");
  Make(MediaKind::Picture);
  show->Start();
  ASSERT_TRUE(WaitFor([&] { return items.size() == 1; }));
  EXPECT_EQ(Base(items[0].name), "1.png");
  EXPECT_EQ(items[0].picture.pixelColor(0, 0), QColor(Qt::red));
  // The second is loaded meanwhile, and handed on when the first has stood 3 s, not before.
  ASSERT_TRUE(WaitFor([&] { return show->Round().size() == 3; }));
  clock.Advance(2999);
  // Delivers whatever is already due or queued, so that a picture handed on too early would be in
  // items before the check.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(items.size(), 1u);
  clock.Advance(1);
  ASSERT_TRUE(WaitFor([&] { return items.size() == 2; }));
  // Compared by name alone: JPEG is lossy, so its pixel need not be exactly the green that was
  // written.
  EXPECT_EQ(Base(items[1].name), "2.jpg");
  clock.Advance(3000);
  ASSERT_TRUE(WaitFor([&] { return items.size() == 3; }));
  EXPECT_EQ(items[2].picture.pixelColor(0, 0), QColor(Qt::blue));
  clock.Advance(3000);
  ASSERT_TRUE(WaitFor([&] { return items.size() == 4; }));
  EXPECT_EQ(Base(items[3].name), "1.png") << "the next round";
}

// The signature is enough for the listing to take 2.png for a picture, so the failure comes later,
// at loading.
TEST_F(FolderShowTest, APictureThatDoesNotLoadIsSkippedWithOneLine) {
  WritePicture(folder / "1.png", Qt::red);
  // A PNG's signature and nothing after it.
  WriteBytes(folder / "2.png", std::string("\x89PNG\r\n\x1A\n", 8));
  WritePicture(folder / "3.png", Qt::blue);
  Make(MediaKind::Picture);
  show->Start();
  ASSERT_TRUE(WaitFor([&] { return items.size() == 1; }));
  // A single picture time leads from 1.png to 3.png: the skipped file takes up no showing time of
  // its own.
  clock.Advance(3000);
  ASSERT_TRUE(WaitFor([&] { return items.size() == 2; }));
  EXPECT_EQ(Base(items[1].name), "3.png");
  ASSERT_EQ(show->Said().size(), 1u);
  EXPECT_NE(show->Said()[0].find("2.png"), std::string::npos) << show->Said()[0];
  EXPECT_NE(show->Said()[0].find("it is skipped"), std::string::npos) << show->Said()[0];
}

TEST(FolderShowPicture, IsLoadedByItsContentFromARegularFileOnly) {
  TempDir dir;
  // PNG data under a video's name, so success here depends on the content rather than the
  // extension.
  WritePicture(dir.path() / "named.avi", Qt::green);
  std::string why;
  const QImage loaded = FolderShow::LoadFolderPicture((dir.path() / "named.avi").string(), why);
  ASSERT_FALSE(loaded.isNull()) << why;
  EXPECT_EQ(loaded.pixelColor(0, 0), QColor(Qt::green));
  // What the listing found a picture may be something else by the time it is loaded.
  struct Case {
    const char* name;
    // Creates the object inside the given folder and returns its path. It runs when the case's
    // turn comes, not when the table is built.
    std::function<fs::path(const fs::path& dir)> make;
    const char* says;
  };
  const Case cases[] = {
      {"gone", [](const fs::path& d) { return d / "gone.png"; }, "cannot be opened"},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "folder.png");
         return d / "folder.png";
       },
       "not a regular file"},
#ifndef _WIN32
      {"a pipe",
       [](const fs::path& d) {
         // Opening a pipe for reading normally blocks until a writer appears, and none does here,
         // so a plain open would hang the test.
         EXPECT_EQ(::mkfifo((d / "pipe.png").c_str(), 0600), 0);
         return d / "pipe.png";
       },
       "not a regular file"},
      {"a device", [](const fs::path&) { return fs::path("/dev/zero"); }, "not a regular file"},
#endif
      {"damaged",
       [](const fs::path& d) {
         WriteBytes(d / "cut.png", std::string("\x89PNG\r\n\x1A\n", 8));
         return d / "cut.png";
       },
       "is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    why.clear();
    const fs::path path = c.make(dir.path());
    // A null image is the sign of failure; the reason in why has to name both the trouble and the
    // full path.
    EXPECT_TRUE(FolderShow::LoadFolderPicture(path.string(), why).isNull());
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find(path.string()), std::string::npos) << why;
  }
}

TEST_F(FolderShowTest, AJobThatEndsAfterItsShowHasGoneIsNotHeard) {
  WriteBytes(folder / "a.avi", kAvi);
  Make(MediaKind::Video);
  show->Fetch();
  // Fetch returns without waiting for its listing, so the show is destroyed while that job may
  // still be running.
  show.reset();
  // A second show of the same folder, whose listing starts later than the first one's and ends
  // after it: had the first one's result reached the show that went, it would crash or hand an
  // item on.
  Make(MediaKind::Video);
  EXPECT_EQ(NextVideo(), "a.avi");
  QCoreApplication::sendPostedEvents();
  // Handlers of both shows append to the same items, so a late result from the first would make a
  // second entry.
  EXPECT_EQ(items.size(), 1u);
}

}  // namespace
}  // namespace brisolet
