// The values added after the seventeen (Screens, Fit): in the store, where a key without them reads
// as their defaults and a wrong one is reported as a damaged value is; in a design file, as
// "Name=value" lines after the eighteenth; and on their way to the saver through --design.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/DesignFile.h"
#include "design/SavedDesignStore.h"
#include "design/SettingsStore.h"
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
using testing::Stored;
using testing::Sz;
using Lines = std::vector<std::string>;
using Values = std::vector<std::pair<std::string, FakeValue>>;

const std::string kKey(kSettingsKey);

// A design whose seventeen values all differ from the defaults; the added values as given.
SaverSettings Design(std::int32_t screens, std::int32_t fit) {
  SaverSettings s = test_support::UnusualDesign();
  s.Screens = screens;
  s.Fit = fit;
  return s;
}

// The key as the seventeen values alone leave it (a store written before the added values).
Values SeventeenOf(const SaverSettings& s) {
  auto b = [](bool v) { return Dword(v ? 1 : 0); };
  auto i = [](std::int32_t v) { return Dword(static_cast<std::uint32_t>(v)); };
  return {{"FileName", Sz(s.FileName)},
          {"Vsize", i(s.Vsize)},
          {"Hsize", i(s.Hsize)},
          {"Pos", i(s.Pos)},
          {"Effect", i(s.Effect)},
          {"EffectSpeed", i(s.EffectSpeed)},
          {"HstepF", i(s.HstepF)},
          {"VstepF", i(s.VstepF)},
          {"CircleCenterNo", i(s.CircleCenterNo)},
          {"DiaMeter", i(s.DiaMeter)},
          {"DiaMeter1", i(s.DiaMeter1)},
          {"CircleCenterEnabled", b(s.CircleCenterEnabled)},
          {"ElipseEnabled", b(s.ElipseEnabled)},
          {"VideoImage", b(s.VideoImage)},
          {"ImageFile", Sz(s.ImageFile)},
          {"ImageWidth", i(s.ImageWidth)},
          {"ImageHeight", i(s.ImageHeight)}};
}

struct Read {
  SaverSettings settings;
  SaverCopy copy;
  std::optional<std::string> designerError;
  std::optional<std::string> saverError;
};

// Both readers, each starting from a record whose added values are not their defaults, so that a
// value left unread shows.
Read ReadBoth(registry::Backend& backend) {
  Read r;
  r.settings.Screens = 2;
  r.settings.Fit = 3;
  r.copy.Screens = 2;
  r.copy.Fit = 3;
  try {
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

std::optional<std::string> Write(registry::Backend& backend, const SaverSettings& s) {
  try {
    SettingsStore(backend).Write(s, s.FileName);
  } catch (const registry::RegistryError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

FakeValue Qword(std::uint64_t v) {
  FakeValue value{registry::kRegQword, {}};
  for (int i = 0; i < 8; ++i) value.data.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return value;
}

// --- the store --------------------------------------------------------------------------------------

class AddedInStore : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { world_ = MakeWorld(GetParam()); }
  registry::Backend& backend() { return world_->backend(); }
  std::optional<FakeValue> StoredValue(const std::string& name) {
    auto fresh = world_->Reopen();
    return Stored(*fresh, kKey, name);
  }
  std::unique_ptr<testing::StoreWorld> world_;
};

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

TEST_P(AddedInStore, NoKeyGivesTheSaverTheirDefaults) {
  SaverCopy copy;
  copy.Screens = 2;
  copy.Fit = 3;
  SettingsStore(backend()).ReadSaver(copy, {}, {});
  EXPECT_EQ(copy, SaverCopyOf(SaverSettings{}));
}

// One added value as stored, and what both readers make of it.
struct StoredCase {
  const char* name;
  std::string value;  // Screens or Fit
  FakeValue stored;
  std::int32_t screens;  // read, when there is no error
  std::int32_t fit;      // read, when there is no error
  std::optional<std::string> error;
};

void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class AddedStored : public ::testing::TestWithParam<std::tuple<std::string, StoredCase>> {};

TEST_P(AddedStored, ReadsByBothReaders) {
  const auto& [kind, c] = GetParam();
  auto world = MakeWorld(kind);
  const SaverSettings seventeen = Design(0, 0);
  Values values = SeventeenOf(seventeen);
  values.emplace_back(c.value, c.stored);
  Seed(world->backend(), kKey, values);
  const Read r = ReadBoth(world->backend());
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
    EXPECT_EQ(r.settings.Screens, 0) << "Screens, read before Fit, holds its default";
  }
}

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
  EXPECT_EQ(world_->ValueNames(kKey).size(), 19u);
  auto fresh = world_->Reopen();
  const Read r = ReadBoth(*fresh);
  EXPECT_EQ(r.settings, s);
  EXPECT_EQ(r.copy, SaverCopyOf(s));
}

TEST_P(AddedInStore, OnlyTheValueThatIsNotAtItsDefaultIsAdded) {
  ASSERT_EQ(Write(backend(), Design(0, 3)), std::nullopt);
  EXPECT_EQ(StoredValue("Screens"), std::nullopt);
  EXPECT_EQ(StoredValue("Fit"), Dword(3));
  EXPECT_EQ(world_->ValueNames(kKey).size(), 18u);
}

TEST_P(AddedInStore, AChoiceTakenBackIsStoredOverTheOldOne) {
  ASSERT_EQ(Write(backend(), Design(2, 1)), std::nullopt);
  const SaverSettings back = Design(0, 0);
  ASSERT_EQ(Write(backend(), back), std::nullopt);
  EXPECT_EQ(StoredValue("Screens"), Dword(0));
  EXPECT_EQ(StoredValue("Fit"), Dword(0));
  auto fresh = world_->Reopen();
  EXPECT_EQ(ReadBoth(*fresh).settings, back);
}

TEST_P(AddedInStore, ADesignUsingNoneLeavesAnOldKeyWithItsSeventeen) {
  Seed(backend(), kKey, SeventeenOf(Design(0, 0)));
  ASSERT_EQ(Write(backend(), SaverSettings{}), std::nullopt);
  EXPECT_EQ(world_->ValueNames(kKey).size(), 17u);
  EXPECT_EQ(StoredValue("Fit"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Worlds, AddedInStore, ::testing::ValuesIn(testing::WorldKinds()),
                         [](const auto& info) { return info.param; });

#ifndef _WIN32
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

TEST(AddedInStore, AWriteOfAnAddedValueAtItsDefaultAsksTheKeyFirst) {
  FakeBackend fake;
  Seed(fake, kKey, SeventeenOf(SaverSettings{}));
  fake.keys[kKey]["Fit"] = Dword(2);
  fake.log.clear();
  SaverSettings s;
  s.Screens = 1;
  SettingsStore(fake).Write(s, s.FileName);
  const std::vector<std::string> log = fake.FoldedLog();
  // Screens is not at its default, so only Fit is asked after; both are written after the seventeen.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], "open " + kKey);
  EXPECT_EQ(log[1], "query Fit");
  EXPECT_EQ(log[2], "create " + kKey);
  ASSERT_EQ(log.size(), 3u + 17u + 2u);
  EXPECT_EQ(log[log.size() - 2], "set Screens");
  EXPECT_EQ(log[log.size() - 1], "set Fit");
  EXPECT_EQ(fake.keys[kKey]["Fit"], Dword(0));
  EXPECT_EQ(fake.openHandles, 0);
}

// --- the design file --------------------------------------------------------------------------------

TEST(AddedInDesignFile, OnlyValuesNotAtTheirDefaultsGetALine) {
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
    ASSERT_EQ(expected.size(), kDesignLineCount);
    expected.insert(expected.end(), row.added.begin(), row.added.end());
    EXPECT_EQ(lines, expected);
  }
}

TEST(AddedInDesignFile, AFileWithThemLoadsBackEqual) {
  test_support::TempDir dir;
  for (const SaverSettings& s : {Design(1, 0), Design(0, 2), Design(2, 3), Design(1, 1)}) {
    SCOPED_TRACE(std::to_string(s.Screens) + " " + std::to_string(s.Fit));
    const std::string file = dir.File("design.bri");
    SaveLinesToFile(BuildDesignLines(s), file);
    SaverSettings read;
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
            "UnknownNamesAreIgnored", {"Folder=/pictures", "Fit=1", "Order=9x"}, 0, 1, std::nullopt},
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
                       {"Folder=/p", "Screens=9"},
                       0,
                       0,
                       "Line 20 (Screens): 9 is out of range (0 to 2)",
                       19}),
    [](const auto& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(e.LineIndex(), 4u);
    EXPECT_EQ(e.ValueName(), "Pos");
  }
  EXPECT_EQ(read.Screens, 2);
  EXPECT_EQ(read.Fit, 3);
}

TEST(AddedInDesignFile, ALineBreakInAnAddedLineIsRefusedNamingTheValue) {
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
  EXPECT_EQ(messageFor("Folder=/pictures\nmore"), "The Folder value holds a line break or a NUL byte");
  EXPECT_EQ(messageFor(std::string("no name\0", 8)), "Line 18 holds a line break or a NUL byte");
}

TEST(AddedInDesignFile, AReaderOfTheEighteenLinesReadsTheSameDesign) {
  // What a program that knows only the seventeen reads: the eighteen lines, the rest ignored.
  const Lines lines = BuildDesignLines(Design(2, 3));
  const Lines eighteen(lines.begin(), lines.begin() + kDesignLineCount);
  EXPECT_EQ(eighteen, BuildDesignLines(Design(0, 0)));
}

// --- the messages that name the file ------------------------------------------------------------------

struct InFileCase {
  const char* name;
  Lines lines;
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

TEST(SavedDesignMessage, AnErrorOfTheWholeFileKeepsItsMessage) {
  EXPECT_EQ(DesignErrorInFile(DesignFileError("Cannot open file x.bri"), "x.bri", 0),
            "Cannot open file x.bri");
}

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

}  // namespace
}  // namespace brisolet::design
