// The Fit page's folder controls: the folder chosen in the folder dialog and shown by its path, its
// order, picture time and random start read and written with the working copy, the count of its
// videos and pictures made off the GUI thread, and the folder's first file in the picture of the
// monitors.
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "designer/ScreensPage.h"
#include "designer/ScreensPicture.h"
#include "platform/controls/Label.h"
#include "platform/media/MediaPlayer.h"
#include "tests/designer/FilePageFixture.h"
#include "tests/platform/MediaFixtures.h"

namespace brisolet::testing {
namespace {

using platform::TFileDialogRequest;

// A counter that holds the counting thread until the test lets it go, and notes the thread it ran
// on and the folders it was given.
class HeldCounter {
 public:
  // Held by shared_ptr on both sides: by the counter object and by each function Counter() hands
  // out. The mutex guards all the fields, since the test reads them while a counting thread
  // writes.
  struct State {
    std::mutex mutex;
    std::condition_variable released;
    // Once set it stays set, so a count begun after Release() runs straight through without
    // waiting.
    bool go = false;
    std::vector<std::string> folders;
    std::vector<std::thread::id> threads;
    // Raised inside the counting function before it returns, so a value of 1 says the wait is
    // over, not that the page has received the answer.
    int finished = 0;
  };

  // Each function returned takes its own copy of the shared state, so a counting thread can
  // outlive the HeldCounter and still have a valid mutex to wait on. The superseded question is
  // ignored on purpose: a held count stays held even after a newer choice.
  TFolderCounter Counter(TFolderCount answer) {
    return [state = state_, answer](const std::string& folder, const std::function<bool()>&) {
      // A unique_lock because the wait has to give the mutex up. While the thread is held the
      // mutex is free, which is what lets Started() and Thread() answer the test.
      std::unique_lock lock(state->mutex);
      state->folders.push_back(folder);
      state->threads.push_back(std::this_thread::get_id());
      // The predicate covers spurious wake-ups and also a Release() that came before the wait
      // began: go is already true then and the wait returns at once.
      state->released.wait(lock, [&] { return state->go; });
      ++state->finished;
      return answer;
    };
  }
  void Release() {
    {
      // The flag changes under the mutex. Without it the change could fall between a waiter's look
      // at go and its going to sleep, and the notification would be lost.
      const std::lock_guard lock(state_->mutex);
      state_->go = true;
    }
    // Sent after the inner block has let the mutex go, so a woken thread can take it without
    // blocking again.
    state_->released.notify_all();
  }
  // The folder is noted before the wait, so this counts the looks that have begun, held or not.
  // Tests wait for it to reach 1 before they rely on a count being in progress.
  std::size_t Started() const {
    const std::lock_guard lock(state_->mutex);
    return state_->folders.size();
  }
  int Finished() const {
    const std::lock_guard lock(state_->mutex);
    return state_->finished;
  }
  // The index must be below Started(): at() throws for a count that has not begun yet.
  std::thread::id Thread(std::size_t i) const {
    const std::lock_guard lock(state_->mutex);
    return state_->threads.at(i);
  }
  // A test that ends with the thread still held lets it go.
  ~HeldCounter() { Release(); }

 private:
  // A HeldCounter is a local of the test body, so it is destroyed, and lets its thread go, before
  // the fixture's dialog goes. In the other order a dialog that waits for its count would wait for
  // ever.
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// mkpath makes the missing parents too, so a name may hold slashes ("a/b/c" makes three levels),
// and a folder that is already there is no failure.
QString MakeFolderIn(const QString& parent, const QString& name) {
  const QString path = QDir(parent).filePath(name);
  EXPECT_TRUE(QDir().mkpath(path));
  return path;
}
// The format is given apart from the path, so the content need not match the extension; the count
// tests use this to write a JPEG under a .txt name. PNG and BMP keep the colour exactly, so tests
// can compare pixels for equality.
void WritePicture(const QString& path, QColor colour, const char* format) {
  QImage image(40, 30, QImage::Format_RGB32);
  image.fill(colour);
  EXPECT_TRUE(image.save(path, format)) << path.toStdString();
}
// Binary mode writes the text byte for byte. The temporary stream closes at the end of the
// statement, so the file is complete before a count can look at it.
void WriteText(const QString& path, const std::string& text) {
  std::ofstream(path.toStdString(), std::ios::binary) << text;
}
// All the colours given are the same, so whichever frame a test catches has the colour it expects.
// Callers check the returned path, where an empty one means no video was made.
QString Video(const QString& dir, const QString& name, QColor colour) {
  return test::MakeVideo(dir, name, QStringLiteral("mjpeg"), QSize(160, 120), 10, {colour, colour, colour});
}

class FolderControlsTest : public FilePageTest {
 protected:
  // The dialog with the folder dialog answered by the test's fake.
  void OpenWithFolderDialog() {
    // The fake driver goes in before the form is shown, so no press can reach a real folder
    // dialog. A failed ASSERT here leaves only this helper, not the test that called it. Tests
    // that need stored values call StoreWith first.
    MakeApp();
    app->CreateForm(AllertForm);
    MakeForm();
    form->FolderDialog.SetDriver(files);
    ShowForm();
    ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
    ShowPage("ScreensSheet");
  }
  // The settings file is opened for appending, so the design just written stays and the extra
  // lines follow it. Each line in added brings its own newline; an empty string adds nothing.
  void StoreWith(const std::vector<std::string>& overrides, const std::string& added) {
    WriteDesign(overrides);
    std::ofstream(settingsFile, std::ios::app) << added;
  }
  TScreensPage& Page() { return *form->ScreensPage; }
  // The folder chosen in the folder dialog (an empty path cancels it).
  void ChooseFolder(const QString& path) {
    // The answer has to be in place before the press, because the press itself runs the dialog and
    // takes the answer.
    files->Answer(path);
    Press("BtnChooseFolder");
  }
  // The count arrives from another thread, so a test waits here before it reads CountLine(); until
  // then the label still shows the counting text.
  bool CountDone() {
    return WaitUntil([&] { return !Page().Counting(); });
  }
  QString CountLine() { return Find<QLabel>("LabelFolderCount")->text(); }

  QString MakeFolder(const QString& name) { return MakeFolderIn(work.path(), name); }
};

// The stored values are on the page when it opens, and each control writes its own back.
struct StoredFolderCase {
  const char* name;
  // Whole lines as the settings file holds them, each with its newline. The folder is not among
  // them, because its path is known only when the test runs.
  std::string added;  // the values after the seventeen
  bool shuffled;
  bool randomStart;
  // What the spin box must show: 10 where no picture time is stored.
  int seconds;
  // Also decides whether the test stores a folder at all, since having a folder is what enables
  // these controls.
  bool folderControlsOn;
};

class FolderControlsFillTest : public FolderControlsTest,
                               public ::testing::WithParamInterface<StoredFolderCase> {};

TEST_P(FolderControlsFillTest, TheStoredValuesAreOnThePage) {
  const StoredFolderCase& c = GetParam();
  const std::string folder = MakeFolder(QStringLiteral("shows")).toStdString();
  std::string added = c.added;
  // Added at run time, once the work folder's path is known. Without this line the same folder
  // exists on disk but the design does not use it.
  if (c.folderControlsOn) added += "\"Folder\"=\"" + folder + "\"\n";
  StoreWith({}, added);
  OpenWithFolderDialog();
  EXPECT_EQ(Find<QRadioButton>("RbtByName")->isChecked(), !c.shuffled);
  EXPECT_EQ(Find<QRadioButton>("RbtShuffled")->isChecked(), c.shuffled);
  EXPECT_EQ(Find<QCheckBox>("ChkRandomStart")->isChecked(), c.randomStart);
  EXPECT_EQ(Find<QSpinBox>("SpnPictureSeconds")->value(), c.seconds);
  // The order and the picture time are a folder's only; the random start also starts one video.
  for (const char* name : {"BtnNoFolder", "RbtByName", "RbtShuffled", "SpnPictureSeconds"})
    EXPECT_EQ(Find<QWidget>(name)->isEnabled(), c.folderControlsOn) << name;
  EXPECT_TRUE(Find<QWidget>("ChkRandomStart")->isEnabled());
  // The path is compared through Path() and the tooltip, not text(), because the label may shorten
  // what it displays when the path is long.
  auto* label = Find<platform::TLabel>("LabelFolder");
  if (c.folderControlsOn) {
    EXPECT_EQ(label->Path().toStdString(), folder);
    EXPECT_EQ(label->toolTip().toStdString(), folder);
  } else {
    EXPECT_EQ(label->text(), QStringLiteral("None: the design's one file"));
    EXPECT_TRUE(label->toolTip().isEmpty());
  }
  // The fill wrote nothing back: the working copy holds what was read.
  EXPECT_EQ(form->WorkingCopy.Order, c.shuffled ? 1 : 0);
  EXPECT_EQ(form->WorkingCopy.RandomStart, c.randomStart);
  EXPECT_EQ(form->WorkingCopy.PictureSeconds, c.seconds);
}

// The cases cover the defaults with and without a folder, both ends of the picture time, and a
// random start with no folder. The longest time is hexadecimal 15180, which is 86400 seconds, or
// 24 * 60 * 60.
INSTANTIATE_TEST_SUITE_P(
    Stored, FolderControlsFillTest,
    ::testing::Values(StoredFolderCase{"NoneStored", "", false, false, 10, false},
                      StoredFolderCase{"AFolderByName", "", false, false, 10, true},
                      StoredFolderCase{"ShuffledRandomADay",
                                       "\"Order\"=dword:00000001\n\"RandomStart\"=dword:00000001\n"
                                       "\"PictureSeconds\"=dword:00015180\n",
                                       true, true, 86400, true},
                      StoredFolderCase{"RandomStartWithoutFolder", "\"RandomStart\"=dword:00000001\n", false,
                                       true, 10, false},
                      StoredFolderCase{"OneSecond", "\"PictureSeconds\"=dword:00000001\n", false, false, 1,
                                       true}),
    [](const ::testing::TestParamInfo<StoredFolderCase>& info) { return std::string(info.param.name); });

struct ControlCase {
  const char* name;
  // Gets the whole dialog and finds its control by object name, so a case can be written without
  // the fixture's helpers.
  std::function<void(QWidget& dialog)> act;
  // Asked right after act and before OK, so it shows that the control writes the working copy at
  // once.
  std::function<bool(const design::SaverSettings&)> wrote;
  const char* stored;  // the line OK stores for it
};

class FolderControlsWriteTest : public FolderControlsTest,
                                public ::testing::WithParamInterface<ControlCase> {};

TEST_P(FolderControlsWriteTest, EachControlWritesTheWorkingCopyAndOkStoresIt) {
  const ControlCase& c = GetParam();
  const QString folder = MakeFolder(QStringLiteral("shows"));
  OpenWithFolderDialog();
  // The folder comes first because the order buttons and the seconds box are disabled without one,
  // and a disabled control would ignore the click or the keys.
  ChooseFolder(folder);
  ASSERT_EQ(form->WorkingCopy.Folder, folder.toStdString());
  c.act(*form);
  EXPECT_TRUE(c.wrote(form->WorkingCopy));
  EXPECT_FALSE(SettingsExist()) << "nothing is stored before OK";
  // Up to here the settings file must not exist. OK is what turns the working copy into stored
  // lines, so the two checks after it look at the file and no longer at the working copy.
  form->BtnOkClick();
  EXPECT_TRUE(Stored(c.stored)) << SettingsText();
  EXPECT_TRUE(Stored("\"Folder\"=\"" + RegText(folder) + "\"")) << SettingsText();
}

// A click on the button's circle or the box's square, where the mouse chooses it.
void ClickButton(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(7, 8)); }

// Gives the box the focus each time it is asked for, so that the keys that follow act on it as
// they would for a user.
QSpinBox* Seconds(QWidget& dialog) {
  auto* spin = dialog.findChild<QSpinBox*>(QStringLiteral("SpnPictureSeconds"));
  spin->setFocus();
  return spin;
}
// The text goes into the line edit inside the spin box. Selecting all first makes the typing
// replace the value: without it the digits would join the 10 already there.
void TypeSeconds(QWidget& dialog, const QString& text) {
  QLineEdit* edit = Seconds(dialog)->findChild<QLineEdit*>();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// Each case starts from the default of 10 seconds, by name and without random start, and pairs an
// action with its value and stored form: 90 is stored as 5a, and one step up from 10 gives 11,
// stored as 0b.
INSTANTIATE_TEST_SUITE_P(
    Controls, FolderControlsWriteTest,
    ::testing::Values(
        ControlCase{
            "Shuffled",
            [](QWidget& d) { ClickButton(d.findChild<QRadioButton*>(QStringLiteral("RbtShuffled"))); },
            [](const design::SaverSettings& s) { return s.Order == 1; }, "\"Order\"=dword:00000001"},
        ControlCase{
            "RandomStart",
            [](QWidget& d) { ClickButton(d.findChild<QCheckBox*>(QStringLiteral("ChkRandomStart"))); },
            [](const design::SaverSettings& s) { return s.RandomStart; }, "\"RandomStart\"=dword:00000001"},
        ControlCase{"SecondsTyped", [](QWidget& d) { TypeSeconds(d, QStringLiteral("90")); },
                    [](const design::SaverSettings& s) { return s.PictureSeconds == 90; },
                    "\"PictureSeconds\"=dword:0000005a"},
        ControlCase{"SecondsStepUp", [](QWidget& d) { QTest::keyClick(Seconds(d), Qt::Key_Up); },
                    [](const design::SaverSettings& s) { return s.PictureSeconds == 11; },
                    "\"PictureSeconds\"=dword:0000000b"},
        ControlCase{"SecondsNoMoreThanADay",
                    [](QWidget& d) {
                      // Starts at the top of the range. Up would add 1 and Page Up 10 more, giving
                      // 86411, but the box holds at its maximum and the value stays 86400.
                      TypeSeconds(d, QStringLiteral("86400"));
                      QTest::keyClick(Seconds(d), Qt::Key_Up);
                      QTest::keyClick(Seconds(d), Qt::Key_PageUp);
                    },
                    [](const design::SaverSettings& s) { return s.PictureSeconds == 86400; },
                    "\"PictureSeconds\"=dword:00015180"},
        ControlCase{"SecondsNoLessThanOne",
                    [](QWidget& d) {
                      // The lower end: one step down from 1 would give 0, which the box refuses,
                      // so 1 is what gets stored.
                      TypeSeconds(d, QStringLiteral("1"));
                      QTest::keyClick(Seconds(d), Qt::Key_Down);
                    },
                    [](const design::SaverSettings& s) { return s.PictureSeconds == 1; },
                    "\"PictureSeconds\"=dword:00000001"}),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

// The folder dialog asks for a folder, opens on the one held, and a cancel keeps it; choosing one
// leaves the design's own files alone, and No folder goes back to them.
TEST_F(FolderControlsTest, TheFolderDialogChoosesAndNoFolderClears) {
  const QString video = Video(work.path(), QStringLiteral("own.avi"), Qt::red);
  ASSERT_FALSE(video.isEmpty());
  const QString picture = WriteBitmap(QStringLiteral("own.bmp"), 20, 10);
  // Both the video and the picture are stored, so the test can see that choosing a folder changes
  // neither of them, whichever one the design shows.
  StoreWith({"\"FileName\"=\"" + RegText(video) + "\"", "\"ImageFile\"=\"" + RegText(picture) + "\""}, "");
  OpenWithFolderDialog();
  const QString first = MakeFolder(QStringLiteral("first"));
  const QString second = MakeFolder(QStringLiteral("second"));
  ChooseFolder(first);
  ASSERT_FALSE(files->requests.empty());
  EXPECT_EQ(files->requests.back().kind, TFileDialogRequest::Kind::Folder);
  EXPECT_EQ(files->requests.back().folder, platform::StartFolderPath(platform::TStartFolder::Videos))
      << "a video design's folder dialog starts in the user's videos";
  EXPECT_TRUE(files->requests.back().fileName.isEmpty());
  EXPECT_EQ(form->WorkingCopy.Folder, first.toStdString());
  EXPECT_EQ(form->WorkingCopy.FileName, video.toStdString());
  EXPECT_EQ(form->WorkingCopy.ImageFile, picture.toStdString());
  // The player of the design's own video keeps its file too: a folder's video plays in a separate
  // player.
  EXPECT_EQ(form->MediaPlayer1->FileName(), video.toStdString());
  ChooseFolder(second);
  // Compared as QDir values, so two spellings of the same directory, such as one with a trailing
  // slash, count as equal.
  EXPECT_EQ(QDir(files->requests.back().folder), QDir(first)) << "it opens on the folder held";
  EXPECT_EQ(form->WorkingCopy.Folder, second.toStdString());
  ChooseFolder(QString());
  EXPECT_EQ(form->WorkingCopy.Folder, second.toStdString()) << "a cancel keeps the folder";
  EXPECT_TRUE(Find<QWidget>("BtnNoFolder")->isEnabled());
  // Clearing has to undo everything the folder brought: the working copy's path, the button's
  // enabled state, the label and the count line, while the design's own file stays.
  Press("BtnNoFolder");
  EXPECT_TRUE(form->WorkingCopy.Folder.empty());
  EXPECT_FALSE(Find<QWidget>("BtnNoFolder")->isEnabled());
  EXPECT_EQ(Find<QLabel>("LabelFolder")->text(), QStringLiteral("None: the design's one file"));
  EXPECT_EQ(CountLine(), QStringLiteral("The design's one video or picture is shown"));
  EXPECT_EQ(form->WorkingCopy.FileName, video.toStdString());
  form->BtnOkClick();
  // The name is searched with its quotes, so a longer value name that merely contains the word
  // would not match.
  EXPECT_EQ(SettingsText().find("\"Folder\""), std::string::npos) << "no folder is the default, not stored";
}

// A long path loses the middle of its folders before the No folder button; the tooltip has it all.
TEST_F(FolderControlsTest, ALongPathIsClippedInTheMiddleWithTheWholeInTheTooltip) {
  OpenWithFolderDialog();
  // Three nested folders in one call, long enough that the label cannot show the whole path in its
  // width.
  const QString deep =
      MakeFolder(QStringLiteral("a-rather-long-folder-name/and-another-one-below-it/"
                                "the-holiday-pictures"));
  ChooseFolder(deep);
  auto* label = Find<platform::TLabel>("LabelFolder");
  EXPECT_EQ(label->toolTip(), deep);
  EXPECT_NE(label->text(), deep);
  // U+2026 is the single ellipsis character, put where the middle was cut. The last folder's name
  // must survive whole, as that is the part that tells folders apart.
  EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("/the-holiday-pictures"))) << label->text().toStdString();
  // right() is the last pixel column inside the label, so it may reach the button's left edge but
  // not pass it.
  EXPECT_LE(label->geometry().right(), Find<QWidget>("BtnNoFolder")->x()) << "clear of the button";
  const QString shortOne = MakeFolder(QStringLiteral("p"));
  ChooseFolder(shortOne);
  // The shortening is worked out afresh for each path. Only the end is checked, because the part
  // before it depends on where the work folder lies.
  EXPECT_TRUE(label->text().endsWith(QStringLiteral("/p"))) << label->text().toStdString();
  EXPECT_EQ(label->toolTip(), shortOne);
}

// The line counts the folder's videos and pictures by their content: a picture named .txt is one, a
// text named .avi is not, a sub-folder is not looked into.
struct CountCase {
  const char* name;
  std::function<QString(const QString& work)> make;  // the folder chosen, made in `work`
  const char* line;
};

class FolderCountTest : public FolderControlsTest, public ::testing::WithParamInterface<CountCase> {};

// No counter is set here, so the page's own one reads real files on disk. The folder is made after
// the dialog opens and is complete before it is chosen.
TEST_P(FolderCountTest, TheCountLineSaysWhatTheFolderHolds) {
  const CountCase& c = GetParam();
  OpenWithFolderDialog();
  ChooseFolder(c.make(work.path()));
  ASSERT_TRUE(CountDone());
  EXPECT_EQ(CountLine(), QString::fromUtf8(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderCountTest,
    ::testing::Values(CountCase{"Mixed",
                                [](const QString& w) {
                                  // Two videos, one.avi and two.mkv; three pictures, a.png, b.bmp
                                  // and the JPEG named .txt; two others, notes.avi and readme.
                                  // Content decides, so the extensions of two of these files
                                  // mislead on purpose.
                                  const QString dir = MakeFolderIn(w, QStringLiteral("mixed"));
                                  EXPECT_FALSE(Video(dir, QStringLiteral("one.avi"), Qt::red).isEmpty());
                                  EXPECT_FALSE(Video(dir, QStringLiteral("two.mkv"), Qt::blue).isEmpty());
                                  WritePicture(dir + QStringLiteral("/a.png"), Qt::green, "PNG");
                                  WritePicture(dir + QStringLiteral("/b.bmp"), Qt::green, "BMP");
                                  WritePicture(dir + QStringLiteral("/really-a-jpeg.txt"), Qt::green, "JPEG");
                                  WriteText(dir + QStringLiteral("/notes.avi"), "not a video at all");
                                  WriteText(dir + QStringLiteral("/readme"), "hello");
                                  // The sub-folder is neither an other file nor searched: counting
                                  // it would make three others, and looking inside would make four
                                  // pictures.
                                  EXPECT_TRUE(QDir(dir).mkdir(QStringLiteral("sub")));
                                  WritePicture(dir + QStringLiteral("/sub/inside.png"), Qt::green, "PNG");
                                  return dir;
                                },
                                "2 videos, 3 pictures (2 other files)"},
                      CountCase{"OneOfEach",
                                [](const QString& w) {
                                  const QString dir = MakeFolderIn(w, QStringLiteral("pair"));
                                  EXPECT_FALSE(Video(dir, QStringLiteral("clip.avi"), Qt::red).isEmpty());
                                  WritePicture(dir + QStringLiteral("/p.png"), Qt::green, "PNG");
                                  return dir;
                                },
                                "1 video, 1 picture"},
                      CountCase{"Empty",
                                [](const QString& w) { return MakeFolderIn(w, QStringLiteral("empty")); },
                                "The folder holds no videos or pictures"},
                      CountCase{"OnlyOthers",
                                [](const QString& w) {
                                  const QString dir = MakeFolderIn(w, QStringLiteral("texts"));
                                  // Plain text under a picture's extension is an other file, and a
                                  // single one takes the singular in the line.
                                  WriteText(dir + QStringLiteral("/a.jpg"), "text");
                                  return dir;
                                },
                                "The folder holds no videos or pictures (1 other file)"},
                      CountCase{"Missing",
                                [](const QString& w) { return QDir(w).filePath(QStringLiteral("gone")); },
                                "The folder does not exist"},
                      CountCase{"AFile",
                                [](const QString& w) {
                                  // An existing path that is not a directory gets its own message,
                                  // apart from the one for a path that does not exist.
                                  const QString file = QDir(w).filePath(QStringLiteral("plain.txt"));
                                  WriteText(file, "x");
                                  return file;
                                },
                                "This is not a folder"}),
    [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The line for each kind of look: what was counted, in its number, or why there is nothing.
struct CountTextCase {
  const char* name;
  files::ListingStatus status;
  std::size_t videos, pictures, others;
  const char* line;
};

// Runs without a dialog or files: the text depends on the TFolderCount alone, so statuses that are
// hard to bring about on a disk can be tried directly.
class FolderCountTextTest : public ::testing::TestWithParam<CountTextCase> {};

TEST_P(FolderCountTextTest, SaysWhatWasCounted) {
  const CountTextCase& c = GetParam();
  TFolderCount count;
  count.status = c.status;
  count.videos = c.videos;
  count.pictures = c.pictures;
  count.others = c.others;
  EXPECT_EQ(FolderCountText(count).toStdString(), c.line);
}

using files::ListingStatus;
// Listed, Truncated, Replaced and Vanished still give the counts, as something was read; the other
// statuses give a reason instead. A kind with none reads "no pictures" or "No videos", and the
// others appear only when there are some. In the truncated case 70000 + 30000 makes the 100000
// entries named in the line.
INSTANTIATE_TEST_SUITE_P(
    Looks, FolderCountTextTest,
    ::testing::Values(
        CountTextCase{"Both", ListingStatus::Listed, 3, 2, 0, "3 videos, 2 pictures"},
        CountTextCase{"OneEach", ListingStatus::Listed, 1, 1, 1, "1 video, 1 picture (1 other file)"},
        CountTextCase{"VideosOnly", ListingStatus::Listed, 4, 0, 0, "4 videos, no pictures"},
        CountTextCase{"PicturesOnly", ListingStatus::Listed, 0, 12, 3,
                      "No videos, 12 pictures (3 other files)"},
        CountTextCase{"Nothing", ListingStatus::Listed, 0, 0, 0, "The folder holds no videos or pictures"},
        CountTextCase{"MoreEntriesThanRead", ListingStatus::Truncated, 70000, 30000, 0,
                      "70000 videos, 30000 pictures in its first 100000 entries"},
        CountTextCase{"ReplacedWhileRead", ListingStatus::Replaced, 2, 0, 0, "2 videos, no pictures"},
        CountTextCase{"GoneWhileRead", ListingStatus::Vanished, 0, 1, 0, "No videos, 1 picture"},
        CountTextCase{"Missing", ListingStatus::Missing, 0, 0, 0, "The folder does not exist"},
        CountTextCase{"AFile", ListingStatus::NotAFolder, 0, 0, 0, "This is not a folder"},
        CountTextCase{"Denied", ListingStatus::Denied, 0, 0, 0, "The folder may not be read"},
        CountTextCase{"TooLong", ListingStatus::TooLong, 0, 0, 0, "The folder's name is too long"},
        CountTextCase{"Failed", ListingStatus::Failed, 0, 0, 0, "The folder cannot be read"}),
    [](const ::testing::TestParamInfo<CountTextCase>& info) { return std::string(info.param.name); });

// A look that a newer choice has superseded stops at once, before it opens any file.
TEST(FolderCountStopTest, ASupersededLookStopsBeforeTheFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.png", "b.png", "c.png"})
    WritePicture(dir.filePath(QString::fromUtf8(name)), Qt::red, "PNG");
  int asked = 0;
  // The question is answered by its own tally: the first time 1 > 1 is false and the look goes on,
  // the second time 2 > 1 is true and it stops. One picture of the three has been counted by then.
  const TFolderCount stopped = CountFolder(dir.path().toStdString(), [&] { return ++asked > 1; });
  EXPECT_EQ(stopped.pictures, 1u) << "the first file, then the question stops it";
  // A look that was stopped names no first picture, although it had already counted one.
  EXPECT_TRUE(stopped.firstPicture.empty());
  const TFolderCount whole = CountFolder(dir.path().toStdString(), [] { return false; });
  EXPECT_EQ(whole.pictures, 3u);
  // The complete look names the first file by name and also brings that picture loaded, so the
  // page can draw it without reading the file again on the GUI thread.
  EXPECT_EQ(whole.firstPicture, dir.filePath(QStringLiteral("a.png")).toStdString());
  EXPECT_EQ(whole.picture.pixelColor(0, 0), QColor(Qt::red));
}

// The count runs on a thread of its own: while it is held the dialog goes on (the line says it
// counts, a click is taken), and its result fills the line once it comes.
TEST_F(FolderControlsTest, TheCountRunsOffTheGuiThreadAndItsResultIsPostedBack) {
  OpenWithFolderDialog();
  HeldCounter held;
  TFolderCount answer;
  answer.status = files::ListingStatus::Listed;
  // The folder chosen below is empty, so a line with 3 videos and 2 pictures can come only from
  // this answer.
  answer.videos = 3;
  answer.pictures = 2;
  Page().SetFolderCounter(held.Counter(answer));
  const QString folder = MakeFolder(QStringLiteral("slow"));
  ChooseFolder(folder);
  // The wait makes sure the thread has entered the counter; Thread(0) would throw if it were asked
  // earlier.
  ASSERT_TRUE(WaitUntil([&] { return held.Started() == 1; }));
  EXPECT_NE(held.Thread(0), std::this_thread::get_id());
  EXPECT_TRUE(Page().Counting());
  EXPECT_EQ(CountLine(), QStringLiteral("Counting the folder's videos and pictures..."));
  // The dialog answers meanwhile.
  QTest::mouseClick(Find<QRadioButton>("RbtShuffled"), Qt::LeftButton, {}, QPoint(7, 8));
  EXPECT_EQ(form->WorkingCopy.Order, 1);
  // The order changes how a folder is shown and not what it holds, so the click neither ends the
  // count nor fills the line.
  EXPECT_TRUE(Page().Counting());
  held.Release();
  ASSERT_TRUE(CountDone());
  EXPECT_EQ(CountLine(), QStringLiteral("3 videos, 2 pictures"));
}

// A newer choice wins over a count still running for an older one.
TEST_F(FolderControlsTest, ANewerChoiceWinsOverAnOlderCountStillRunning) {
  OpenWithFolderDialog();
  HeldCounter held;
  TFolderCount old;
  old.status = files::ListingStatus::Listed;
  old.videos = 7;
  Page().SetFolderCounter(held.Counter(old));
  ChooseFolder(MakeFolder(QStringLiteral("old")));
  ASSERT_TRUE(WaitUntil([&] { return held.Started() == 1; }));
  // The older count keeps running in the function it was started with; the new counter serves the
  // next choice only.
  Page().SetFolderCounter(CountFolder);
  const QString fresh = MakeFolder(QStringLiteral("fresh"));
  WritePicture(fresh + QStringLiteral("/only.png"), Qt::green, "PNG");
  ChooseFolder(fresh);
  ASSERT_TRUE(CountDone());
  EXPECT_EQ(CountLine(), QStringLiteral("No videos, 1 picture"));
  // Let go only after the newer result is on the page, so the old answer comes last, which is the
  // order in which it could overwrite the line.
  held.Release();
  // Finished() rises just before the counter returns, so the posting can still lie ahead; the
  // event loop is run afterwards to give it its chance.
  ASSERT_TRUE(WaitUntil([&] { return held.Finished() == 1; }));
  // Whatever the old count would post has had its turn in the event loop by now.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // Had the old answer been taken, the line would read "7 videos, no pictures".
  EXPECT_EQ(CountLine(), QStringLiteral("No videos, 1 picture"));
  EXPECT_FALSE(Page().Counting());
}

// The dialog that goes tells a look still running that it is no longer wanted, and waits for it to
// stop, so that the program's end does not pull the picture loader from under it.
TEST_F(FolderControlsTest, TheDialogThatGoesStopsALookStillRunning) {
  OpenWithFolderDialog();
  // The flags are shared with the counting function by value, so they stay valid whichever of the
  // test and the thread ends first.
  auto started = std::make_shared<std::atomic<bool>>(false);
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  Page().SetFolderCounter([started, stopped](const std::string&, const std::function<bool()>& superseded) {
    started->store(true);
    while (!superseded()) std::this_thread::yield();
    // The picture it was loading takes a little while yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set only after the loop and the pause. If closing the dialog did not wait for the thread,
    // the check after form.reset() would most likely still find it false.
    stopped->store(true);
    return TFolderCount();
  });
  ChooseFolder(MakeFolder(QStringLiteral("long")));
  ASSERT_TRUE(WaitUntil([&] { return started->load(); }));
  EXPECT_FALSE(stopped->load());
  // Destroys the dialog and its page, so neither form nor Page() may be used below this line.
  form.reset();
  EXPECT_TRUE(stopped->load()) << "the look had stopped by the time the dialog was gone";
}

// The picture of the monitors shows the folder's first file by name of the design's kind, instead
// of the design's own; without a folder the design's own again.
TEST_F(FolderControlsTest, ThePictureShowsTheFoldersFirstPictureByName) {
  const QString own = WriteBitmap(QStringLiteral("own.bmp"), 40, 30);  // blue-ish
  // A picture design, as VideoImage is 0, stored at 400 by 300 (hexadecimal 190 and 12c).
  StoreWith({"\"VideoImage\"=dword:00000000", "\"ImageFile\"=\"" + RegText(own) + "\"",
             "\"ImageWidth\"=dword:00000190", "\"ImageHeight\"=dword:0000012c"},
            "");
  OpenWithFolderDialog();
  const QString dir = MakeFolder(QStringLiteral("pictures"));
  // By name the files run a1.avi, a9.png, a10.png, b.png, with digits compared as numbers. The
  // video is passed over because the design shows a picture, so a9.png is first. Comparing
  // character by character would put a10.png before it, and the centre would be blue instead of
  // green.
  WritePicture(dir + QStringLiteral("/b.png"), Qt::red, "PNG");
  WritePicture(dir + QStringLiteral("/a10.png"), Qt::blue, "PNG");
  WritePicture(dir + QStringLiteral("/a9.png"), Qt::green, "PNG");
  EXPECT_FALSE(Video(dir, QStringLiteral("a1.avi"), Qt::red).isEmpty()) << "a video comes first by name";
  auto* picture = Find<TScreensPicture>("ScreensPicture");
  // Looks up the place and grabs the widget anew at each call, so it sees the present state. An
  // empty place gives an invalid colour, which matches none of the expected ones.
  const auto centre = [&] {
    const QRect place = picture->DesignPlaces().at(0);
    return place.isEmpty() ? QColor() : picture->grab().toImage().pixelColor(place.center());
  };
  EXPECT_EQ(centre(), QColor(0, 128, 255)) << "the design's own picture";
  ChooseFolder(dir);
  // The count's result is posted through the event loop, which has not run since the choice, so
  // this holds however fast the count is.
  EXPECT_TRUE(Page().FolderItemShown().empty()) << "nothing of the folder before its count";
  ASSERT_TRUE(CountDone());
  EXPECT_EQ(Page().FolderItemShown(), (dir + QStringLiteral("/a9.png")).toStdString());
  EXPECT_EQ(centre(), QColor(Qt::green));
  EXPECT_EQ(form->WorkingCopy.ImageFile, own.toStdString());
  Press("BtnNoFolder");
  EXPECT_TRUE(Page().FolderItemShown().empty());
  EXPECT_EQ(centre(), QColor(0, 128, 255));
}

TEST_F(FolderControlsTest, ThePictureShowsTheFoldersFirstVideoByName) {
  OpenWithFolderDialog();
  const QString dir = MakeFolder(QStringLiteral("videos"));
  // No settings are stored, so this is a video design. clip1.png comes first by name but is a
  // picture, and clip9 precedes clip10 by number, so the red clip9.avi is expected and blue would
  // show the wrong order.
  ASSERT_FALSE(Video(dir, QStringLiteral("clip10.avi"), Qt::blue).isEmpty());
  ASSERT_FALSE(Video(dir, QStringLiteral("clip9.avi"), Qt::red).isEmpty());
  WritePicture(dir + QStringLiteral("/clip1.png"), Qt::green, "PNG");
  ChooseFolder(dir);
  ASSERT_TRUE(CountDone());
  const std::string first = (dir + QStringLiteral("/clip9.avi")).toStdString();
  EXPECT_EQ(Page().FolderItemShown(), first);
  EXPECT_EQ(Page().FolderPlayer()->FileName(), first);
  EXPECT_TRUE(form->MediaPlayer1->FileName().empty()) << "the design's own video stays as it was";
  auto* picture = Find<TScreensPicture>("ScreensPicture");
  ASSERT_FALSE(picture->Views().empty());
  platform::VideoView* view = picture->Views()[0];
  ASSERT_NE(view, nullptr) << "the primary shows the folder's video";
  // Kept from before the Own size click, as the measure the smaller place is compared with further
  // down.
  const QRect place = picture->DesignPlaces()[0];
  EXPECT_TRUE(WaitUntil([&] {
    return test::ColourLetter(picture->grab().toImage().pixelColor(place.center())) == 'R';
  })) << "the first video by name plays";
  // Its own size, half the stored one, is the size Own size shows it at.
  QTest::mouseClick(Find<QRadioButton>("RbtOwnSize"), Qt::LeftButton, {}, QPoint(7, 8));
  const QRect own = picture->DesignPlaces()[0];
  // Twice the new size should give the old one. The two pixels of tolerance take up the rounding
  // of each place to whole pixels, which the doubling enlarges.
  EXPECT_NEAR(own.width() * 2, place.width(), 2) << own.width() << " of " << place.width();
  EXPECT_NEAR(own.height() * 2, place.height(), 2) << own.height() << " of " << place.height();
  Press("BtnNoFolder");
  // Without the folder the player must let go of its file as well as vanish from the picture.
  EXPECT_TRUE(Page().FolderPlayer()->FileName().empty());
  EXPECT_FALSE(Page().FolderPlayer()->IsOpen());
}

// A design file carries the folder's values to the page, and a load starts the count afresh.
TEST_F(FolderControlsTest, ADesignFileBringsTheFolderValues) {
  OpenWithFolderDialog();
  const QString dir = MakeFolder(QStringLiteral("saved"));
  WritePicture(dir + QStringLiteral("/x.png"), Qt::green, "PNG");
  ChooseFolder(dir);
  QTest::mouseClick(Find<QRadioButton>("RbtShuffled"), Qt::LeftButton, {}, QPoint(7, 8));
  QTest::mouseClick(Find<QCheckBox>("ChkRandomStart"), Qt::LeftButton, {}, QPoint(7, 8));
  Find<QSpinBox>("SpnPictureSeconds")->setFocus();
  // One step up from the default 10 gives the 11 looked for in the file and again after the load.
  QTest::keyClick(Find<QSpinBox>("SpnPictureSeconds"), Qt::Key_Up);
  const QString path = Path(QStringLiteral("folder.bri"));
  Save(path);
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  // Read as raw bytes, so the line endings are checked too. With the "\r\n" in the search,
  // "Order=1" cannot be satisfied by a longer number such as 10.
  const std::string bytes = ReadFile(path);
  for (const std::string& line : {"Folder=" + dir.toStdString(), std::string("Order=1"),
                                  std::string("PictureSeconds=11"), std::string("RandomStart=true")})
    EXPECT_NE(bytes.find(line + "\r\n"), std::string::npos) << line;
  ShowPage("ScreensSheet");
  // Moves the folder and the order away from what was saved, so the checks after the load show
  // what the file brought back and not what was left on the page.
  Press("BtnNoFolder");
  QTest::mouseClick(Find<QRadioButton>("RbtByName"), Qt::LeftButton, {}, QPoint(7, 8));
  AnswerAlert();
  Load(path);
  ASSERT_TRUE(errors.empty()) << errors[0].text.toStdString();
  EXPECT_EQ(form->WorkingCopy.Folder, dir.toStdString());
  EXPECT_TRUE(Find<QRadioButton>("RbtShuffled")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("ChkRandomStart")->isChecked());
  EXPECT_EQ(Find<QSpinBox>("SpnPictureSeconds")->value(), 11);
  EXPECT_EQ(Find<platform::TLabel>("LabelFolder")->toolTip(), dir);
  // The load started a new count for the folder it brought, so the line has to be waited for
  // again.
  ASSERT_TRUE(CountDone());
  EXPECT_EQ(CountLine(), QStringLiteral("No videos, 1 picture"));
}

}  // namespace
}  // namespace brisolet::testing
