// The registry store of a design: the designer's read, the saver's read and the write, their exact
// orders, where a read stops, and what a write leaves in the key. The cases run against the logging
// fake and the real store (on Linux the settings file named explicitly); the stories of a whole key
// also against the default settings file, to show that it is found and made under XDG_CONFIG_HOME.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "design/SettingsStore.h"
#include "platform/files/RegularFile.h"
#include "platform/registry/FileBackend.h"
#include "tests/design/FakeBackend.h"
#include "tests/design/StoreWorld.h"
#include "tests/support/UnusualDesign.h"

namespace brisolet::design {
namespace {

using registry::RegistryError;
using testing::Dword;
using testing::FakeBackend;
using testing::FakeValue;
using testing::MakeWorld;
using testing::Seed;
using testing::SeventeenOf;
using testing::Stored;
using testing::StoreWorld;
using testing::Sz;
using testing::ValueWorldKinds;
using testing::WorldKinds;
using Values = std::vector<std::pair<std::string, FakeValue>>;

// A std::string, so that "open " + kKey and "create " + kKey build the log entries that the order
// tests compare with.
const std::string kKey(kSettingsKey);

// --- the three orders, as the program must keep them ------------------------------------------------

const std::vector<std::string> kDesignerOrder = {
    "FileName",      "Vsize",      "Hsize",          "Pos",        "Effect",     "EffectSpeed",
    "HstepF",        "VstepF",     "CircleCenterNo", "DiaMeter",   "DiaMeter1",  "CircleCenterEnabled",
    "ElipseEnabled", "VideoImage", "ImageFile",      "ImageWidth", "ImageHeight"};

// Differs from the designer's order in more than the repeated EffectSpeed: the two image sizes
// come before VideoImage and ImageFile, CircleCenterEnabled comes last, and ElipseEnabled is
// absent. EffectSpeed stands twice because it is read once for each timer. A search by name finds
// the first of the two, which the timer check in SaverStopsThere relies on.
const std::vector<std::string> kSaverOrder = {"FileName",
                                              "Vsize",
                                              "Hsize",
                                              "Pos",
                                              "Effect",
                                              "EffectSpeed",
                                              "EffectSpeed",
                                              "HstepF",
                                              "VstepF",
                                              "ImageWidth",
                                              "ImageHeight",
                                              "VideoImage",
                                              "ImageFile",
                                              "DiaMeter",
                                              "DiaMeter1",
                                              "CircleCenterNo",
                                              "CircleCenterEnabled"};

// The same seventeen names as kDesignerOrder, with ImageFile and VideoImage changing places. The
// position matters to StoreWriteFailure: failing write number n is entry n - 1 here, so write 14
// is ImageFile and write 15 is VideoImage.
const std::vector<std::string> kWriteOrder = {
    "FileName",      "Vsize",     "Hsize",          "Pos",        "Effect",     "EffectSpeed",
    "HstepF",        "VstepF",    "CircleCenterNo", "DiaMeter",   "DiaMeter1",  "CircleCenterEnabled",
    "ElipseEnabled", "ImageFile", "VideoImage",     "ImageWidth", "ImageHeight"};

// The values added after the seventeen, read last by both readers; a write at their defaults first
// asks the store whether it holds them.
const std::vector<std::string> kAddedOrder = {"Screens",        "Fit",        "Folder", "Order",
                                              "PictureSeconds", "RandomStart"};
// The log entries of the six added values, from "query Screens" to "query RandomStart". The order
// tests append them after the seventeen, and the write-failure test counts them between the first
// open and the first set.
std::vector<std::string> AddedQueries() {
  std::vector<std::string> queries;
  for (const std::string& name : kAddedOrder) queries.push_back("query " + name);
  return queries;
}

// The two text values follow another rule than the integers: a missing one reads as an empty name
// and raises nothing. StopCases() therefore leaves them out, since taking one away would not stop
// a read.
bool IsText(const std::string& name) { return name == "FileName" || name == "ImageFile"; }

// --- fields by name, so that a case can say which fields a read has reached ----------------------

template <typename T>
using Getters = std::map<std::string, std::function<std::string(const T&)>>;

// The quotes keep an empty text visible in a failure message, and the expected texts in
// ValueCases() carry them too: an empty file name is shown as two quotes, not as nothing.
std::string Show(const std::string& v) { return "\"" + v + "\""; }
std::string Show(std::int32_t v) { return std::to_string(v); }
// Keeps booleans apart from numbers in the expected texts. Without this overload a bool would be
// promoted to an integer and be shown as 1 or 0.
std::string Show(bool v) { return v ? "true" : "false"; }

// Makes one map entry from a member name: the name as text for the key, and a lambda that shows
// that member for the value. Writing the name once means that key and member cannot drift apart.
// It relies on the field being spelled like its registry value.
#define BRISOLET_FIELD(T, name)                    \
  {                                                \
#name, [](const T& r) { return Show(r.name); } \
  }

// Holds the seventeen and none of the added values. The value tests look names up with at(), which
// throws for an absent one, so a name put into kDesignerOrder or used in a ValueCase needs an
// entry here.
const Getters<SaverSettings> kDesignerFields = {
    BRISOLET_FIELD(SaverSettings, FileName),       BRISOLET_FIELD(SaverSettings, Vsize),
    BRISOLET_FIELD(SaverSettings, Hsize),          BRISOLET_FIELD(SaverSettings, Pos),
    BRISOLET_FIELD(SaverSettings, Effect),         BRISOLET_FIELD(SaverSettings, EffectSpeed),
    BRISOLET_FIELD(SaverSettings, HstepF),         BRISOLET_FIELD(SaverSettings, VstepF),
    BRISOLET_FIELD(SaverSettings, CircleCenterNo), BRISOLET_FIELD(SaverSettings, DiaMeter),
    BRISOLET_FIELD(SaverSettings, DiaMeter1),      BRISOLET_FIELD(SaverSettings, CircleCenterEnabled),
    BRISOLET_FIELD(SaverSettings, ElipseEnabled),  BRISOLET_FIELD(SaverSettings, VideoImage),
    BRISOLET_FIELD(SaverSettings, ImageFile),      BRISOLET_FIELD(SaverSettings, ImageWidth),
    BRISOLET_FIELD(SaverSettings, ImageHeight)};

// Serves as a list of what the saver copies as well as a way to get at it: SaverRead asks
// contains() to decide whether damage to a value should stop the saver. EffectSpeed has no entry
// because the copy has no such field; its number goes to the timers instead.
const Getters<SaverCopy> kSaverFields = {BRISOLET_FIELD(SaverCopy, FileName),
                                         BRISOLET_FIELD(SaverCopy, Vsize),
                                         BRISOLET_FIELD(SaverCopy, Hsize),
                                         BRISOLET_FIELD(SaverCopy, Pos),
                                         BRISOLET_FIELD(SaverCopy, Effect),
                                         BRISOLET_FIELD(SaverCopy, HstepF),
                                         BRISOLET_FIELD(SaverCopy, VstepF),
                                         BRISOLET_FIELD(SaverCopy, CircleCenterNo),
                                         BRISOLET_FIELD(SaverCopy, DiaMeter),
                                         BRISOLET_FIELD(SaverCopy, DiaMeter1),
                                         BRISOLET_FIELD(SaverCopy, CircleCenterEnabled),
                                         BRISOLET_FIELD(SaverCopy, VideoImage),
                                         BRISOLET_FIELD(SaverCopy, ImageFile),
                                         BRISOLET_FIELD(SaverCopy, ImageWidth),
                                         BRISOLET_FIELD(SaverCopy, ImageHeight)};

#undef BRISOLET_FIELD

// A stored design in which every value differs from zero and from the "before" records below, and
// every boolean is true, so that a field read or left unread always shows; all but VideoImage also
// differ from the designer defaults.
SaverSettings StoredDesign() {
  SaverSettings s = test_support::UnusualDesign();
  // MarkedSettings() has VideoImage false, so with true here a read of it changes the record like
  // a read of every other value.
  s.VideoImage = true;
  return s;
}

// The saver's copy of StoredDesign(): every field but ElipseEnabled, and no EffectSpeed.
SaverCopy StoredCopy() {
  // Copied by hand, field by field, so a value newly taken into the saver's copy needs a line here
  // and an entry in kSaverFields. The speed, 250 in this design, is checked through
  // SaverResult::timers.
  const SaverSettings s = StoredDesign();
  SaverCopy c;
  c.FileName = s.FileName;
  c.Vsize = s.Vsize;
  c.Hsize = s.Hsize;
  c.Pos = s.Pos;
  c.Effect = s.Effect;
  c.HstepF = s.HstepF;
  c.VstepF = s.VstepF;
  c.CircleCenterNo = s.CircleCenterNo;
  c.DiaMeter = s.DiaMeter;
  c.DiaMeter1 = s.DiaMeter1;
  c.CircleCenterEnabled = s.CircleCenterEnabled;
  c.VideoImage = s.VideoImage;
  c.ImageFile = s.ImageFile;
  c.ImageWidth = s.ImageWidth;
  c.ImageHeight = s.ImageHeight;
  return c;
}

// A starting record that no read should leave behind by accident. The -1 in the numbers is neither
// a default (Vsize is 240, ImageWidth is 0) nor a stored number, so a test can tell a field left
// alone from one that was read or reset. The added fields are not marked and stay at their
// defaults.
SaverSettings MarkedSettings() {
  SaverSettings s;
  s.FileName = "before.avi";
  s.Vsize = s.Hsize = s.Pos = s.Effect = s.EffectSpeed = s.HstepF = s.VstepF = -1;
  s.CircleCenterNo = s.DiaMeter = s.DiaMeter1 = s.ImageWidth = s.ImageHeight = -1;
  s.CircleCenterEnabled = s.ElipseEnabled = s.VideoImage = false;
  s.ImageFile = "before.bmp";
  return s;
}

// The saver's counterpart of MarkedSettings(). Its VideoImage is false and its file name is not
// empty, so the read without a key shows that it really sets the first and clears the second.
SaverCopy MarkedCopy() {
  SaverCopy c;
  c.FileName = "before.avi";
  c.Vsize = c.Hsize = c.Pos = c.Effect = c.HstepF = c.VstepF = -1;
  c.CircleCenterNo = c.DiaMeter = c.DiaMeter1 = c.ImageWidth = c.ImageHeight = -1;
  c.CircleCenterEnabled = c.VideoImage = false;
  c.ImageFile = "before.bmp";
  return c;
}

// Takes the list by value and returns the changed copy, so calls can be nested. The comparison is
// exact, including case, and a name that is not in the list leaves it as it was.
Values Without(Values values, const std::string& name) {
  std::erase_if(values, [&](const auto& v) { return v.first == name; });
  return values;
}

// Replaces a value where it stands and keeps the order of the list. It adds nothing: a name that
// is absent changes nothing, which is why the case with Screens and Fit appends them with
// push_back.
Values With(Values values, const std::string& name, const FakeValue& value) {
  for (auto& v : values) {
    if (v.first == name) v.second = value;
  }
  return values;
}

// What a read gave: the record, the sinks' calls in order, and the error it raised, if any.
struct DesignerResult {
  SaverSettings settings;
  std::vector<std::string> player;  // every file name handed to the player
  std::optional<std::string> error;
};

// The speed appears as timer calls because the saver's read hands it over twice and keeps it
// nowhere in the copy. One list for both timers also shows which was set first.
struct SaverResult {
  SaverCopy copy;
  std::vector<std::string> timers;  // "video 20", "image 20", in order
  std::optional<std::string> error;
};

// The record is filled through a reference into the result, so fields assigned before a throw are
// still there to be checked beside the message. Only RegistryError is turned into a result;
// another exception leaves the helper and fails the test.
DesignerResult ReadDesigner(registry::Backend& backend, SaverSettings start) {
  DesignerResult r{std::move(start), {}, std::nullopt};
  try {
    SettingsStore(backend).ReadDesigner(r.settings,
                                        [&](const std::string& name) { r.player.push_back(name); });
  } catch (const RegistryError& e) {
    r.error = e.what();
  }
  return r;
}

// Both sinks append to the same list under different prefixes, so a speed of 20 gives "video 20"
// and then "image 20". A read that stops early leaves the list as far as it got, just as it leaves
// the copy.
SaverResult ReadSaver(registry::Backend& backend, SaverCopy start) {
  SaverResult r{std::move(start), {}, std::nullopt};
  try {
    SettingsStore(backend).ReadSaver(
        r.copy, [&](std::int32_t ms) { r.timers.push_back("video " + std::to_string(ms)); },
        [&](std::int32_t ms) { r.timers.push_back("image " + std::to_string(ms)); });
  } catch (const RegistryError& e) {
    r.error = e.what();
  }
  return r;
}

// Returns nothing when the write succeeds and the message when it raises. The player's file name
// is an argument of its own because that is the name the store writes; the one inside the record
// is not used for FileName.
std::optional<std::string> Write(registry::Backend& backend, const SaverSettings& s,
                                 const std::string& playerFileName) {
  try {
    SettingsStore(backend).Write(s, playerFileName);
  } catch (const RegistryError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// Fields up to (not including) the read of `failAt` hold `stored`, the rest `before`; with no
// failure every field holds `stored`.
template <typename T>
void ExpectReachedUpTo(const T& actual, const T& before, const T& stored,
                       const std::vector<std::string>& order, const Getters<T>& fields,
                       const std::optional<std::string>& failAt) {
  // Turns true at the failing name and stays true, so that field and those after it must still
  // hold the starting value. With the designer's order and a failure at Hsize, FileName and Vsize
  // are expected as stored, and Hsize, Pos and the rest as before. The flag is set before the
  // comparison because the failing value itself must not be assigned.
  bool reached = false;
  for (const std::string& name : order) {
    if (failAt && name == *failAt) reached = true;
    const auto field = fields.find(name);
    if (field == fields.end()) continue;  // EffectSpeed in the saver's copy
    SCOPED_TRACE(name);
    EXPECT_EQ(field->second(actual), field->second(reached ? before : stored));
  }
}

// Runs its tests once for each kind of store that the instantiation names. The parameter is only
// the kind's name; MakeWorld turns it into a store, so the same test body serves the fake and the
// real ones.
class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { world_ = MakeWorld(GetParam()); }
  registry::Backend& backend() { return world_->backend(); }
  // Null when the world is a real store, so checks of the log, the keys or the open handles stand
  // behind an if. Everything outside such an if has to hold for real stores too.
  FakeBackend* fake() { return world_->fake(); }
  void SeedKey(const Values& values) { Seed(backend(), kKey, values); }
  // Looks through the back end that Reopen() gives and not through the one under test, so a value
  // counts as stored only when it can be read independently of the back end that wrote it.
  std::optional<FakeValue> StoredValue(const std::string& name) {
    auto fresh = world_->Reopen();
    return Stored(*fresh, kKey, name);
  }
  void ClearLog() {
    if (fake()) fake()->log.clear();
  }

  std::unique_ptr<StoreWorld> world_;
};

// Becomes the suffix of the test's name. Googletest wants such suffixes unique and made of
// letters, digits and underscores, so a new kind has to be named accordingly.
std::string KindName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

// --- no key ---------------------------------------------------------------------------------------

TEST_P(StoreTest, NoKeyLeavesDesignerDefaultsSilently) {
  const DesignerResult r = ReadDesigner(backend(), SaverSettings{});
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.settings, SaverSettings{});
  // The numbers are written out because the comparison above would follow a changed default
  // without failing. These two lines pin the defaults themselves.
  EXPECT_EQ(r.settings.Hsize, 320);
  EXPECT_EQ(r.settings.Vsize, 240);
  EXPECT_TRUE(r.player.empty()) << "nothing read, so the player keeps its name";
}

TEST_P(StoreTest, NoKeyGivesTheSaverWhatAFirstOkWouldStore) {
  // A saver run before anybody has configured it: a video saver with no video (a black screen, no
  // error), the timers at the designer's speed.
  const SaverResult r = ReadSaver(backend(), MarkedCopy());
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_TRUE(r.copy.VideoImage);
  EXPECT_TRUE(r.copy.FileName.empty());
  // Nothing was read, yet both timers are set: 100 is the default EffectSpeed. This is where a
  // missing key differs from a refused one, which sets no timer at all.
  EXPECT_EQ(r.timers, (std::vector<std::string>{"video 100", "image 100"}));
  // Has to come before the write below, which does create the key.
  if (fake()) {
    EXPECT_TRUE(fake()->keys.empty()) << "a read never creates the key";
  }
  // The same as the saver reads once OK has stored the designer's opening state.
  ASSERT_EQ(Write(backend(), SaverSettings{}, ""), std::nullopt);
  // This read starts from an empty copy and the first one from marks. The two can only be equal if
  // no mark survived, so the read without a key must set every field that the marks had changed.
  const SaverResult stored = ReadSaver(backend(), SaverCopy{});
  EXPECT_EQ(r.copy, stored.copy);
  EXPECT_EQ(r.timers, stored.timers);
}

TEST_P(StoreTest, NoKeyReadsNothingIntoTheDesigner) {
  // Starting from a marked record shows that a read without a key assigns nothing.
  EXPECT_EQ(ReadDesigner(backend(), MarkedSettings()).settings, MarkedSettings());
  if (fake()) {
    EXPECT_EQ(fake()->log, (std::vector<std::string>{"open " + kKey}))
        << "opened without creating, and nothing queried";
    EXPECT_TRUE(fake()->keys.empty()) << "a read never creates the key";
  }
}

TEST_P(StoreTest, KeyExistsOnlyOnceItIsThere) {
  // One store object answers both questions, and the key appears between them. An answer
  // remembered from the first call would fail the second expectation.
  const SettingsStore store(backend());
  EXPECT_FALSE(store.KeyExists());
  SeedKey({{"Unrelated", Dword(1)}});
  EXPECT_TRUE(store.KeyExists()) << "a key without the design's values is there all the same";
}

// A key that is there but refused (a settings file the user may not write) is no first run: the
// saver keeps its all-zero copy, as with any key it cannot read.
TEST(StoreRefusedKey, SaverReadsNothingFromAKeyItCannotOpen) {
  FakeBackend fake;
  Seed(fake, kKey, SeventeenOf(StoredDesign()));
  // Set after the seeding, so that the refusal meets only the calls under test. The key is full of
  // good values, and the unchanged copy below therefore comes from the refusal and not from an
  // empty key.
  fake.refuseOpen = registry::Status::AccessDenied;
  const SettingsStore store(fake);
  EXPECT_TRUE(store.KeyExists());
  const SaverResult r = ReadSaver(fake, MarkedCopy());
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.copy, MarkedCopy());
  EXPECT_TRUE(r.timers.empty());
}

// --- a whole key ----------------------------------------------------------------------------------

TEST_P(StoreTest, DesignerReadsEveryValue) {
  SeedKey(SeventeenOf(StoredDesign()));
  // Starts from the defaults, from which sixteen of the seventeen stored values differ, so
  // equality shows that they were read. VideoImage is true in both records; the case
  // VideoImageZero shows that one being read.
  const DesignerResult r = ReadDesigner(backend(), SaverSettings{});
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.settings, StoredDesign());
  EXPECT_EQ(r.player, std::vector<std::string>{StoredDesign().FileName});
}

TEST_P(StoreTest, SaverReadsItsValuesAndBothIntervals) {
  SeedKey(SeventeenOf(StoredDesign()));
  const SaverResult r = ReadSaver(backend(), SaverCopy{});
  EXPECT_EQ(r.error, std::nullopt);
  // Written out instead of taken from StoredCopy(), so that the helper and the shared design are
  // themselves checked against fixed values. A change to either shows here first, before it blurs
  // the tests that only compare the two.
  SaverCopy expected;
  expected.FileName = "/home/ann/My Videos/fish tank.avi";
  expected.Vsize = 480;
  expected.Hsize = 640;
  expected.Pos = 5;
  expected.Effect = 3;
  expected.HstepF = 7;
  expected.VstepF = 9;
  expected.CircleCenterNo = 4;
  expected.DiaMeter = 120;
  expected.DiaMeter1 = 80;
  expected.CircleCenterEnabled = true;
  expected.VideoImage = true;
  expected.ImageFile = "/home/ann/Pictures/sun set.bmp";
  expected.ImageWidth = 300;
  expected.ImageHeight = 200;
  EXPECT_EQ(r.copy, expected);
  EXPECT_EQ(r.timers, (std::vector<std::string>{"video 250", "image 250"}));
}

TEST_P(StoreTest, EffectSpeedTwentyReachesBothReaders) {
  // 20 differs both from the 250 of the stored design and from the default of 100, so the number
  // in the results can only come from this value. It must reach the timers unscaled.
  SeedKey(With(SeventeenOf(StoredDesign()), "EffectSpeed", Dword(20)));
  EXPECT_EQ(ReadDesigner(backend(), SaverSettings{}).settings.EffectSpeed, 20);
  const SaverResult r = ReadSaver(backend(), SaverCopy{});
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.timers, (std::vector<std::string>{"video 20", "image 20"}));
}

TEST_P(StoreTest, ValuesOutsideTheDesignersRangesAreTakenAsTheyAre) {
  SaverSettings s = StoredDesign();
  // The two extremes show that all 32 bits are kept and read as signed: INT32_MIN is stored as
  // 0x80000000 and has to come back negative. The smaller numbers below check that no range is
  // applied to the seventeen on reading, unlike Screens, where 7 is refused.
  s.Vsize = INT32_MIN;
  s.Hsize = INT32_MAX;
  s.Pos = 7;
  s.Effect = -1;
  s.EffectSpeed = 0;
  SeedKey(SeventeenOf(s));
  EXPECT_EQ(ReadDesigner(backend(), SaverSettings{}).settings, s);
}

// --- reading one value ----------------------------------------------------------------------------

struct ValueCase {
  // Part of the generated test name, so it must be unique among the cases and hold only letters,
  // digits and underscores.
  std::string name;                 // of the case
  // Also the key into kDesignerFields, so it must be spelled exactly as in that map.
  std::string value;                // the registry value it changes
  std::optional<FakeValue> stored;  // nothing: the value is missing
  // What the designer read gives: the error, or the field's value when it reads.
  std::optional<std::string> error;
  std::string field;  // the field as Show() prints it, when there is no error
};

// For integers the size decides before the type. Data of more than four bytes gives "Failed to get
// data", as for a missing value; up to four bytes of a wrong type gives "Invalid data type". So
// the text 240 with its zero, four bytes, is an invalid type, while 2400 with its zero, five
// bytes, fails to be got, as does an eight-byte number. Even four binary bytes that spell 240 are
// refused for their type.
std::vector<ValueCase> ValueCases() {
  using registry::kRegBinary;
  using registry::kRegExpandSz;
  using registry::kRegQword;
  using registry::kRegSz;
  // Sets type and bytes directly, for data such as a text with a zero in the middle or a text
  // value with no bytes at all.
  auto raw = [](registry::ValueType type, std::vector<std::uint8_t> data) {
    return FakeValue{type, std::move(data)};
  };
  // Two groups need a calculation. 0xFFFFFF9F read as a signed number is 0xFFFFFF9F - 2^32 = -97.
  // A boolean is true for every non-zero number, so 7 counts, and so does 0x80000000, which is
  // negative as a signed number and would be lost by a test for greater than zero.
  return {
      {"FileNameWithZero", "FileName", Sz("/v/a b.avi", true), std::nullopt, "\"/v/a b.avi\""},
      {"FileNameWithoutZero", "FileName", Sz("/v/a b.avi", false), std::nullopt, "\"/v/a b.avi\""},
      {"FileNameEndsAtFirstZero", "FileName", raw(kRegSz, {'a', 'b', 0, 'c', 'd', 0}), std::nullopt,
       "\"ab\""},
      {"FileNameEmptyData", "FileName", raw(kRegSz, {}), std::nullopt, "\"\""},
      {"FileNameExpandSz", "FileName", FakeValue{kRegExpandSz, Sz("/v/x.avi").data}, std::nullopt,
       "\"/v/x.avi\""},
      {"FileNameMissing", "FileName", std::nullopt, std::nullopt, "\"\""},
      {"FileNameAsDword", "FileName", Dword(5), "Invalid data type for 'FileName'", ""},
      {"FileNameAsBinary", "FileName", raw(kRegBinary, {'a', 0}), "Invalid data type for 'FileName'", ""},
      {"ImageFileMissing", "ImageFile", std::nullopt, std::nullopt, "\"\""},
      {"ImageFileAsDword", "ImageFile", Dword(0), "Invalid data type for 'ImageFile'", ""},
      {"VsizeAsThreeDigitText", "Vsize", Sz("240", false), "Invalid data type for 'Vsize'", ""},
      {"VsizeAsThreeDigitTextWithZero", "Vsize", Sz("240", true), "Invalid data type for 'Vsize'", ""},
      {"VsizeAsFiveByteText", "Vsize", Sz("2400", true), "Failed to get data for 'Vsize'", ""},
      {"VsizeAsLongText", "Vsize", Sz("240 pixels", true), "Failed to get data for 'Vsize'", ""},
      {"VsizeAsQword", "Vsize", raw(kRegQword, {240, 0, 0, 0, 0, 0, 0, 0}), "Failed to get data for 'Vsize'",
       ""},
      {"VsizeMissing", "Vsize", std::nullopt, "Failed to get data for 'Vsize'", ""},
      {"VsizeNegative", "Vsize", Dword(0xFFFFFF9F), std::nullopt, "-97"},
      {"VsizeAsBinaryOfFourBytes", "Vsize", raw(kRegBinary, {240, 0, 0, 0}), "Invalid data type for 'Vsize'",
       ""},
      {"CircleCenterEnabledSeven", "CircleCenterEnabled", Dword(7), std::nullopt, "true"},
      {"CircleCenterEnabledSignBit", "CircleCenterEnabled", Dword(0x80000000), std::nullopt, "true"},
      {"VideoImageZero", "VideoImage", Dword(0), std::nullopt, "false"},
      {"VideoImageAsText", "VideoImage", Sz("1"), "Invalid data type for 'VideoImage'", ""},
      {"ElipseEnabledMissing", "ElipseEnabled", std::nullopt, "Failed to get data for 'ElipseEnabled'", ""},
      {"ImageHeightMissing", "ImageHeight", std::nullopt, "Failed to get data for 'ImageHeight'", ""},
  };
}

// A fixture of its own because its parameter is a pair, the kind of store and the case, where
// StoreTest takes the kind alone.
class StoreValueTest : public ::testing::TestWithParam<std::tuple<std::string, ValueCase>> {
 protected:
  void SetUp() override { world_ = MakeWorld(std::get<0>(GetParam())); }
  std::unique_ptr<StoreWorld> world_;
};

TEST_P(StoreValueTest, DesignerRead) {
  const ValueCase& c = std::get<1>(GetParam());
  Values values = SeventeenOf(StoredDesign());
  // A case without a stored value takes the value out of the key; any other case puts its own data
  // in the same place. The remaining sixteen values stay good, so whatever goes wrong is due to
  // this one.
  values = c.stored ? With(values, c.value, *c.stored) : Without(values, c.value);
  Seed(world_->backend(), kKey, values);

  const DesignerResult r = ReadDesigner(world_->backend(), MarkedSettings());
  EXPECT_EQ(r.error, c.error);
  if (c.error) {
    // Stopped at the value: everything read before it is in the copy, nothing after it.
    ExpectReachedUpTo(r.settings, MarkedSettings(), StoredDesign(), kDesignerOrder, kDesignerFields, c.value);
  } else {
    // The field is compared in its shown form, which lets one table hold expectations for texts,
    // numbers and booleans alike.
    EXPECT_EQ(kDesignerFields.at(c.value)(r.settings), c.field);
    // Every other field reads as stored.
    for (const std::string& name : kDesignerOrder) {
      if (name == c.value) continue;
      SCOPED_TRACE(name);
      EXPECT_EQ(kDesignerFields.at(name)(r.settings), kDesignerFields.at(name)(StoredDesign()));
    }
  }
  // Checked after both outcomes, so the handle must also be given back when the read leaves by an
  // exception.
  if (world_->fake()) {
    EXPECT_EQ(world_->fake()->openHandles, 0) << "the key is closed again";
  }
}

TEST_P(StoreValueTest, SaverRead) {
  const ValueCase& c = std::get<1>(GetParam());
  Values values = SeventeenOf(StoredDesign());
  values = c.stored ? With(values, c.value, *c.stored) : Without(values, c.value);
  Seed(world_->backend(), kKey, values);

  const SaverResult r = ReadSaver(world_->backend(), MarkedCopy());
  // The saver never reads ElipseEnabled, so that value cannot fail it.
  const bool saverReadsIt = kSaverFields.contains(c.value);
  EXPECT_EQ(r.error, saverReadsIt ? c.error : std::nullopt);
  if (r.error) {
    ExpectReachedUpTo(r.copy, MarkedCopy(), StoredCopy(), kSaverOrder, kSaverFields, c.value);
  } else {
    // The changed field must show the case's own text and the others the stored design. When the
    // changed value is ElipseEnabled no name matches, and the whole copy is expected as stored.
    for (const auto& [name, get] : kSaverFields) {
      SCOPED_TRACE(name);
      EXPECT_EQ(get(r.copy), name == c.value ? c.field : get(StoredCopy()));
    }
  }
}

// Joins kind and case with an underscore, so a failing test names both. With the kind File, the
// case VsizeMissing would be called File_VsizeMissing.
std::string ValueCaseName(const ::testing::TestParamInfo<std::tuple<std::string, ValueCase>>& i) {
  return std::get<0>(i.param) + "_" + std::get<1>(i.param).name;
}

// Each value as it is stored, not where: the fake and the real store, not the default file again.
INSTANTIATE_TEST_SUITE_P(Values, StoreValueTest,
                         ::testing::Combine(::testing::ValuesIn(ValueWorldKinds()),
                                            ::testing::ValuesIn(ValueCases())),
                         ValueCaseName);

// --- a failing value stops each read there --------------------------------------------------------

enum class Damage { Missing, Text, Qword };

struct StopCase {
  std::string value;
  Damage damage;
};

// The switch has no default label, so a compiler can warn about a kind of damage added to the enum
// and not handled here. The last return is reached only by a number outside the enum.
std::string DamageName(Damage d) {
  switch (d) {
    case Damage::Missing:
      return "Missing";
    case Damage::Text:
      return "Text";
    case Damage::Qword:
      return "Qword";
  }
  return "";
}

// Fifteen integer values, each damaged in three ways, give 45 cases for each kind of store. The
// list is derived from kDesignerOrder, so a value added there is covered without further work,
// provided that SeventeenOf and the field map know it.
std::vector<StopCase> StopCases() {
  std::vector<StopCase> cases;
  for (const std::string& name : kDesignerOrder) {
    if (IsText(name)) continue;
    for (Damage d : {Damage::Missing, Damage::Text, Damage::Qword}) cases.push_back({name, d});
  }
  return cases;
}

class StoreStopTest : public ::testing::TestWithParam<std::tuple<std::string, StopCase>> {
 protected:
  void SetUp() override {
    world_ = MakeWorld(std::get<0>(GetParam()));
    const StopCase& c = std::get<1>(GetParam());
    Values values = SeventeenOf(StoredDesign());
    // Each damage is paired with the message it must raise. The text "1" is short enough to fit an
    // integer's four bytes, so its type is what fails; the eight-byte number does not fit and is
    // reported in the same words as a missing value.
    switch (c.damage) {
      case Damage::Missing:
        values = Without(values, c.value);
        message_ = "Failed to get data for '" + c.value + "'";
        break;
      case Damage::Text:
        values = With(values, c.value, Sz("1"));
        message_ = "Invalid data type for '" + c.value + "'";
        break;
      case Damage::Qword:
        values = With(values, c.value, FakeValue{registry::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}});
        message_ = "Failed to get data for '" + c.value + "'";
        break;
    }
    Seed(world_->backend(), kKey, values);
  }
  std::unique_ptr<StoreWorld> world_;
  // The message both readers are expected to raise. The saver's test leaves it aside for
  // ElipseEnabled, which that reader does not ask for.
  std::string message_;
};

TEST_P(StoreStopTest, DesignerStopsThere) {
  const std::string& value = std::get<1>(GetParam()).value;
  const DesignerResult r = ReadDesigner(world_->backend(), MarkedSettings());
  EXPECT_EQ(r.error, message_);
  ExpectReachedUpTo(r.settings, MarkedSettings(), StoredDesign(), kDesignerOrder, kDesignerFields, value);
  EXPECT_EQ(r.player, std::vector<std::string>{StoredDesign().FileName})
      << "FileName comes first, so the player has it whatever fails later";
}

TEST_P(StoreStopTest, SaverStopsThere) {
  const std::string& value = std::get<1>(GetParam()).value;
  // Starts from an empty copy instead of marks. That still tells read from unread, since every
  // value of the stored design differs from zero.
  const SaverResult r = ReadSaver(world_->backend(), SaverCopy{});
  if (value == "ElipseEnabled") {
    EXPECT_EQ(r.error, std::nullopt) << "the saver does not read ElipseEnabled";
    EXPECT_EQ(r.timers, (std::vector<std::string>{"video 250", "image 250"}));
    return;
  }
  EXPECT_EQ(r.error, message_);
  ExpectReachedUpTo(r.copy, SaverCopy{}, StoredCopy(), kSaverOrder, kSaverFields, value);
  // The timers are set only when EffectSpeed has been read, before the failing value.
  const auto failAt = std::find(kSaverOrder.begin(), kSaverOrder.end(), value);
  const auto speedAt = std::find(kSaverOrder.begin(), kSaverOrder.end(), "EffectSpeed");
  // Equality belongs with the empty case: when EffectSpeed itself is damaged, its first read
  // already fails, before a timer is set. Pos and Effect come earlier and set none either, while
  // HstepF, the next name after the two reads, fails with both timers already set.
  if (failAt <= speedAt) {
    EXPECT_TRUE(r.timers.empty());
  } else {
    EXPECT_EQ(r.timers, (std::vector<std::string>{"video 250", "image 250"}));
  }
}

std::string StopCaseName(const ::testing::TestParamInfo<std::tuple<std::string, StopCase>>& i) {
  return std::get<0>(i.param) + "_" + std::get<1>(i.param).value + "_" +
         DamageName(std::get<1>(i.param).damage);
}

INSTANTIATE_TEST_SUITE_P(Values, StoreStopTest,
                         ::testing::Combine(::testing::ValuesIn(ValueWorldKinds()),
                                            ::testing::ValuesIn(StopCases())),
                         StopCaseName);

// --- the specific stories of a key -----------------------------------------------------------------

TEST_P(StoreTest, KeyLackingOnlyImageHeightFailsTheDesignerLast) {
  SeedKey(Without(SeventeenOf(StoredDesign()), "ImageHeight"));
  const DesignerResult r = ReadDesigner(backend(), SaverSettings{});
  EXPECT_EQ(r.error, "Failed to get data for 'ImageHeight'");
  SaverSettings expected = StoredDesign();
  // ImageHeight is the last of the seventeen, so the other sixteen have been read by the time it
  // fails. The failing field keeps what the starting record held, here the default of 0.
  expected.ImageHeight = SaverSettings{}.ImageHeight;
  EXPECT_EQ(r.settings, expected);
}

TEST_P(StoreTest, KeyLackingOnlyElipseEnabledFailsOnlyTheDesigner) {
  // The designer gives up at the thirteenth of its values, whereas the saver passes the gap
  // without noticing it. CircleCenterEnabled, checked below, is the last of the saver's own
  // values, so finding it true shows that its read went on to the end.
  SeedKey(Without(SeventeenOf(StoredDesign()), "ElipseEnabled"));
  EXPECT_EQ(ReadDesigner(backend(), SaverSettings{}).error, "Failed to get data for 'ElipseEnabled'");
  const SaverResult r = ReadSaver(backend(), SaverCopy{});
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.copy.ImageHeight, 200);
  EXPECT_TRUE(r.copy.CircleCenterEnabled);
}

TEST_P(StoreTest, CircleCenterEnabledSevenIsWrittenBackAsOne) {
  SeedKey(With(SeventeenOf(StoredDesign()), "CircleCenterEnabled", Dword(7)));
  DesignerResult r = ReadDesigner(backend(), SaverSettings{});
  ASSERT_EQ(r.error, std::nullopt);
  EXPECT_TRUE(r.settings.CircleCenterEnabled);
  // The record holds a bool, so the 7 is already gone after the read, and the write can only store
  // 1 or 0. Reading and saving a design thus normalises such a value without changing its meaning.
  EXPECT_EQ(Write(backend(), r.settings, r.settings.FileName), std::nullopt);
  EXPECT_EQ(StoredValue("CircleCenterEnabled"), Dword(1));
}

// --- writing ----------------------------------------------------------------------------------------

TEST_P(StoreTest, WriteOfTheDefaultsLeavesSeventeenValues) {
  const SaverSettings defaults;
  EXPECT_EQ(Write(backend(), defaults, defaults.FileName), std::nullopt);
  for (const auto& [name, value] : SeventeenOf(defaults)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(StoredValue(name), value);
  }
  EXPECT_EQ(StoredValue("FileName")->type, registry::kRegSz);
  EXPECT_EQ(StoredValue("ImageFile")->type, registry::kRegSz);
  EXPECT_EQ(StoredValue("VideoImage"), Dword(1));
  EXPECT_EQ(StoredValue("CircleCenterEnabled"), Dword(0));
  EXPECT_EQ(StoredValue("ElipseEnabled"), Dword(0));
  std::vector<std::string> names = world_->ValueNames(kKey);
  std::vector<std::string> expected = kDesignerOrder;
  // Both lists are sorted with the same comparison that ignores case, because this test is about
  // which names exist and not about their order. The added values are at their defaults and must
  // not appear, so a stored Screens or Fit would make the lists differ.
  const auto noCase = FakeBackend::NoCase{};
  std::sort(names.begin(), names.end(), noCase);
  std::sort(expected.begin(), expected.end(), noCase);
  EXPECT_EQ(names, expected) << "seventeen values and nothing else";
}

#ifndef _WIN32  // the settings file is the store on Linux only
// --- the settings file itself ------------------------------------------------------------------------

class StoreFileTest : public StoreTest {};

// Fixes the file's text to the byte: header, blank line, key, then one line for each value in
// kWriteOrder. Numbers are eight hexadecimal digits, so Vsize 240 is 000000f0, Hsize 320 is
// 00000140, EffectSpeed 100 is 00000064 and the diameters of 50 are 00000032. ImageFile stands
// before VideoImage here as well.
TEST_P(StoreFileTest, SettingsFileOfTheDefaultsReadsAsWrittenInOrder) {
  const SaverSettings defaults;
  ASSERT_EQ(Write(backend(), defaults, defaults.FileName), std::nullopt);
  const auto text = world_->FileText();
  ASSERT_TRUE(text.has_value());
  // A person reading the file sees the values in the order they were written.
  EXPECT_EQ(*text,
            "REGEDIT4\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quorvel\\Avi]\n"
            "\"FileName\"=\"\"\n"
            "\"Vsize\"=dword:000000f0\n"
            "\"Hsize\"=dword:00000140\n"
            "\"Pos\"=dword:00000003\n"
            "\"Effect\"=dword:00000000\n"
            "\"EffectSpeed\"=dword:00000064\n"
            "\"HstepF\"=dword:00000001\n"
            "\"VstepF\"=dword:00000001\n"
            "\"CircleCenterNo\"=dword:00000001\n"
            "\"DiaMeter\"=dword:00000032\n"
            "\"DiaMeter1\"=dword:00000032\n"
            "\"CircleCenterEnabled\"=dword:00000000\n"
            "\"ElipseEnabled\"=dword:00000000\n"
            "\"ImageFile\"=\"\"\n"
            "\"VideoImage\"=dword:00000001\n"
            "\"ImageWidth\"=dword:00000000\n"
            "\"ImageHeight\"=dword:00000000\n");
  EXPECT_TRUE(world_->StrayFiles().empty());
}

TEST_P(StoreFileTest, DamagedSettingsFileStopsEveryOperationAndIsKept) {
  ASSERT_EQ(world_->FileText(), std::nullopt);
  ASSERT_EQ(Write(backend(), StoredDesign(), StoredDesign().FileName), std::nullopt);
  // Everything before the added line is still well formed. A reader that took values until it met
  // the bad line would return the stored design, so the defaults expected below show that the file
  // is judged as a whole.
  const std::string damaged = *world_->FileText() + "this line is no value\n";
  const auto names = world_->ValueNames(kKey);  // parses, so the file is sound before
  ASSERT_EQ(names.size(), 17u);
  {
    // Damage the file behind the program's back.
    auto fresh = world_->Reopen();
    // The cast to a reference throws std::bad_cast if the world is not kept in a file, which fails
    // the test instead of damaging something else.
    const auto file = dynamic_cast<registry::FileBackend&>(*fresh).file();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reads below open the file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
  }
  const DesignerResult d = ReadDesigner(backend(), SaverSettings{});
  ASSERT_TRUE(d.error.has_value());
  EXPECT_THAT(*d.error, ::testing::HasSubstr("damaged"));
  EXPECT_EQ(d.settings, SaverSettings{}) << "nothing read from a file that does not parse";
  EXPECT_TRUE(ReadSaver(backend(), SaverCopy{}).error.has_value());
  EXPECT_TRUE(Write(backend(), SaverSettings{}, "").has_value());
  EXPECT_EQ(world_->FileText(), damaged) << "a damaged file is never written over";
}
#endif

TEST_P(StoreTest, WrittenDesignReadsBackInBothReaders) {
  const SaverSettings s = StoredDesign();
  ASSERT_EQ(Write(backend(), s, s.FileName), std::nullopt);
  // Reads through a reopened store, so the design has to have reached the store itself and not
  // merely the back end that wrote it.
  auto fresh = world_->Reopen();
  EXPECT_EQ(ReadDesigner(*fresh, SaverSettings{}).settings, s);
  const SaverResult r = ReadSaver(*fresh, SaverCopy{});
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.copy.ImageFile, s.ImageFile);
  EXPECT_EQ(r.timers, (std::vector<std::string>{"video 250", "image 250"}));
}

TEST_P(StoreTest, WriteTakesThePlayersFileName) {
  SaverSettings s = StoredDesign();
  // Differs from the player's name on purpose: if the write took the name from the record, this
  // one would turn up in the store.
  s.FileName = "/stale/name.avi";
  ASSERT_EQ(Write(backend(), s, "/player/name.avi"), std::nullopt);
  EXPECT_EQ(StoredValue("FileName"), Sz("/player/name.avi"));
}

TEST_P(StoreTest, WriteReplacesValuesOfAnyType) {
  // Three values start with types the design does not use for them, and the other fourteen are
  // missing. The write must replace the type together with the data and add what is lacking, or
  // the full read at the end would stop with an error.
  SeedKey({{"Vsize", Sz("240")},
           {"FileName", Dword(9)},
           {"ImageWidth", FakeValue{registry::kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}}}});
  ASSERT_EQ(Write(backend(), StoredDesign(), StoredDesign().FileName), std::nullopt);
  EXPECT_EQ(StoredValue("Vsize"), Dword(480));
  EXPECT_EQ(StoredValue("FileName"), Sz(StoredDesign().FileName));
  EXPECT_EQ(StoredValue("ImageWidth"), Dword(300));
  EXPECT_EQ(ReadDesigner(backend(), SaverSettings{}).settings, StoredDesign());
}

TEST_P(StoreTest, WriteKeepsForeignValuesAndKeys) {
  SeedKey({{"Odd", Sz("kept")}});
  // A neighbouring key with a value of the same name as one of the design's. The write stores 240
  // as Vsize in its own key, and the 1 here must stay.
  Seed(backend(), "Software\\Quorvel\\Other", {{"Vsize", Dword(1)}});
  ASSERT_EQ(Write(backend(), SaverSettings{}, ""), std::nullopt);
  EXPECT_EQ(StoredValue("Odd"), Sz("kept"));
  auto fresh = world_->Reopen();
  EXPECT_EQ(Stored(*fresh, "Software\\Quorvel\\Other", "Vsize"), Dword(1));
}

// Covers every TEST_P of StoreTest in this program, including those defined further down, because
// googletest joins tests and instantiations when the program starts. A new StoreTest case needs no
// instantiation of its own.
INSTANTIATE_TEST_SUITE_P(Worlds, StoreTest, ::testing::ValuesIn(WorldKinds()), KindName);
#ifndef _WIN32
// Runs only the tests declared for StoreFileTest. Deriving from StoreTest lends it the helpers but
// does not repeat the base's tests.
INSTANTIATE_TEST_SUITE_P(Files, StoreFileTest, ::testing::Values("File", "XdgFile"), KindName);
#endif

// --- orders and failures that only the fake can show ------------------------------------------------

std::vector<std::string> Prefixed(const std::string& prefix, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) out.push_back(prefix + n);
  return out;
}

TEST(StoreOrder, DesignerReadOrder) {
  FakeBackend fake;
  Seed(fake, kKey, SeventeenOf(StoredDesign()));
  // Drops what the seeding left in the log, so that the comparison sees the read alone.
  fake.log.clear();
  SaverSettings s;
  // The player's call is noted in the same log as the queries. Its place shows that the name is
  // handed over right after FileName is read and not at the end, which is why a later damaged
  // value does not keep it from the player.
  SettingsStore(fake).ReadDesigner(s, [&](const std::string& name) { fake.Note("player " + name); });
  std::vector<std::string> expected = {"open " + kKey};
  for (const std::string& name : kDesignerOrder) {
    expected.push_back("query " + name);
    if (name == "FileName") expected.push_back("player " + StoredDesign().FileName);
  }
  for (const std::string& query : AddedQueries()) expected.push_back(query);
  EXPECT_EQ(fake.FoldedLog(), expected);
  EXPECT_EQ(fake.openHandles, 0);
}

TEST(StoreOrder, SaverReadOrderReadsEffectSpeedTwice) {
  FakeBackend fake;
  Seed(fake, kKey, With(SeventeenOf(StoredDesign()), "EffectSpeed", Dword(20)));
  fake.log.clear();
  SaverCopy c;
  // The timers write to the log the queries go to, so each must follow its own read of
  // EffectSpeed. Reading the speed once and setting both timers from it would give another log.
  SettingsStore(fake).ReadSaver(
      c, [&](std::int32_t ms) { fake.Note("VideoTimer " + std::to_string(ms)); },
      [&](std::int32_t ms) { fake.Note("ImageTimer " + std::to_string(ms)); });
  std::vector<std::string> expected = {
      "open " + kKey,      "query FileName",    "query Vsize",          "query Hsize",
      "query Pos",         "query Effect",      "query EffectSpeed",    "VideoTimer 20",
      "query EffectSpeed", "ImageTimer 20",     "query HstepF",         "query VstepF",
      "query ImageWidth",  "query ImageHeight", "query VideoImage",     "query ImageFile",
      "query DiaMeter",    "query DiaMeter1",   "query CircleCenterNo", "query CircleCenterEnabled"};
  for (const std::string& query : AddedQueries()) expected.push_back(query);
  EXPECT_EQ(fake.FoldedLog(), expected);
  // Each EffectSpeed read queries as often as any other integer read.
  const auto count = [&](const std::string& entry) {
    return std::count(fake.log.begin(), fake.log.end(), entry);
  };
  // Counted in the full log and as a ratio, so the test does not depend on how many queries one
  // integer read makes. If Vsize takes two, EffectSpeed has to show four.
  EXPECT_EQ(count("query EffectSpeed"), 2 * count("query Vsize"));
  EXPECT_EQ(fake.openHandles, 0);
}

TEST(StoreOrder, WriteOrderPutsImageFileBeforeVideoImage) {
  FakeBackend fake;
  SettingsStore(fake).Write(StoredDesign(), StoredDesign().FileName);
  // The added values are at their defaults: the write asks whether the key holds them (there is no
  // key), then writes the seventeen alone.
  std::vector<std::string> expected = {"open " + kKey, "create " + kKey};
  // Nineteen entries in all: the open that finds no key, the open that creates it, and seventeen
  // sets. No queries appear because there is no key to ask; on an existing key the six added names
  // are queried first.
  for (const auto& s : Prefixed("set ", kWriteOrder)) expected.push_back(s);
  EXPECT_EQ(fake.log, expected);
  EXPECT_EQ(fake.openHandles, 0);
}

TEST(StoreFailure, RefusedKeyReadsNothingSilently) {
  FakeBackend fake;
  Seed(fake, kKey, SeventeenOf(StoredDesign()));
  fake.refuseOpen = registry::Status::AccessDenied;
  EXPECT_EQ(ReadDesigner(fake, MarkedSettings()).settings, MarkedSettings());
  const SaverResult r = ReadSaver(fake, MarkedCopy());
  EXPECT_EQ(r.error, std::nullopt);
  EXPECT_EQ(r.copy, MarkedCopy());
  EXPECT_TRUE(r.timers.empty());
}

TEST(StoreFailure, UnopenableKeyFailsTheFirstWrite) {
  FakeBackend fake;
  fake.refuseOpen = registry::Status::AccessDenied;
  // A refused key is silent for the readers but an error for the write. The message names
  // FileName, the first value in the write order, although the log below shows that no set was
  // even tried.
  EXPECT_EQ(Write(fake, StoredDesign(), StoredDesign().FileName), "Failed to set data for 'FileName'");
  EXPECT_EQ(fake.log, (std::vector<std::string>{"open " + kKey, "create " + kKey}))
      << "nothing after the open";
}

// The parameters are the kind of store and the number of the write that fails, from 1 for FileName
// to 17 for ImageHeight.
class StoreWriteFailure : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(StoreWriteFailure, StopsAtTheFailingValueKeepingTheEarlierOnes) {
  const auto& [kind, n] = GetParam();  // n: 1-based number of the failing write
  const std::string& failing = kWriteOrder[static_cast<std::size_t>(n - 1)];
  auto world = MakeWorld(kind);
  const SaverSettings old = MarkedSettings();
  Seed(world->backend(), kKey, SeventeenOf(old));
  if (world->fake()) world->fake()->log.clear();
  // Armed after the seeding, so that the count begins with the write under test and not with the
  // changes that filled the key.
  ASSERT_TRUE(world->FailNthChange(n));

  EXPECT_EQ(Write(world->backend(), StoredDesign(), StoredDesign().FileName),
            "Failed to set data for '" + failing + "'");
  if (world->fake()) {
    // Before it, the write asks the key whether it holds the added values (at their defaults here).
    std::vector<std::string> asked = {"open " + kKey};
    for (const std::string& query : AddedQueries()) asked.push_back(query);
    // The sum is the open and six queries, then the opening for writing, then n sets with the
    // failing one among them. For n = 3 that is 7 + 3 + 1 = 11 entries; a twelfth would mean that
    // the write went on after the failure.
    EXPECT_EQ(world->fake()->FoldedLog().size(), asked.size() + static_cast<std::size_t>(n) + 1)
        << "the open, then no write after the failing one";
    EXPECT_EQ(world->fake()->openHandles, 0);
  }
  const Values written = SeventeenOf(StoredDesign());
  const Values kept = SeventeenOf(old);
  auto fresh = world->Reopen();
  for (std::size_t i = 0; i < kWriteOrder.size(); ++i) {
    const std::string& name = kWriteOrder[i];
    SCOPED_TRACE(name);
    // The index counts from 0 and n from 1. With n = 3, entries 0 and 1 must hold the new design,
    // while entry 2, whose write failed, and all later ones keep the old value.
    const Values& source = static_cast<int>(i) < n - 1 ? written : kept;
    // Looked up by name, so the order in which SeventeenOf lists its values does not matter. It
    // must contain every name of kWriteOrder, since the result is used below without a check for
    // the end.
    const auto it =
        std::find_if(source.begin(), source.end(), [&](const auto& v) { return v.first == name; });
    EXPECT_EQ(Stored(*fresh, kKey, name), it->second);
  }
  EXPECT_TRUE(world->StrayFiles().empty()) << "a failed change leaves no temporary file";
}

// The default back end (XdgFile) takes no fault hook, so the file case runs on the named file; the
// Windows registry cannot be made to fail a write.
INSTANTIATE_TEST_SUITE_P(Writes, StoreWriteFailure,
                         ::testing::Combine(::testing::ValuesIn(testing::FaultableWorldKinds()),
                                            ::testing::Range(1, 18)),
                         [](const auto& info) {
                           // The range runs from 1 up to but not including 18, one number for each
                           // entry of kWriteOrder, and a change in the number of values has to be
                           // matched there. The name carries the number and the value, for example
                           // _Write14_ImageFile.
                           const int n = std::get<1>(info.param);
                           return std::get<0>(info.param) + "_Write" + std::to_string(n) + "_" +
                                  kWriteOrder[static_cast<std::size_t>(n - 1)];
                         });

#ifndef _WIN32
// On the settings file a design is one change: the file is replaced once, so a failure writes no
// value and names the first one, and the file holds the previous design whole.
TEST(StoreOnTheSettingsFile, ADesignIsOneChangeOfTheFile) {
  auto world = MakeWorld("File");
  const SaverSettings old = MarkedSettings();
  Seed(world->backend(), kKey, SeventeenOf(old));
  // Taken after the seeding, so it is the text of the previous design that the failed write has to
  // leave byte for byte.
  const std::optional<std::string> before = world->FileText();
  ASSERT_TRUE(world->FailNthChange(1));
  // The settings file adds the system's reason to the message.
  EXPECT_THAT(Write(world->backend(), StoredDesign(), StoredDesign().FileName).value_or(""),
              ::testing::StartsWith("Failed to set data for 'FileName': "));
  EXPECT_EQ(world->FileText(), before) << "nothing of the new design was written";
  EXPECT_TRUE(world->StrayFiles().empty());

  // The second change of the file would fail: a design written whole needs only the first.
  ASSERT_TRUE(world->FailNthChange(2));
  // If each value were a change of its own, the second of the seventeen would meet the failure set
  // above and a message would come back. Success therefore shows that a single replacement carries
  // the whole design.
  EXPECT_EQ(Write(world->backend(), StoredDesign(), StoredDesign().FileName), std::nullopt);
  auto fresh = world->Reopen();
  EXPECT_EQ(ReadDesigner(*fresh, MarkedSettings()).settings, StoredDesign());
}

// A store that was never written: the key and all seventeen values come in one change.
TEST(StoreOnTheSettingsFile, TheFirstWriteMakesTheKeyWithItsValuesInOneChange) {
  auto world = MakeWorld("File");
  // Nothing is seeded here, so the key has to be made as well. Were that a change by itself, the
  // values would be the second one and would fail.
  ASSERT_TRUE(world->FailNthChange(2));
  EXPECT_EQ(Write(world->backend(), StoredDesign(), StoredDesign().FileName), std::nullopt);
  auto fresh = world->Reopen();
  EXPECT_EQ(ReadDesigner(*fresh, MarkedSettings()).settings, StoredDesign());
}
#endif

// Names the store refuses: a line break or a NUL byte in a file name (a design file could not keep
// it), or a name longer than the system takes. Nothing is written.
struct BadNameCase {
  // Used both in the generated test name and in printed messages, so it holds only letters and
  // must differ from case to case.
  const char* name;
  bool image;  // in ImageFile, else in the video's name
  std::string value;
  std::string message;
};

// Found by googletest through the namespace of the type. It prints the short label, where the
// default output would show the raw contents, including control characters and a name as long as
// the system's limit.
void PrintTo(const BadNameCase& c, std::ostream* os) { *os << c.name; }

class StoreBadName : public ::testing::TestWithParam<std::tuple<std::string, BadNameCase>> {};

TEST_P(StoreBadName, IsRefusedBeforeAnythingIsWritten) {
  const auto& [kind, c] = GetParam();
  auto world = MakeWorld(kind);
  const SaverSettings old = MarkedSettings();
  // A complete older design is in the store first, so that a write that got part of the way would
  // be visible as a mixture of the two.
  Seed(world->backend(), kKey, SeventeenOf(old));
  if (world->fake()) world->fake()->log.clear();
  SaverSettings s = StoredDesign();
  if (c.image)
    s.ImageFile = c.value;
  else
    s.FileName = c.value;
  // The record's own name is passed as the player's, since that argument is the one stored as
  // FileName. A bad video name set above would otherwise never reach the store's check.
  EXPECT_EQ(Write(world->backend(), s, s.FileName), c.message);
  if (world->fake()) {
    // Both names are checked before the key is even opened. This matters most for ImageFile:
    // thirteen values precede it in the write order, and a check made at its turn would already
    // have replaced them.
    EXPECT_TRUE(world->fake()->log.empty()) << "the store was not touched";
  }
  auto fresh = world->Reopen();
  EXPECT_EQ(ReadDesigner(*fresh, SaverSettings{}).settings, old);
}

// One byte more than the system takes (PATH_MAX on Linux, 32767 on Windows).
const std::string kLongName = "/" + std::string(files::LongestFileName() - 4, 'n') + ".avi";

// The name with the NUL byte is built with its length, 10, because a plain literal would end at
// the byte being tested. The long name has 1 + (limit - 4) + 4 characters, one above the limit.
// Its message keeps the first 126 and the last 127 with three dots between, 256 characters in all,
// so both the folder and the extension stay readable.
INSTANTIATE_TEST_SUITE_P(
    Names, StoreBadName,
    ::testing::Combine(
        ::testing::ValuesIn(WorldKinds()),
        ::testing::Values(BadNameCase{"LfInVideo", false, "/v/a\n1.avi",
                                      "The file name in 'FileName' holds a line break or a NUL byte"},
                          BadNameCase{"CrInVideo", false, "/v/a\r.avi",
                                      "The file name in 'FileName' holds a line break or a NUL byte"},
                          BadNameCase{"NulInImage", true, std::string("/p/a\0b.bmp", 10),
                                      "The file name in 'ImageFile' holds a line break or a NUL byte"},
                          BadNameCase{"LfInImage", true, "/p/\n.bmp",
                                      "The file name in 'ImageFile' holds a line break or a NUL byte"},
                          BadNameCase{"LongVideo", false, kLongName,
                                      "The file name in 'FileName' is too long: " + kLongName.substr(0, 126) +
                                          "..." + kLongName.substr(kLongName.size() - 127)})),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

// A name longer than the system takes, read from the store, is refused: both readers raise, the
// message shows it shortened.
TEST_P(StoreTest, AFileNameTooLongForTheSystemIsRefusedByBothReaders) {
  auto values = SeventeenOf(StoredDesign());
  for (auto& [name, value] : values) {
    if (name == "ImageFile") value = Sz(kLongName);
  }
  // Put in by seeding, because Write refuses such a name and could not bring the key into this
  // state.
  Seed(backend(), kKey, values);
  const std::string message = "The file name in 'ImageFile' is too long: " + kLongName.substr(0, 126) +
                              "..." + kLongName.substr(kLongName.size() - 127);
  EXPECT_EQ(ReadDesigner(backend(), SaverSettings{}).error, message);
  EXPECT_EQ(ReadSaver(backend(), SaverCopy{}).error, message);
}

TEST(StoreFailure, DamagedStoreIsReportedByEveryOperation) {
  // A back end whose store does not parse raises from its open; no operation swallows that.
  class Damaged : public registry::Backend {
   public:
    // Raising here means that no handle is ever returned, so the failure belongs to the store and
    // not to one value. The tests below expect the message unchanged, without a value's name put
    // in front.
    std::unique_ptr<registry::KeyHandle> open(std::string_view, bool, registry::Status&) override {
      throw RegistryError("user.reg line 3: not a value");
    }
  } damaged;
  EXPECT_EQ(ReadDesigner(damaged, SaverSettings{}).error, "user.reg line 3: not a value");
  EXPECT_EQ(ReadSaver(damaged, SaverCopy{}).error, "user.reg line 3: not a value");
  EXPECT_EQ(Write(damaged, SaverSettings{}, ""), "user.reg line 3: not a value");
}

// --- the designer's read of a damaged store: what can be read, defaults for the rest ---------------

struct ReadableCase {
  const char* label;
  // A function, as is the expected record, so that the designs are built when a test runs and not
  // when the table of cases is made.
  std::function<Values()> key;
  // The values not read, with their messages, in the order of the read.
  std::vector<std::pair<std::string, std::string>> unread;
  std::function<SaverSettings()> expected;
};

// Without this, googletest would print the case as raw bytes, since it holds functions that have
// no printed form.
void PrintTo(const ReadableCase& c, std::ostream* os) { *os << c.label; }

// The stored design with the fields named set back to the designer's defaults.
SaverSettings StoredWithDefaults(const std::vector<std::string>& names) {
  SaverSettings s = StoredDesign();
  const SaverSettings defaults;
  for (const LineValue& v : kLineValues) {
    // Only names in the table of the seventeen have an effect; one of the added values would be
    // passed over without notice.
    if (std::find(names.begin(), names.end(), v.name) == names.end()) continue;
    // The table holds pointers to members of several types in one variant. The generic lambda is
    // compiled for each of them, so texts, numbers and booleans are all reset by this one line.
    // For Vsize it turns the stored 480 back into 240.
    std::visit([&](auto field) { s.*field = defaults.*field; }, v.field);
  }
  return s;
}

// Kept in the designer's read order, because the list of unread values is compared in order.
// ImageFile is left out, so ImageWidth directly follows VideoImage.
const std::vector<std::string> kAllButTheTexts = {
    "Vsize",      "Hsize",          "Pos",        "Effect",    "EffectSpeed",         "HstepF",
    "VstepF",     "CircleCenterNo", "DiaMeter",   "DiaMeter1", "CircleCenterEnabled", "ElipseEnabled",
    "VideoImage", "ImageWidth",     "ImageHeight"};

std::vector<ReadableCase> ReadableCases() {
  // Fifteen messages for a key that holds nothing but FileName. The missing ImageFile is not among
  // them, since a missing text reads as empty and does not count as unread.
  std::vector<std::pair<std::string, std::string>> onlyFileName;
  for (const std::string& name : kAllButTheTexts)
    onlyFileName.push_back({name, "Failed to get data for '" + name + "'"});
  return {
      {"Intact", [] { return SeventeenOf(StoredDesign()); }, {}, [] { return StoredDesign(); }},
      {"VsizeAsText",
       [] { return With(SeventeenOf(StoredDesign()), "Vsize", Sz("240")); },
       {{"Vsize", "Invalid data type for 'Vsize'"}},
       [] { return StoredWithDefaults({"Vsize"}); }},
      {"HsizeMissing",
       [] { return Without(SeventeenOf(StoredDesign()), "Hsize"); },
       {{"Hsize", "Failed to get data for 'Hsize'"}},
       [] { return StoredWithDefaults({"Hsize"}); }},
      {"PosTooLargeForAnInteger",
       [] {
         return With(SeventeenOf(StoredDesign()), "Pos",
                     FakeValue{registry::kRegQword, {1, 0, 0, 0, 0, 0, 0, 0}});
       },
       {{"Pos", "Failed to get data for 'Pos'"}},
       [] { return StoredWithDefaults({"Pos"}); }},
      // A number the designer's controls do not reach is read as it is, as the strict read does.
      {"PosOutOfTheControlsRange",
       [] { return With(SeventeenOf(StoredDesign()), "Pos", Dword(99)); },
       {},
       [] {
         SaverSettings s = StoredDesign();
         s.Pos = 99;
         return s;
       }},
      {"ImageFileAsDword",
       [] { return With(SeventeenOf(StoredDesign()), "ImageFile", Dword(7)); },
       {{"ImageFile", "Invalid data type for 'ImageFile'"}},
       [] { return StoredWithDefaults({"ImageFile"}); }},
      {"SeveralDamaged",
       [] {
         // The damage is applied in another order than the read meets it. The expected list
         // follows the read, with FileName first and ImageHeight last, and the good values between
         // them must still be taken.
         return Without(With(With(SeventeenOf(StoredDesign()), "ImageHeight", Sz("x")), "FileName", Dword(1)),
                        "ElipseEnabled");
       },
       {{"FileName", "Invalid data type for 'FileName'"},
        {"ElipseEnabled", "Failed to get data for 'ElipseEnabled'"},
        {"ImageHeight", "Invalid data type for 'ImageHeight'"}},
       [] {
         return StoredWithDefaults({"FileName", "ElipseEnabled", "ImageHeight"});
       }},
      // A value beyond the seventeen that does not read is replaced too, after them.
      {"ScreensOutOfRangeAndFitAsText",
       [] {
         // Screens has the right type but a number that is refused, unlike Pos, where 99 is taken
         // as it is. Both added fields go back to their defaults, which they already have in the
         // stored design, so the expected record is simply that design.
         Values key = SeventeenOf(StoredDesign());
         key.push_back({"Screens", Dword(7)});
         key.push_back({"Fit", Sz("1")});
         return key;
       },
       {{"Screens", "Invalid value for 'Screens'"}, {"Fit", "Invalid data type for 'Fit'"}},
       [] { return StoredDesign(); }},
      {"OnlyFileName",
       [] {
         return Values{{"FileName", Sz("C:\\vids\\fish.avi")}};
       },
       onlyFileName,
       [] {
         // Starts from the defaults and not from the stored design, because FileName is the only
         // value the key provides.
         SaverSettings s;
         s.FileName = "C:\\vids\\fish.avi";
         return s;
       }},
  };
}

class StoreReadableTest : public ::testing::TestWithParam<std::tuple<std::string, ReadableCase>> {};

TEST_P(StoreReadableTest, DesignerGetsTheReadableValuesAndDefaultsForTheRestAndTheStoreIsKept) {
  const ReadableCase& c = std::get<1>(GetParam());
  const std::unique_ptr<StoreWorld> world = MakeWorld(std::get<0>(GetParam()));
  Seed(world->backend(), kKey, c.key());
  // Taken before the read under test so that the store can be compared afterwards. The names show
  // an added or lost value in every kind of store, and the text shows any other change where there
  // is a file.
  const std::vector<std::string> namesBefore = world->ValueNames(kKey);
  const std::optional<std::string> textBefore = world->FileText();

  // Started from marks, so that a field left untouched (neither read nor defaulted) shows.
  SaverSettings settings = MarkedSettings();
  // A list and not a single string, so that a second call for the same read would show. When
  // FileName itself does not read, the player is expected to get the default, an empty name.
  std::vector<std::string> player;
  const std::vector<SettingsStore::UnreadValue> unread =
      SettingsStore(world->backend()).ReadDesignerReadable(settings, [&](const std::string& name) {
        player.push_back(name);
      });

  // Turned into pairs so that the whole list can be compared at once, with names, messages and
  // order together.
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& u : unread) got.push_back({u.name, u.message});
  EXPECT_EQ(got, c.unread);
  EXPECT_EQ(settings, c.expected());
  EXPECT_EQ(player, std::vector<std::string>{c.expected().FileName}) << "the player gets FileName once";
  // Nothing is written by a read: the store holds what it held.
  EXPECT_EQ(world->ValueNames(kKey), namesBefore);
  EXPECT_EQ(world->FileText(), textBefore);
  // The strict read still stops at the first damaged value, as the saver's rule wants.
  const DesignerResult strict = ReadDesigner(world->backend(), SaverSettings{});
  if (c.unread.empty()) {
    EXPECT_EQ(strict.error, std::nullopt);
  } else {
    // Ties the two reads together: the strict one must raise exactly the message that the lenient
    // one lists first. A change to the order or wording in one of them alone fails here.
    EXPECT_EQ(strict.error, c.unread.front().second);
  }
}

INSTANTIATE_TEST_SUITE_P(Damaged, StoreReadableTest,
                         ::testing::Combine(::testing::ValuesIn(ValueWorldKinds()),
                                            ::testing::ValuesIn(ReadableCases())),
                         [](const auto& info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param).label;
                         });

TEST_P(StoreTest, TheReadableReadOfNoKeyKeepsTheDefaultsAndNamesNothing) {
  SaverSettings settings;
  EXPECT_TRUE(SettingsStore(backend()).ReadDesignerReadable(settings, {}).empty());
  EXPECT_EQ(settings, SaverSettings{});
  EXPECT_FALSE(SettingsStore(backend()).KeyExists()) << "a read makes no key";
}

TEST(StoreFailure, AStoreThatDoesNotParseStopsTheReadableReadToo) {
  class Damaged : public registry::Backend {
   public:
    std::unique_ptr<registry::KeyHandle> open(std::string_view, bool, registry::Status&) override {
      throw RegistryError("user.reg line 3: not a value");
    }
  } damaged;
  SaverSettings settings;
  // The lenient read forgives single values only. When the store as a whole cannot be parsed, it
  // must raise like the strict read instead of presenting plain defaults as if they had been read.
  EXPECT_THROW(SettingsStore(damaged).ReadDesignerReadable(settings, {}), RegistryError);
}

}  // namespace
}  // namespace brisolet::design
