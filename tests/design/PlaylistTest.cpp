// The order of a folder's files: by name as a file manager shows them, or shuffled with each file
// once per round and never the same file twice in a row, also across rounds and a changed folder;
// a random start of a run by name; the same order for the same seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "design/Playlist.h"

namespace brisolet::design {
namespace {

using Names = std::vector<std::string>;

// --- the order of names ------------------------------------------------------------------------------

struct OrderCase {
  // Becomes part of the GoogleTest test name through the lambda at the instantiation, so it must
  // be unique among the cases and hold letters, digits or underscores.
  const char* name;
  // Must sort strictly before `second`; swapping the two fields makes the case fail.
  std::string first;
  std::string second;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name for a parameter,
// instead of a dump of the struct's bytes.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class NameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrder, PutsTheFirstBeforeTheSecond) {
  const OrderCase& c = GetParam();
  // Both directions are checked, because an order that answered true either way would pass the
  // first line alone.
  EXPECT_TRUE(NameOrderLess(c.first, c.second));
  EXPECT_FALSE(NameOrderLess(c.second, c.first));
}

// The long numbers have more than twenty digits, beyond any 64-bit integer, so parsing them into
// one would break those cases. Leading zeros only settle a tie: 007 and 7 are equal in value, so
// the zeros decide, while 9 comes before 010 because 9 is less than 10. In the byte cases the
// space after \x80 and \xff ends the escape; without it the c of "clip" would be read as another
// hex digit.
INSTANTIATE_TEST_SUITE_P(
    Pairs, NameOrder,
    ::testing::Values(OrderCase{"NumbersByValue", "2.avi", "10.avi"},
                      OrderCase{"NumbersInsideNames", "clip 9 end.avi", "clip 10 end.avi"},
                      OrderCase{"SecondNumberCounts", "s1e2.avi", "s1e10.avi"},
                      OrderCase{"LongNumbersWithoutOverflow", "99999999999999999999998",
                                "99999999999999999999999"},
                      OrderCase{"LongerNumberIsLarger", "999999999999999999999", "1000000000000000000000"},
                      OrderCase{"LeadingZerosCountLast", "007.avi", "7.avi"},
                      OrderCase{"LeadingZerosDoNotMakeItSmaller", "9.avi", "010.avi"},
                      OrderCase{"LettersWithoutRegardToCase", "apple.jpg", "Banana.jpg"},
                      OrderCase{"CapitalsFirstWhenOtherwiseEqual", "Clip.avi", "clip.avi"},
                      OrderCase{"APrefixFirst", "clip", "clip.avi"}, OrderCase{"EmptyFirst", "", "a"},
                      OrderCase{"Utf8ByCharacter", "\xc3\xa9t\xc3\xa9.jpg", "\xe6\x97\xa5.jpg"},
                      OrderCase{"AsciiBeforeUtf8", "zebra.jpg", "\xc3\xa9t\xc3\xa9.jpg"},
                      OrderCase{"NotUtf8ByItsBytes", "\x80 clip", "\xff clip"},
                      OrderCase{"DigitsBeforeLetters", "1a", "a1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names that tempt an order to contradict itself: numbers against letters, leading zeros, case.
const Names kAwkward = {"",     "0",    "00",       "000", "01", "1",        "1a",   "1A",  "a",
                        "A",    "a0",   "a00",      "a01", "a1", "a1b",      "a01b", "a1a", "a10",
                        "a9",   "a 1",  "a-1",      "a_1", "b",  "B1",       "10",   "9",   "9z",
                        "\x80", "\xff", "\xc3\xa9", "z",   "Z",  "clip.avi", "clip", "_",   "~"};

// Sorting with std::sort needs a comparison that never contradicts itself, otherwise its behaviour
// is undefined. The three loops try each name, pair and triple of the awkward list.
TEST(NameOrder, IsAStrictTotalOrder) {
  for (const std::string& a : kAwkward) {
    EXPECT_FALSE(NameOrderLess(a, a)) << a;
    for (const std::string& b : kAwkward) {
      if (a == b) continue;
      // Exactly one direction must hold, so two different spellings such as "01" and "1" may not
      // tie.
      EXPECT_NE(NameOrderLess(a, b), NameOrderLess(b, a)) << "'" << a << "' and '" << b << "'";
      // Catches cycles that no pair reveals. If numbers compared by value but mixed text by bytes,
      // then "9" < "10" and "10" < "1a", yet "1a" < "9".
      for (const std::string& c : kAwkward) {
        if (NameOrderLess(a, b) && NameOrderLess(b, c)) {
          EXPECT_TRUE(NameOrderLess(a, c)) << "'" << a << "' < '" << b << "' < '" << c << "'";
        }
      }
    }
  }
}

// --- the random source ---------------------------------------------------------------------------------

TEST(RandomBelow, StaysBelowItsBoundAndReachesEveryNumber) {
  std::mt19937_64 random(7);
  // Bound 1 is the edge case: 0 is the only number allowed.
  for (const std::size_t bound : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{10}}) {
    std::set<std::size_t> seen;
    for (int i = 0; i < 1000; ++i) {
      const std::size_t n = RandomBelow(random, bound);
      ASSERT_LT(n, bound);
      seen.insert(n);
    }
    // Each number drawn was below the bound, so as many distinct numbers as the bound means that
    // none was missed.
    EXPECT_EQ(seen.size(), bound);
  }
}

TEST(RandomBelow, GivesTheSameNumbersForTheSameSeed) {
  std::mt19937_64 one(42);
  std::mt19937_64 two(42);
  std::mt19937_64 other(43);
  std::vector<std::size_t> a, b, c;
  for (int i = 0; i < 20; ++i) {
    a.push_back(RandomBelow(one, 1000));
    b.push_back(RandomBelow(two, 1000));
    c.push_back(RandomBelow(other, 1000));
  }
  EXPECT_EQ(a, b);
  // Guards against a source that ignores its generator, which would pass the line above.
  EXPECT_NE(a, c);
}

// --- by name -------------------------------------------------------------------------------------------

const Names kListed = {"10.avi", "b.avi", "2.avi", "A.avi", "1.avi"};  // as a folder may list them
// 2 comes before 10 by value, and A before b without regard to case; plain byte order would put
// 10.avi ahead of 2.avi.
const Names kByName = {"1.avi", "2.avi", "10.avi", "A.avi", "b.avi"};

TEST(PlaylistByName, EveryRoundIsTheNamesInOrderFromTheFirst) {
  Playlist playlist(PlayOrder::ByName, false, 1);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(playlist.NextRound(kListed), kByName);
  }
  // The round ended on the last name, so the next one has to wrap to the first.
  EXPECT_EQ(playlist.LastShown(), "b.avi");
}

// The names from `start` on, round the cycle.
Names RotatedFrom(Names names, std::size_t start) {
  // `start` must not exceed the number of names. With start 2, the list 1, 2, 10, A, b becomes 10,
  // A, b, 1, 2.
  std::rotate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(start), names.end());
  return names;
}

TEST(PlaylistByName, ARandomStartBeginsAnywhereAndKeepsItsPlaceInTheCycle) {
  std::set<std::string> firsts;
  for (std::uint64_t seed = 0; seed < 50; ++seed) {
    SCOPED_TRACE(seed);
    Playlist playlist(PlayOrder::ByName, true, seed);
    const Names first = playlist.NextRound(kListed);
    // Stops here on a wrong size, since front() of an empty round would be undefined.
    ASSERT_EQ(first.size(), kByName.size());
    const auto at = std::find(kByName.begin(), kByName.end(), first.front());
    ASSERT_NE(at, kByName.end());
    // The expected round is derived from whichever name came first, so the test does not depend on
    // the numbers a seed yields.
    const Names expected = RotatedFrom(kByName, static_cast<std::size_t>(at - kByName.begin()));
    EXPECT_EQ(first, expected) << "the names in order from a random one";
    // A round starting at 10.avi ends on 2.avi, and the name after that is 10.avi again, so each
    // round repeats the first.
    EXPECT_EQ(playlist.NextRound(kListed), expected) << "the next round goes on round the cycle";
    firsts.insert(first.front());
  }
  EXPECT_EQ(firsts.size(), kByName.size()) << "every name is a first one for some seed";
}

struct ChangedCase {
  const char* name;
  Names before;
  // The folder as listed for the second round; `nextRound` is the order expected from it.
  Names after;
  Names nextRound;
};

void PrintTo(const ChangedCase& c, std::ostream* os) { *os << c.name; }

class PlaylistByNameChanged : public ::testing::TestWithParam<ChangedCase> {};

TEST_P(PlaylistByNameChanged, GoesOnAfterTheLastNameShown) {
  const ChangedCase& c = GetParam();
  Playlist playlist(PlayOrder::ByName, false, 1);
  // This round also sets the state under test: it leaves the last name of `before` as the last one
  // shown.
  ASSERT_FALSE(playlist.NextRound(c.before).empty());
  EXPECT_EQ(playlist.NextRound(c.after), c.nextRound);
}

// The place is kept as a name, not as an index. After a, b the added c comes next, giving c, a, b.
// When n is gone, the round begins at z, the first name after it, then wraps to a and b. When no
// name follows the last one shown, the round begins at the first.
INSTANTIATE_TEST_SUITE_P(
    Folders, PlaylistByNameChanged,
    ::testing::Values(ChangedCase{"AFileAddedFirst", {"b", "c"}, {"a", "b", "c"}, {"a", "b", "c"}},
                      ChangedCase{"AFileAddedLast", {"a", "b"}, {"a", "b", "c"}, {"c", "a", "b"}},
                      ChangedCase{"TheLastShownRemoved", {"a", "b", "c"}, {"a", "b"}, {"a", "b"}},
                      ChangedCase{"AllReplaced", {"a", "b"}, {"x", "y"}, {"x", "y"}},
                      ChangedCase{"ReplacedByEarlierNames", {"m", "n"}, {"a", "b", "z"}, {"z", "a", "b"}},
                      ChangedCase{"DownToOne", {"a", "b"}, {"a"}, {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- shuffled ------------------------------------------------------------------------------------------

Names SortedNames(Names names) {
  // Takes a copy and sorts it by bytes, which is enough for comparing two lists regardless of
  // their order.
  std::sort(names.begin(), names.end());
  return names;
}

// The rules of a shuffled run, checked over many seeded runs of many rounds each, with the folder
// changing between rounds as `change` says.
void CheckShuffledRuns(std::size_t (*folderSize)(std::size_t round, std::mt19937_64& rng)) {
  for (std::uint64_t seed = 0; seed < 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Even seeds ask for a random start and odd ones do not, so the rules are checked with both
    // settings.
    Playlist playlist(PlayOrder::Shuffled, seed % 2 == 0, seed);
    // The folder's contents come from a separate generator, so drawing them does not disturb the
    // playlist's own random numbers.
    std::mt19937_64 rng(seed + 1000);
    std::string last;
    for (std::size_t round = 0; round < 30; ++round) {
      // A folder of names n0 .. n(size-1), some of them left out, listed in a random order.
      const std::size_t size = folderSize(round, rng);
      Names folder;
      for (std::size_t i = 0; i < size; ++i) {
        // Folders of up to three names stay whole, which keeps the two-file run at exactly two. In
        // larger ones each name is dropped with a chance of one in five.
        if (size > 3 && RandomBelow(rng, 5) == 0) continue;
        folder.push_back("n" + std::to_string(i));
      }
      std::shuffle(folder.begin(), folder.end(), rng);
      const Names shown = playlist.NextRound(folder);
      // The folder's names are distinct, so equal sorted lists mean that no file is missing,
      // repeated or invented.
      ASSERT_EQ(SortedNames(shown), SortedNames(folder)) << "every file once, round " << round;
      // `last` stays as it was over an empty round, so the next round with files is still compared
      // with the file shown before the gap.
      if (shown.empty()) continue;
      // A lone file has to follow itself, so the rule applies from two files on.
      if (!last.empty() && shown.size() >= 2) {
        ASSERT_NE(shown.front(), last) << "the same file twice in a row, round " << round;
      }
      for (std::size_t i = 1; i < shown.size(); ++i) ASSERT_NE(shown[i], shown[i - 1]);
      last = shown.back();
      EXPECT_EQ(playlist.LastShown(), last);
    }
  }
}

TEST(PlaylistShuffled, EveryFileOncePerRoundNeverTwiceInARowOverManyRounds) {
  CheckShuffledRuns([](std::size_t, std::mt19937_64&) -> std::size_t { return 6; });
}

TEST(PlaylistShuffled, TwoFilesAlternateAcrossRounds) {
  CheckShuffledRuns([](std::size_t, std::mt19937_64&) -> std::size_t { return 2; });
  Playlist playlist(PlayOrder::Shuffled, false, 3);
  std::string previous;
  for (int round = 0; round < 20; ++round) {
    const Names shown = playlist.NextRound({"a", "b"});
    ASSERT_EQ(shown.size(), 2u);
    if (!previous.empty()) {
      // With two files this leaves one possible order: a round ending on b must begin with a, so
      // a, b repeats for the whole run.
      EXPECT_NE(shown.front(), previous);
    }
    previous = shown.back();
  }
}

TEST(PlaylistShuffled, TheRulesHoldWhileTheFolderChangesBetweenRounds) {
  // Sizes run from 1 to 8. The generator is passed in because only a lambda without captures
  // converts to the function pointer the helper takes.
  CheckShuffledRuns([](std::size_t, std::mt19937_64& rng) { return 1 + RandomBelow(rng, 8); });
  // Rounds 3, 7, 11 and so on are empty, the others have up to five files.
  CheckShuffledRuns(
      [](std::size_t round, std::mt19937_64&) -> std::size_t { return round % 4 == 3 ? 0 : 5; });
}

TEST(PlaylistShuffled, RoundsDifferAndEveryFileComesFirstSometimes) {
  const Names folder = {"a", "b", "c", "d", "e"};
  Playlist playlist(PlayOrder::Shuffled, false, 11);
  std::set<Names> orders;
  std::map<std::string, int> firsts;
  for (int round = 0; round < 200; ++round) {
    const Names shown = playlist.NextRound(folder);
    orders.insert(shown);
    ++firsts[shown.front()];
  }
  // Five files have 120 orders, so over 200 rounds this limit leaves wide room for chance while
  // still catching a shuffle that hardly varies.
  EXPECT_GT(orders.size(), 20u);
  EXPECT_EQ(firsts.size(), folder.size());
}

TEST(PlaylistShuffled, RunsWithOtherSeedsGiveOtherOrders) {
  const Names folder = {"a.avi", "b.avi", "c.avi"};
  std::set<Names> firstRounds;
  for (std::uint64_t seed = 0; seed < 10; ++seed) {
    firstRounds.insert(Playlist(PlayOrder::Shuffled, false, seed).NextRound(folder));
  }
  // Three files have only six orders, so some seeds must agree; the test asks only that not all
  // ten do.
  EXPECT_GE(firstRounds.size(), 2u);
}

// A directory listing comes in no guaranteed order, so a seed could not reproduce a run if the
// listing order had an influence. Ten rounds are compared so that the state carried between rounds
// is covered too.
TEST(PlaylistShuffled, ASeedGivesTheSameOrderWhateverOrderTheFolderIsListedIn) {
  const Names listed = {"c", "a", "e", "b", "d"};
  const Names otherwise = {"e", "d", "c", "b", "a"};
  Playlist one(PlayOrder::Shuffled, false, 5);
  Playlist two(PlayOrder::Shuffled, false, 5);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(one.NextRound(listed), two.NextRound(otherwise));
  }
}

TEST(PlaylistShuffled, AFileAddedDuringARoundIsInTheNext) {
  Playlist playlist(PlayOrder::Shuffled, false, 9);
  playlist.NextRound({"a", "b", "c"});
  const Names next = playlist.NextRound({"a", "b", "c", "new"});
  // Only presence is checked, as the place of the new file is random.
  EXPECT_NE(std::find(next.begin(), next.end(), "new"), next.end());
}

// --- what either order does with odd listings ----------------------------------------------------------

class EitherOrder : public ::testing::TestWithParam<PlayOrder> {};

TEST_P(EitherOrder, ANameListedTwiceIsShownOnce) {
  Playlist playlist(GetParam(), true, 4);
  // Sorted before comparing, because the same test runs for the shuffled order and with a random
  // start.
  EXPECT_EQ(SortedNames(playlist.NextRound({"a", "b", "a", "b", "b"})), (Names{"a", "b"}));
}

TEST_P(EitherOrder, OneFileIsEveryRound) {
  Playlist playlist(GetParam(), true, 4);
  for (int round = 0; round < 3; ++round) EXPECT_EQ(playlist.NextRound({"only.avi"}), Names{"only.avi"});
}

TEST_P(EitherOrder, AnEmptyFolderGivesAnEmptyRoundAndTheRunGoesOnAfterIt) {
  Playlist playlist(GetParam(), false, 4);
  EXPECT_TRUE(playlist.NextRound({}).empty());
  // Nothing has been shown yet, which is reported as no value and not as an empty name.
  EXPECT_EQ(playlist.LastShown(), std::nullopt);
  const Names first = playlist.NextRound({"a", "b", "c"});
  ASSERT_EQ(first.size(), 3u);
  EXPECT_TRUE(playlist.NextRound({}).empty());
  EXPECT_EQ(playlist.LastShown(), first.back()) << "an empty round leaves the last file shown";
  const Names after = playlist.NextRound({"a", "b", "c"});
  ASSERT_EQ(after.size(), 3u);
  // Holds for both orders: by name the run wraps from c to a, and shuffled it may not repeat the
  // file shown before the empty round.
  EXPECT_NE(after.front(), first.back());
}

INSTANTIATE_TEST_SUITE_P(Orders, EitherOrder, ::testing::Values(PlayOrder::ByName, PlayOrder::Shuffled),
                         [](const auto& info) {
                           return std::string(info.param == PlayOrder::ByName ? "ByName" : "Shuffled");
                         });

TEST(PlayOrder, TheStoredCodesAreTheOrders) {
  // Pins the numeric values, so that reordering the enumerators cannot silently change what a
  // stored code means.
  EXPECT_EQ(static_cast<std::int32_t>(PlayOrder::ByName), 0);
  EXPECT_EQ(static_cast<std::int32_t>(PlayOrder::Shuffled), 1);
}

}  // namespace
}  // namespace brisolet::design
