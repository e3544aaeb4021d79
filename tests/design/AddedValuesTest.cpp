// The values added after the seventeen (Screens, Fit, and a folder's Folder, Order, PictureSeconds,
// RandomStart): in the store, where a key without them reads
// as their defaults and a wrong one is reported as a damaged value is; in a design file, as
// "Name=value" lines after the eighteenth; and on their way to the saver through --design.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "design/DesignFile.h"
#include "design/SavedDesignStore.h"
#include "design/SettingsStore.h"
#include "platform/files/RegularFile.h"
#include "tests/design/FakeBackend.h"
#include "tests/design/StoreWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnusualDesign.h"

namespace brisolet::design {
namespace {

using testing::Dword;
using testing::FakeBackend;
using testing::FakeValue;
using testing::MakeWorld;
using testing::Seed;
using testing::SeventeenOf;
using testing::Stored;
using testing::Sz;
using Lines = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, FakeValue>>;

// The key path as a std::string, so that it can be joined into the log entries expected below
// ("open " + kKey) and used to look up the fake's map of keys.
const std::string kKey(kSettingsKey);

// A design whose seventeen values all differ from the defaults; the added values as given.
SaverSettings Design(std::int32_t screens, std::int32_t fit) {
  // The folder's four values stay as UnusualDesign leaves them, which is at their defaults: the
  // design file test below asserts that Design(0, 0) builds exactly kDesignLineCount lines, so no
  // added line may come from here.
  SaverSettings s = test_support::UnusualDesign();
  s.Screens = screens;
  s.Fit = fit;
  return s;
}

// What the two readers made of one key. An error is the text of the RegistryError the reader
// threw, or nullopt when it returned; the records keep whatever was read before the throw, so a
// test can look at a half-finished read.
struct Read {
  SaverSettings settings;
  SaverCopy copy;
  std::optional<std::string> designerError;
  std::optional<std::string> saverError;
};

// Both readers, each starting from a record whose added values are not their defaults, so that a
// value left unread shows.
Read ReadBoth(registry::Backend& backend) {
  // The starting values are in range but off the defaults (2 and 3 against 0 and 0, 77 seconds
  // against 10). With the defaults here instead, a reader that skipped an absent value would pass
  // unnoticed.
  Read r;
  r.settings.Screens = 2;
  r.settings.Fit = 3;
  r.settings.Folder = "/unread";
  r.settings.Order = 1;
  r.settings.PictureSeconds = 77;
  r.settings.RandomStart = true;
  r.copy.Screens = 2;
  r.copy.Fit = 3;
  r.copy.Folder = "/unread";
  r.copy.Order = 1;
  r.copy.PictureSeconds = 77;
  r.copy.RandomStart = true;
  try {
    // The readers run in separate try blocks, so an error from the first does not keep the second
    // from running, and a test can demand the same message from both. Another type of exception is
    // not caught and fails the test.
    SettingsStore(backend).ReadDesigner(r.settings, {});
  } catch (const registry::RegistryError& e) {
    r.designerError = e.what();
  }
  try {
    SettingsStore(backend).ReadSaver(r.copy, {}, {});
  } catch (const registry::RegistryError& e) {
    r.saverError = e.what();
  }
  return r;
}

// Turns the store's exception into a return value, so that a test can compare the outcome in one
// line: nullopt for a write that succeeded, else the message. The design's own FileName goes in as
// the second argument.
std::optional<std::string> Write(registry::Backend& backend, const SaverSettings& s) {
  try {
    SettingsStore(backend).Write(s, s.FileName);
  } catch (const registry::RegistryError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// Eight bytes, the lowest first: Qword(10) gives 0A and then seven zero bytes. The type and the
// size both differ from a Dword's, and the cases below expect the read to fail at getting the
// data, not at the type check.
FakeValue Qword(std::uint64_t v) {
  FakeValue value{registry::kRegQword, {}};
  for (int i = 0; i < 8; ++i) value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return value;
}

// --- the store --------------------------------------------------------------------------------------

class AddedInStore : public ::testing::TestWithParam<std::string> {
 protected:
  // gtest makes a new fixture object for each test and parameter, so each run starts with a world
  // of its own and no values left over from another test.
  void SetUp() override { world_ = MakeWorld(GetParam()); }
  registry::Backend& backend() { return world_->backend(); }
  std::optional<FakeValue> StoredValue(const std::string& name) {
    // Looks through a newly opened backend instead of the one that wrote, so that a value counts
    // as stored when it outlives the writer. A name that is not in the key gives nullopt, which
    // the tests use to show that a value was not added.
    auto fresh = world_->Reopen();
    return Stored(*fresh, kKey, name);
  }
  std::unique_ptr<testing::StoreWorld> world_;
};

// Seeds the seventeen alone, with nothing for the added values. ReadBoth starts from Screens 2 and
// Fit 3, so equality with Design(0, 0) shows that the readers put the defaults in place of what
// the records held, and that an absent value is no error.
TEST_P(AddedInStore, AKeyWithoutThemReadsAsTheirDefaultsWithoutAMessage) {
  const SaverSettings stored = Design(0, 0);
  Seed(backend(), kKey, SeventeenOf(stored));
  const Read r = ReadBoth(backend());
  EXPECT_EQ(r.designerError, std::nullopt);
  EXPECT_EQ(r.saverError, std::nullopt);
  EXPECT_EQ(r.settings, stored) << "the seventeen as stored, the added values at their defaults";
  EXPECT_EQ(r.copy, SaverCopyOf(stored));
  EXPECT_EQ(r.copy.Screens, 0);
  EXPECT_EQ(r.copy.Fit, 0);
}

// Nothing is seeded here, so the key itself is absent. ReadSaver must then reset the whole copy
// and not leave the 2 and 3 set above; it must also do so without throwing, since this call has no
// try around it.
TEST_P(AddedInStore, NoKeyGivesTheSaverTheirDefaults) {
  SaverCopy copy;
  copy.Screens = 2;
  copy.Fit = 3;
  SettingsStore(backend()).ReadSaver(copy, {}, {});
  EXPECT_EQ(copy, SaverCopyOf(SaverSettings{}));
}

// One added value as stored, and what both readers make of it.
struct StoredCase {
  // Becomes the last part of the test's name, so it must be unique within the list and made of
  // letters, digits and underscores, as gtest requires.
  const char* name;
  std::string value;  // Screens or Fit
  FakeValue stored;
  std::int32_t screens;  // read, when there is no error
  std::int32_t fit;      // read, when there is no error
  // The message expected from both readers, or nullopt when the value is accepted. When it is set,
  // the two numbers above are not compared.
  std::optional<std::string> error;
};

// gtest finds this by argument type and prints the case's name in its output; without it a failing
// case would be shown as raw bytes.
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

// The parameter pairs a kind of world with a case, so the test body makes the world itself from
// the first half of the tuple; there is no SetUp to do it as in AddedInStore.
class AddedStored : public ::testing::TestWithParam<std::tuple<std::string, StoredCase>> {};

TEST_P(AddedStored, ReadsByBothReaders) {
  const auto& [kind, c] = GetParam();
  auto world = MakeWorld(kind);
  const SaverSettings seventeen = Design(0, 0);
  Values values = SeventeenOf(seventeen);
  // The case's value goes in after the seventeen, which are valid, so an error can come from the
  // added value alone.
  values.emplace_back(c.value, c.stored);
  Seed(world->backend(), kKey, values);
  const Read r = ReadBoth(world->backend());
  // The designer and the saver must agree on the wording as well as on the refusal, so one
  // expected text serves for both.
  EXPECT_EQ(r.designerError, c.error);
  EXPECT_EQ(r.saverError, c.error);
  // The seventeen come first, so they are read also when an added value stops the read.
  EXPECT_EQ(r.settings.ImageHeight, seventeen.ImageHeight);
  EXPECT_EQ(r.copy.CircleCenterEnabled, seventeen.CircleCenterEnabled);
  if (!c.error) {
    EXPECT_EQ(r.settings.Screens, c.screens);
    EXPECT_EQ(r.settings.Fit, c.fit);
    EXPECT_EQ(r.copy.Screens, c.screens);
    EXPECT_EQ(r.copy.Fit, c.fit);
  } else if (c.value == "Fit") {
    // Screens is absent from the key in the Fit cases. The record started with Screens 2, so a 0
    // here shows that the default was assigned before Fit threw, and that the throw did not undo
    // it.
    EXPECT_EQ(r.settings.Screens, 0) << "Screens, read before Fit, holds its default";
  }
}

// Each case runs in each kind of world. The cases sit on both sides of the limits: Screens takes 0
// to 2 and Fit 0 to 3, so 3 and 4 are the first refused. 0xFFFFFFFF is -1 as a signed 32-bit
// number and 0x80000000 is the lowest one, which a check of the upper limit alone would let
// through.
INSTANTIATE_TEST_SUITE_P(
    Values, AddedStored,
    ::testing::Combine(
        ::testing::ValuesIn(testing::ValueWorldKinds()),
        ::testing::Values(
            StoredCase{"ScreensPrimary", "Screens", Dword(0), 0, 0, std::nullopt},
            StoredCase{"ScreensEach", "Screens", Dword(1), 1, 0, std::nullopt},
            StoredCase{"ScreensAcross", "Screens", Dword(2), 2, 0, std::nullopt},
            StoredCase{"FitWhole", "Fit", Dword(1), 0, 1, std::nullopt},
            StoredCase{"FitFill", "Fit", Dword(2), 0, 2, std::nullopt},
            StoredCase{"FitOwnSize", "Fit", Dword(3), 0, 3, std::nullopt},
            StoredCase{"ScreensThree", "Screens", Dword(3), 0, 0, "Invalid value for 'Screens'"},
            StoredCase{"ScreensMinusOne", "Screens", Dword(0xFFFFFFFFu), 0, 0, "Invalid value for 'Screens'"},
            StoredCase{"FitFour", "Fit", Dword(4), 0, 0, "Invalid value for 'Fit'"},
            StoredCase{"FitLowest", "Fit", Dword(0x80000000u), 0, 0, "Invalid value for 'Fit'"},
            StoredCase{"FitAsText", "Fit", Sz("1"), 0, 0, "Invalid data type for 'Fit'"},
            StoredCase{"ScreensAsQword", "Screens", Qword(1), 0, 0, "Failed to get data for 'Screens'"})),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

TEST_P(AddedInStore, ADesignUsingThemStoresThemAndReadsBack) {
  const SaverSettings s = Design(1, 2);
  ASSERT_EQ(Write(backend(), s), std::nullopt);
  EXPECT_EQ(StoredValue("Screens"), Dword(1));
  EXPECT_EQ(StoredValue("Fit"), Dword(2));
  // The seventeen and the two added values: 17 + 2 = 19. The folder's four are at their defaults
  // and absent from the key before, so they are not stored.
  EXPECT_EQ(world_->ValueNames(kKey).size(), 19u);
  auto fresh = world_->Reopen();
  const Read r = ReadBoth(*fresh);
  EXPECT_EQ(r.settings, s);
  EXPECT_EQ(r.copy, SaverCopyOf(s));
}

// With Screens at 0 and Fit at 3, the key ends with 17 + 1 = 18 values. An absent value already
// reads as its default, so leaving Screens out loses nothing.
TEST_P(AddedInStore, OnlyTheValueThatIsNotAtItsDefaultIsAdded) {
  ASSERT_EQ(Write(backend(), Design(0, 3)), std::nullopt);
  EXPECT_EQ(StoredValue("Screens"), std::nullopt);
  EXPECT_EQ(StoredValue("Fit"), Dword(3));
  EXPECT_EQ(world_->ValueNames(kKey).size(), 18u);
}

// The second write has both values at their defaults, yet must store them, because the key still
// holds 2 and 1 from the first. If a default were skipped here as it is for a new key, the old
// choice would come back at the next read.
TEST_P(AddedInStore, AChoiceTakenBackIsStoredOverTheOldOne) {
  ASSERT_EQ(Write(backend(), Design(2, 1)), std::nullopt);
  const SaverSettings back = Design(0, 0);
  ASSERT_EQ(Write(backend(), back), std::nullopt);
  EXPECT_EQ(StoredValue("Screens"), Dword(0));
  EXPECT_EQ(StoredValue("Fit"), Dword(0));
  auto fresh = world_->Reopen();
  EXPECT_EQ(ReadBoth(*fresh).settings, back);
}

// The counterpart of a choice taken back: the key exists but has none of the added values, so a
// write of the defaults must still leave them out. The count stays at 17 although the seventeen
// themselves are written anew.
TEST_P(AddedInStore, ADesignUsingNoneLeavesAnOldKeyWithItsSeventeen) {
  Seed(backend(), kKey, SeventeenOf(Design(0, 0)));
  ASSERT_EQ(Write(backend(), SaverSettings{}), std::nullopt);
  EXPECT_EQ(world_->ValueNames(kKey).size(), 17u);
  EXPECT_EQ(StoredValue("Fit"), std::nullopt);
}

// Covers the AddedInStore tests further down as well: gtest combines tests and instantiations when
// it registers them at start-up, so a TEST_P may stand after this line. These worlds come from
// WorldKinds, while the stored-value cases take theirs from ValueWorldKinds.
INSTANTIATE_TEST_SUITE_P(Worlds, AddedInStore, ::testing::ValuesIn(testing::WorldKinds()),
                         [](const auto& info) { return info.param; });

#ifndef _WIN32
// The two are set here in the opposite order, Fit and then Screens, to show that the order in the
// file is the store's and not the caller's. Matching the end of the text also proves that nothing
// follows Fit, so no folder value was written.
TEST(AddedInTheSettingsFile, TheyFollowTheSeventeenInTheFile) {
  auto world = MakeWorld("File");
  SaverSettings s;
  s.Fit = 1;
  s.Screens = 2;
  ASSERT_EQ(Write(world->backend(), s), std::nullopt);
  const std::optional<std::string> text = world->FileText();
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(
      text->ends_with("\"ImageHeight\"=dword:00000000\n"
                      "\"Screens\"=dword:00000002\n"
                      "\"Fit\"=dword:00000001\n"))
      << *text;
}
#endif

// A plain TEST can share the name AddedInStore with the fixture, since the instantiated tests
// carry the prefix "Worlds/". It uses the fake directly because it needs the log of calls, not
// just the values that result.
TEST(AddedInStore, AWriteOfAnAddedValueAtItsDefaultAsksTheKeyFirst) {
  FakeBackend fake;
  Seed(fake, kKey, SeventeenOf(SaverSettings{}));
  // Put straight into the fake's map, so that the key holds one added value which the design below
  // has at its default. That is the case in which the writer must overwrite and not skip.
  fake.keys[kKey]["Fit"] = Dword(2);
  // Drops the calls made while seeding, so that the log compared below holds those of the write
  // alone.
  fake.log.clear();
  SaverSettings s;
  s.Screens = 1;
  SettingsStore(fake).Write(s, s.FileName);
  const std::vector<std::string> log = fake.FoldedLog();
  // Screens is not at its default, so only the others are asked, in the table's order; of those, only
  // Fit is in the key, so Screens and Fit are written after the seventeen.
  const std::vector<std::string> asked = {
      "open " + kKey,         "query Fit",         "query Folder",  "query Order",
      "query PictureSeconds", "query RandomStart", "create " + kKey};
  // Stops the test when the log is too short, because the range built next runs to begin() plus
  // the size of asked and would otherwise go past the end.
  ASSERT_GE(log.size(), asked.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(asked.size())),
            asked);
  // Seven calls to look at the key and create it, seventeen values set, then the two added ones: 7
  // + 17 + 2 = 26 entries. The exact count shows that the absent folder values are asked for but
  // not set.
  ASSERT_EQ(log.size(), asked.size() + 17u + 2u);
  EXPECT_EQ(log[log.size() - 2], "set Screens");
  EXPECT_EQ(log[log.size() - 1], "set Fit");
  EXPECT_EQ(fake.keys[kKey]["Fit"], Dword(0));
  // Both the key opened for the questions and the one created for the writing must be closed again
  // by the time Write returns.
  EXPECT_EQ(fake.openHandles, 0);
}

// --- the design file --------------------------------------------------------------------------------

TEST(AddedInDesignFile, OnlyValuesNotAtTheirDefaultsGetALine) {
  // One design and the lines it should add after the eighteenth. The row with both values fixes
  // their order too: Screens comes before Fit.
  struct Row {
    std::int32_t screens;
    std::int32_t fit;
    Lines added;
  };
  const Row rows[] = {
      {0, 0, {}},
      {1, 0, {"Screens=1"}},
      {0, 3, {"Fit=3"}},
      {2, 1, {"Screens=2", "Fit=1"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.added));
    const Lines lines = BuildDesignLines(Design(row.screens, row.fit));
    Lines expected = BuildDesignLines(Design(0, 0));
    // The base of the comparison must itself have no added lines; otherwise the same extra line
    // could stand in both lists and hide a mistake.
    ASSERT_EQ(expected.size(), kDesignLineCount);
    expected.insert(expected.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(lines, expected);
  }
}

TEST(AddedInDesignFile, AFileWithThemLoadsBackEqual) {
  test_support::TempDir dir;
  // The pairs mix values at and off their defaults, so the loading must handle a missing line as
  // well as a present one. The same file name serves for all four, so each save must also replace
  // the file before it.
  for (const SaverSettings& s : {Design(1, 0), Design(0, 2), Design(2, 3), Design(1, 1)}) {
    SCOPED_TRACE(std::to_string(s.Screens) + " " + std::to_string(s.Fit));
    const std::string file = dir.File("design.bri");
    SaveLinesToFile(BuildDesignLines(s), file);
    SaverSettings read;
    // Picks a start value that differs from the one expected, and is also not the default: for
    // Screens 2 it is 1, otherwise 2. A line that was not read, or a default that was not filled
    // in, would then break the equality below.
    read.Screens = s.Screens == 2 ? 1 : 2;
    read.Fit = s.Fit == 3 ? 1 : 3;
    ReadDesignLines(LoadLinesFromFile(file), read);
    EXPECT_EQ(read, s);
  }
}

// Lines after the eighteenth, and what they give.
struct AddedLinesCase {
  const char* name;
  Lines lines;
  std::int32_t screens;
  std::int32_t fit;
  std::optional<std::string> error;
  std::size_t errorLine = 0;  // the index of the failing line
};

void PrintTo(const AddedLinesCase& c, std::ostream* os) { *os << c.name; }

class AddedLines : public ::testing::TestWithParam<AddedLinesCase> {};

// The case's lines are appended to eighteen good ones, so a failure can come from them alone.
// Either way out of ReadDesignLines is checked: a return when an error was expected fails, and so
// does a throw when none was.
TEST_P(AddedLines, Read) {
  const AddedLinesCase& c = GetParam();
  const SaverSettings seventeen = Design(0, 0);
  Lines lines = BuildDesignLines(seventeen);
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  // Start from a record whose every value differs, so that a value left unread shows.
  SaverSettings read;
  read.Screens = 2;
  read.Fit = 3;
  try {
    ReadDesignLines(lines, read);
    EXPECT_EQ(c.error, std::nullopt) << "no error";
    EXPECT_EQ(read.Screens, c.screens);
    EXPECT_EQ(read.Fit, c.fit);
  } catch (const DesignFileError& e) {
    ASSERT_TRUE(c.error.has_value()) << e.what();
    EXPECT_EQ(std::string(e.what()), *c.error);
    EXPECT_EQ(e.LineIndex(), c.errorLine);
  }
  // The seventeen lines are read first, whatever follows.
  EXPECT_EQ(read.ImageHeight, seventeen.ImageHeight);
  // Compared after an error as well as after success, so a bad added line must not keep the
  // earlier lines from reaching the record.
  EXPECT_EQ(read.VideoImage, seventeen.VideoImage);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, AddedLines,
    ::testing::Values(
        AddedLinesCase{"NoneIsTheirDefaults", {}, 0, 0, std::nullopt},
        AddedLinesCase{"Fit", {"Fit=2"}, 0, 2, std::nullopt},
        AddedLinesCase{"BothInEitherOrder", {"Fit=1", "Screens=2"}, 2, 1, std::nullopt},
        AddedLinesCase{"NameInAnyCase", {"fit=3", "SCREENS=1"}, 1, 3, std::nullopt},
        AddedLinesCase{"TheLastLineWins", {"Fit=1", "Fit=3"}, 0, 3, std::nullopt},
        AddedLinesCase{
            "UnknownNamesAreIgnored", {"Playlist=/pictures", "Fit=1", "Shuffle=9x"}, 0, 1, std::nullopt},
        AddedLinesCase{"LinesWithoutANameAreIgnored", {"just text", "=3", "", "Fit 2"}, 0, 0, std::nullopt},
        AddedLinesCase{"IntegersAsTheIntegerLinesTakeThem", {"Fit=  2", "Screens=$1"}, 1, 2, std::nullopt},
        AddedLinesCase{"FitOutOfRange", {"Fit=4"}, 0, 0, "Line 19 (Fit): 4 is out of range (0 to 3)", 18},
        AddedLinesCase{
            "ScreensBelowRange", {"Screens=-1"}, 0, 0, "Line 19 (Screens): -1 is out of range (0 to 2)", 18},
        AddedLinesCase{
            "NotANumber", {"Fit=abc"}, 0, 0, "Line 19 (Fit): 'abc' is not a valid integer value", 18},
        AddedLinesCase{"Empty", {"Fit="}, 0, 0, "Line 19 (Fit): '' is not a valid integer value", 18},
        AddedLinesCase{
            "TrailingSpace", {"Fit=2 "}, 0, 0, "Line 19 (Fit): '2 ' is not a valid integer value", 18},
        AddedLinesCase{"AfterAnUnknownLine",
                       {"Playlist=/p", "Screens=9"},
                       0,
                       0,
                       "Line 20 (Screens): 9 is out of range (0 to 2)",
                       19}),
    [](const auto& info) { return std::string(info.param.name); });

// The lines carry Screens 1 and Fit 2, but the read stops at Pos, so the record must keep its 2
// and 3. The added values are not even set to their defaults before the integer lines among the
// seventeen have proved good.
TEST(AddedInDesignFile, ABadIntegerLineOfTheSeventeenLeavesThemUntouched) {
  Lines lines = BuildDesignLines(Design(1, 2));
  lines[4] = "abc";  // Pos
  SaverSettings read;
  read.Screens = 2;
  read.Fit = 3;
  try {
    ReadDesignLines(lines, read);
    FAIL() << "no error";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(std::string(e.what()), "'abc' is not a valid integer value") << "the File page's message";
    // The place of the error travels in the exception, not in its text: index 4, the fifth line,
    // and the name Pos. DesignErrorInFile can then build the longer message with the file and the
    // line, as the saved-design cases below expect.
    EXPECT_EQ(e.LineIndex(), 4u);
    EXPECT_EQ(e.ValueName(), "Pos");
  }
  EXPECT_EQ(read.Screens, 2);
  EXPECT_EQ(read.Fit, 3);
}

TEST(AddedInDesignFile, ALineBreakInAnAddedLineIsRefusedNamingTheValue) {
  // Appends one line to a good design and gives back the message of the refusal. The text that
  // DesignFileText returns is dropped, since here it matters just whether it throws.
  const auto messageFor = [](const std::string& added) {
    Lines lines = BuildDesignLines(SaverSettings{});
    lines.push_back(added);
    try {
      DesignFileText(lines);
    } catch (const DesignFileError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  // Playlist is not a name the design file knows, yet it is checked and named: a line break in any
  // added line would turn it into two lines when the file is read again.
  EXPECT_EQ(messageFor("Playlist=/pictures\nmore"), "The Playlist value holds a line break or a NUL byte");
  // The length 8 is given because a string made from the literal alone would end before the NUL:
  // seven characters of "no name" and the NUL itself.
  EXPECT_EQ(messageFor(std::string("no name\0", 8)), "Line 18 holds a line break or a NUL byte");
}

TEST(AddedInDesignFile, AReaderOfTheEighteenLinesReadsTheSameDesign) {
  // What a program that knows only the seventeen reads: the eighteen lines, the rest ignored.
  const Lines lines = BuildDesignLines(Design(2, 3));
  // Cuts off whatever follows the eighteenth line. The rest must equal the lines of the same
  // design with the added values at their defaults, so no added value may change one of the first
  // eighteen.
  const Lines eighteen(lines.begin(), lines.begin() + kDesignLineCount);
  EXPECT_EQ(eighteen, BuildDesignLines(Design(0, 0)));
}

// --- the messages that name the file ------------------------------------------------------------------

struct InFileCase {
  const char* name;
  Lines lines;
  // Starts with a small "line", since the file's name comes before it in the full message.
  std::string message;  // after "<file> "
};

void PrintTo(const InFileCase& c, std::ostream* os) { *os << c.name; }

class SavedDesignMessage : public ::testing::TestWithParam<InFileCase> {};

Lines WithLine(std::size_t index, const std::string& text) {
  Lines lines = BuildDesignLines(SaverSettings{});
  lines[index] = text;
  return lines;
}

Lines CutShort() {
  Lines lines = BuildDesignLines(SaverSettings{});
  lines.pop_back();
  return lines;
}

Lines Appended(const std::string& text) {
  Lines lines = BuildDesignLines(SaverSettings{});
  lines.push_back(text);
  return lines;
}

TEST_P(SavedDesignMessage, NamesTheFileAndTheLine) {
  const InFileCase& c = GetParam();
  test_support::TempDir dir;
  const std::string file = dir.File("shown.bri");
  SaveLinesToFile(c.lines, file);
  try {
    // The saved file is read while the store is made, not at the first read from it, so a bad file
    // must throw from this very call; reaching the next line is a failure.
    StoreShowingSavedDesign(std::make_unique<FakeBackend>(), file);
    FAIL() << "no error";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(std::string(e.what()), file + " " + c.message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SavedDesignMessage,
    ::testing::Values(
        InFileCase{"HeaderOnly",
                   {std::string(kDesignHeader)},
                   "line 3 (Vsize) is missing: the file ends after line 1"},
        InFileCase{"CutShort", CutShort(), "line 18 (ImageHeight) is missing: the file ends after line 17"},
        InFileCase{"BadInteger", WithLine(4, "abc"), "line 5 (Pos): 'abc' is not a valid integer value"},
        InFileCase{"EmptyInteger", WithLine(16, ""), "line 17 (ImageWidth): '' is not a valid integer value"},
        InFileCase{"FitOutOfRange", Appended("Fit=7"), "line 19 (Fit): 7 is out of range (0 to 3)"}),
    [](const auto& info) { return std::string(info.param.name); });

// This error is made from a message alone and belongs to no line. It must come back as it is: with
// the file put in front as for the line errors, the name would stand there twice.
TEST(SavedDesignMessage, AnErrorOfTheWholeFileKeepsItsMessage) {
  EXPECT_EQ(DesignErrorInFile(DesignFileError("Cannot open file x.bri"), "x.bri", 0),
            "Cannot open file x.bri");
}

// Takes the whole way: design to lines, lines to file, file to a store laid over the real one, and
// from there through the saver's usual ReadSaver. Comparing the full copy shows that the seventeen
// arrive along with Screens and Fit.
TEST(SavedDesignStore, TheAddedValuesReachTheSaver) {
  test_support::TempDir dir;
  const SaverSettings saved = Design(1, 2);
  SaveLinesToFile(BuildDesignLines(saved), dir.File("saved.bri"));
  auto real = std::make_unique<FakeBackend>();
  real->keys[kKey]["Fit"] = Dword(3);  // the stored design's, which the saved one replaces
  const auto store = StoreShowingSavedDesign(std::move(real), dir.File("saved.bri"));
  SaverCopy copy;
  SettingsStore(*store).ReadSaver(copy, {}, {});
  EXPECT_EQ(copy, SaverCopyOf(saved));
  EXPECT_EQ(copy.Screens, 1);
  EXPECT_EQ(copy.Fit, 2);
}

// --- the folder's values: Folder, Order, PictureSeconds, RandomStart ----------------------------------

// A design that shows a folder, every one of its values off its default.
SaverSettings FolderDesign() {
  // Screens and Fit stay at their defaults, so this design adds four values and not six; the count
  // of 21 stored values below rests on that.
  SaverSettings s = Design(0, 0);
  s.Folder = "/home/ann/Holiday videos";
  s.Order = 1;
  s.PictureSeconds = 25;
  s.RandomStart = true;
  return s;
}

// Pins the defaults as numbers, because files and keys without these values depend on them: a
// changed default would change how designs already stored are shown. An empty Folder is the
// default, so it also stands for no folder.
TEST(FolderValues, TheirDefaultsShowTheDesignsOneFileAsBefore) {
  const SaverSettings defaults;
  EXPECT_EQ(defaults.Folder, "");
  EXPECT_EQ(defaults.Order, 0);
  EXPECT_EQ(defaults.PictureSeconds, 10);
  EXPECT_EQ(defaults.RandomStart, false);
  // The saver's copy starts at the same defaults, which a store without them gives.
  const SaverCopy copy;
  EXPECT_EQ(copy.Folder, defaults.Folder);
  EXPECT_EQ(copy.Order, defaults.Order);
  EXPECT_EQ(copy.PictureSeconds, defaults.PictureSeconds);
  EXPECT_EQ(copy.RandomStart, defaults.RandomStart);
}

// One of the folder's values as stored, and the design both readers make of the key.
struct FolderStoredCase {
  const char* name;
  std::string value;
  FakeValue stored;
  // A plain function pointer, which a lambda without captures converts to. It is null in the error
  // cases, so a test must not call it before it has ruled out an error.
  void (*expect)(SaverSettings&);  // the change from the seventeen with the defaults; none on error
  std::optional<std::string> error;
};

void PrintTo(const FolderStoredCase& c, std::ostream* os) { *os << c.name; }

// A name of exactly LongestFileName() bytes is refused as too long in the cases below, so the
// names accepted are shorter than that number.
const std::string kLongFolder(files::LongestFileName(), 'f');
#ifdef _WIN32
// The registry holds texts in UTF-16: a name in UTF-8 comes back as it was.
const std::string kForeignFolder = "/media/caf\xc3\xa9";
#else
// The settings file holds the system's bytes: a Latin-1 name comes back as it was.
const std::string kForeignFolder = "/media/caf\xe9";
#endif

class FolderStored : public ::testing::TestWithParam<std::tuple<std::string, FolderStoredCase>> {};

TEST_P(FolderStored, ReadsByBothReaders) {
  const auto& [kind, c] = GetParam();
  auto world = MakeWorld(kind);
  const SaverSettings seventeen = Design(0, 0);
  Values values = SeventeenOf(seventeen);
  values.emplace_back(c.value, c.stored);
  Seed(world->backend(), kKey, values);
  const Read r = ReadBoth(world->backend());
  EXPECT_EQ(r.designerError, c.error);
  EXPECT_EQ(r.saverError, c.error);
  // On an error there is no design to compare, and expect is null, so the test must leave before
  // the call below.
  if (c.error) return;
  SaverSettings expected = seventeen;
  c.expect(expected);
  EXPECT_EQ(r.settings, expected);
  EXPECT_EQ(r.copy, SaverCopyOf(expected));
}

// Each number is tried at its limits: PictureSeconds takes 1 to 86400, so 0 and 86401 fail, and
// 0xFFFFFFFF fails as -1. A wrong type shows in two ways: the short text "1" is fetched and then
// refused for its type, while "true" and an eight-byte value already fail at getting the data. An
// empty Folder is valid and equals the default.
INSTANTIATE_TEST_SUITE_P(
    Values, FolderStored,
    ::testing::Combine(
        ::testing::ValuesIn(testing::ValueWorldKinds()),
        ::testing::Values(
            FolderStoredCase{"Folder", "Folder", Sz("/home/ann/Holiday videos"),
                             [](SaverSettings& s) { s.Folder = "/home/ann/Holiday videos"; }, std::nullopt},
            FolderStoredCase{"FolderNotInAscii", "Folder", Sz(kForeignFolder),
                             [](SaverSettings& s) { s.Folder = kForeignFolder; }, std::nullopt},
            FolderStoredCase{"FolderEmpty", "Folder", Sz(""), [](SaverSettings&) {}, std::nullopt},
            FolderStoredCase{"FolderAsDword", "Folder", Dword(1), nullptr, "Invalid data type for 'Folder'"},
            FolderStoredCase{"FolderTooLong", "Folder", Sz(kLongFolder), nullptr,
                             "The file name in 'Folder' is too long: " + files::NameForMessage(kLongFolder)},
            FolderStoredCase{"OrderByName", "Order", Dword(0), [](SaverSettings&) {}, std::nullopt},
            FolderStoredCase{"OrderShuffled", "Order", Dword(1), [](SaverSettings& s) { s.Order = 1; },
                             std::nullopt},
            FolderStoredCase{"OrderTwo", "Order", Dword(2), nullptr, "Invalid value for 'Order'"},
            FolderStoredCase{"OrderAsText", "Order", Sz("1"), nullptr, "Invalid data type for 'Order'"},
            FolderStoredCase{"PictureSecondsOne", "PictureSeconds", Dword(1),
                             [](SaverSettings& s) { s.PictureSeconds = 1; }, std::nullopt},
            FolderStoredCase{"PictureSecondsADay", "PictureSeconds", Dword(86400),
                             [](SaverSettings& s) { s.PictureSeconds = 86400; }, std::nullopt},
            FolderStoredCase{"PictureSecondsZero", "PictureSeconds", Dword(0), nullptr,
                             "Invalid value for 'PictureSeconds'"},
            FolderStoredCase{"PictureSecondsOverADay", "PictureSeconds", Dword(86401), nullptr,
                             "Invalid value for 'PictureSeconds'"},
            FolderStoredCase{"PictureSecondsMinusOne", "PictureSeconds", Dword(0xFFFFFFFFu), nullptr,
                             "Invalid value for 'PictureSeconds'"},
            FolderStoredCase{"PictureSecondsAsQword", "PictureSeconds", Qword(10), nullptr,
                             "Failed to get data for 'PictureSeconds'"},
            FolderStoredCase{"RandomStartOn", "RandomStart", Dword(1),
                             [](SaverSettings& s) { s.RandomStart = true; }, std::nullopt},
            FolderStoredCase{"RandomStartOff", "RandomStart", Dword(0), [](SaverSettings&) {}, std::nullopt},
            FolderStoredCase{"RandomStartTwo", "RandomStart", Dword(2), nullptr,
                             "Invalid value for 'RandomStart'"},
            FolderStoredCase{"RandomStartAsText", "RandomStart", Sz("1"), nullptr,
                             "Invalid data type for 'RandomStart'"},
            FolderStoredCase{"RandomStartAsLongText", "RandomStart", Sz("true"), nullptr,
                             "Failed to get data for 'RandomStart'"})),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

TEST_P(AddedInStore, AFolderDesignIsStoredWithItsTypesAndReadsBack) {
  const SaverSettings s = FolderDesign();
  ASSERT_EQ(Write(backend(), s), std::nullopt);
  EXPECT_EQ(StoredValue("Folder"), Sz("/home/ann/Holiday videos"));
  EXPECT_EQ(StoredValue("Order"), Dword(1));
  EXPECT_EQ(StoredValue("PictureSeconds"), Dword(25));
  EXPECT_EQ(StoredValue("RandomStart"), Dword(1));
  EXPECT_EQ(StoredValue("Screens"), std::nullopt) << "at its default";
  // The seventeen and the folder's four: 17 + 4 = 21.
  EXPECT_EQ(world_->ValueNames(kKey).size(), 21u);
  auto fresh = world_->Reopen();
  const Read r = ReadBoth(*fresh);
  EXPECT_EQ(r.designerError, std::nullopt);
  EXPECT_EQ(r.settings, s);
  EXPECT_EQ(r.copy, SaverCopyOf(s));
}

// As with Screens and Fit, a value already in the key is overwritten with its default and not
// removed. For PictureSeconds that default is 10, not 0, which would be refused at the next read;
// for Folder it is an empty text.
TEST_P(AddedInStore, AFolderTakenBackIsStoredEmpty) {
  ASSERT_EQ(Write(backend(), FolderDesign()), std::nullopt);
  const SaverSettings back = Design(0, 0);
  ASSERT_EQ(Write(backend(), back), std::nullopt);
  EXPECT_EQ(StoredValue("Folder"), Sz(""));
  EXPECT_EQ(StoredValue("PictureSeconds"), Dword(10));
  EXPECT_EQ(StoredValue("RandomStart"), Dword(0));
  auto fresh = world_->Reopen();
  EXPECT_EQ(ReadBoth(*fresh).settings, back);
}

// A break inside a name would split its line in a file that holds one value per line. The check
// must come before the first value is set, or a refused design would leave a key half old and half
// new.
TEST_P(AddedInStore, AFolderNameThatWouldSplitALineIsRefusedBeforeAnythingIsWritten) {
  for (const std::string& folder :
       {std::string("/media/a\nb"), std::string("/media/a\rb"), std::string("/media/a\0b", 10)}) {
    SCOPED_TRACE(::testing::PrintToString(folder));
    SaverSettings s = FolderDesign();
    s.Folder = folder;
    EXPECT_EQ(Write(backend(), s), "The file name in 'Folder' holds a line break or a NUL byte");
    // The three names share one world, so this also shows for the later rounds that the earlier
    // refusals left nothing behind.
    EXPECT_TRUE(world_->ValueNames(kKey).empty()) << "nothing written";
  }
}

TEST(FolderInDesignFile, EachValueNotAtItsDefaultGetsALineInTheTablesOrder) {
  struct Row {
    // Applied to Design(0, 0), so a row states just what it changes. Setting PictureSeconds to 10
    // gives no line, because the value is compared with its default, whether or not it was set.
    void (*change)(SaverSettings&);
    Lines added;
  };
  const Row rows[] = {
      {[](SaverSettings&) {}, {}},
      {[](SaverSettings& s) { s.Folder = "/pics"; }, {"Folder=/pics"}},
      {[](SaverSettings& s) { s.Order = 1; }, {"Order=1"}},
      {[](SaverSettings& s) { s.PictureSeconds = 3; }, {"PictureSeconds=3"}},
      {[](SaverSettings& s) { s.PictureSeconds = 10; }, {}},
      {[](SaverSettings& s) { s.RandomStart = true; }, {"RandomStart=true"}},
      {[](SaverSettings& s) {
         // Set in the reverse of the order expected, to show that the lines follow the table: Fit,
         // Folder, RandomStart. The flag is written as the word true here, where the store holds
         // the number 1.
         s.RandomStart = true;
         s.Fit = 1;
         s.Folder = "/a b/c=d";
       },
       {"Fit=1", "Folder=/a b/c=d", "RandomStart=true"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.added));
    SaverSettings s = Design(0, 0);
    row.change(s);
    Lines expected = BuildDesignLines(Design(0, 0));
    expected.insert(expected.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(BuildDesignLines(s), expected);
  }
}

TEST(FolderInDesignFile, AFileWithThemLoadsBackEqual) {
  test_support::TempDir dir;
  SaverSettings latin1 = FolderDesign();
  // The byte E9 on its own is not valid UTF-8. The name must come back byte for byte, so neither
  // the saving nor the loading may convert or repair the text.
  latin1.Folder = "/media/caf\xe9/vid\xe9os";
  SaverSettings byNameOnce = Design(1, 0);
  // The name itself has equals signs and a space. The line must be split at its first equals sign,
  // the one after "Folder", and the rest taken whole.
  byNameOnce.Folder = "/srv/share/=odd= name";
  byNameOnce.PictureSeconds = 86400;
  for (const SaverSettings& s : {FolderDesign(), latin1, byNameOnce}) {
    SCOPED_TRACE(s.Folder);
    const std::string file = dir.File("folder.bri");
    SaveLinesToFile(BuildDesignLines(s), file);
    SaverSettings read;
    read.Folder = "/unread";
    // The start values are again unlike the expected ones. Order and RandomStart have two values
    // each, so the other one is taken, which also tests that a missing line brings back the
    // default.
    read.Order = s.Order == 1 ? 0 : 1;
    read.PictureSeconds = 77;
    read.RandomStart = !s.RandomStart;
    ReadDesignLines(LoadLinesFromFile(file), read);
    EXPECT_EQ(read, s);
  }
}

// The added values must cost a default design nothing: one line too many, or a change in the first
// eighteen, would alter the size of the file.
TEST(FolderInDesignFile, TheDefaultDesignIsStillTheHundredAndThreeBytes) {
  test_support::TempDir dir;
  const std::string file = dir.File("defaults.bri");
  SaveLinesToFile(BuildDesignLines(SaverSettings{}), file);
  EXPECT_EQ(test_support::ReadBytes(file).size(), 103u);
}

// A folder's line after the eighteenth, and what it gives.
struct FolderLineCase {
  const char* name;
  Lines lines;
  // A null pointer in the error cases, as in FolderStoredCase.
  void (*expect)(SaverSettings&);  // the change from the defaults; none on error
  std::optional<std::string> error;
};

void PrintTo(const FolderLineCase& c, std::ostream* os) { *os << c.name; }

class FolderLines : public ::testing::TestWithParam<FolderLineCase> {};

TEST_P(FolderLines, Read) {
  const FolderLineCase& c = GetParam();
  Lines lines = BuildDesignLines(Design(0, 0));
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  SaverSettings read;
  read.Folder = "/unread";
  read.Order = 1;
  read.PictureSeconds = 77;
  read.RandomStart = true;
  try {
    ReadDesignLines(lines, read);
    // ASSERT and not EXPECT: it leaves the test when an error was expected but did not come, since
    // c.expect is null then and must not be called.
    ASSERT_EQ(c.error, std::nullopt) << "no error";
    SaverSettings expected = Design(0, 0);
    c.expect(expected);
    EXPECT_EQ(read, expected);
  } catch (const DesignFileError& e) {
    ASSERT_TRUE(c.error.has_value()) << e.what();
    EXPECT_EQ(std::string(e.what()), *c.error);
    // Holds for cases whose bad line is the last one, so a new error case must keep to that. For
    // "Folder=/x", "Order=2" it gives 18 + 2 - 1 = 19, the line the message calls 20.
    EXPECT_EQ(e.LineIndex(), kDesignLineCount + c.lines.size() - 1) << "the last line is the bad one";
  }
}

// Must stand after kLongFolder: variables in one source file are initialised in the order they are
// defined, and this one copies its text.
const std::string kLongFolderLine = "Folder=" + kLongFolder;

// Text and numbers are treated differently: Folder keeps the spaces on both sides and later equals
// signs, while "10s" is refused as a number. Names match in any case, but the words true and false
// do not, and 1 is refused for RandomStart here although the store holds it as 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, FolderLines,
    ::testing::Values(
        FolderLineCase{"NoneIsTheDefaults", {}, [](SaverSettings&) {}, std::nullopt},
        FolderLineCase{"Folder",
                       {"Folder=/media/videos"},
                       [](SaverSettings& s) { s.Folder = "/media/videos"; },
                       std::nullopt},
        FolderLineCase{"FolderKeepsItsSpacesAndEquals",
                       {"Folder= /a=b "},
                       [](SaverSettings& s) { s.Folder = " /a=b "; },
                       std::nullopt},
        FolderLineCase{"FolderEmptyIsTheDefault", {"Folder="}, [](SaverSettings&) {}, std::nullopt},
        FolderLineCase{"NamesInAnyCase",
                       {"folder=/x", "ORDER=1", "pictureseconds=5", "randomstart=true"},
                       [](SaverSettings& s) {
                         s.Folder = "/x";
                         s.Order = 1;
                         s.PictureSeconds = 5;
                         s.RandomStart = true;
                       },
                       std::nullopt},
        FolderLineCase{"RandomStartFalse", {"RandomStart=false"}, [](SaverSettings&) {}, std::nullopt},
        FolderLineCase{
            "FolderTooLong",
            {kLongFolderLine},
            nullptr,
            "Line 19 (Folder): '" + files::NameForMessage(kLongFolder) + "' is not a valid file name"},
        FolderLineCase{
            "OrderTwo", {"Folder=/x", "Order=2"}, nullptr, "Line 20 (Order): 2 is out of range (0 to 1)"},
        FolderLineCase{"OrderNotANumber",
                       {"Order=shuffle"},
                       nullptr,
                       "Line 19 (Order): 'shuffle' is not a valid integer value"},
        FolderLineCase{"PictureSecondsZero",
                       {"PictureSeconds=0"},
                       nullptr,
                       "Line 19 (PictureSeconds): 0 is out of range (1 to 86400)"},
        FolderLineCase{"PictureSecondsOverADay",
                       {"PictureSeconds=86401"},
                       nullptr,
                       "Line 19 (PictureSeconds): 86401 is out of range (1 to 86400)"},
        FolderLineCase{"PictureSecondsWithUnit",
                       {"PictureSeconds=10s"},
                       nullptr,
                       "Line 19 (PictureSeconds): '10s' is not a valid integer value"},
        FolderLineCase{
            "RandomStartOne", {"RandomStart=1"}, nullptr, "Line 19 (RandomStart): '1' is not true or false"},
        FolderLineCase{"RandomStartInCapitals",
                       {"RandomStart=TRUE"},
                       nullptr,
                       "Line 19 (RandomStart): 'TRUE' is not true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

// The error names Folder and comes before the file is opened for writing. If the check came later,
// saving over an existing design could destroy it and put nothing usable in its place.
TEST(FolderInDesignFile, AFolderNameThatWouldSplitALineIsRefusedBeforeTheFileIsMade) {
  test_support::TempDir dir;
  SaverSettings s = FolderDesign();
  s.Folder = "/media/a\nb";
  const std::string file = dir.File("refused.bri");
  try {
    SaveLinesToFile(BuildDesignLines(s), file);
    FAIL() << "no error";
  } catch (const DesignFileError& e) {
    EXPECT_EQ(std::string(e.what()), "The Folder value holds a line break or a NUL byte");
  }
  // The directory is new, so a file of this name could come from the refused save alone.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(SavedDesignStore, TheFoldersValuesReachTheSaver) {
  test_support::TempDir dir;
  const SaverSettings saved = FolderDesign();
  SaveLinesToFile(BuildDesignLines(saved), dir.File("folder.bri"));
  auto real = std::make_unique<FakeBackend>();
  // A folder in the real store that differs from the saved one. If the store returned below let
  // the real value through, the copy would hold this name and the comparison would fail.
  real->keys[kKey]["Folder"] = Sz("/the/stored/design's");
  const auto store = StoreShowingSavedDesign(std::move(real), dir.File("folder.bri"));
  SaverCopy copy;
  SettingsStore(*store).ReadSaver(copy, {}, {});
  // Compares the whole copy, so Screens and Fit, which have no line in the file, must arrive as
  // their defaults too.
  EXPECT_EQ(copy, SaverCopyOf(saved));
}

}  // namespace
}  // namespace brisolet::design
