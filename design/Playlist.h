#pragma once
// The order in which the saver shows the files of a design's folder (Folder, Order, RandomStart).
// The saver plays in rounds: a round shows every file of the folder once, and the folder is listed
// again at the end of each round, so that files added or removed while the saver runs are taken
// into account in the next one. This is only the order of the names: listing the folder is
// files::ListFolder's, and telling a video from a picture is the player's and the picture loader's
// when they open a file (the saver skips what fails to open).
//
// By name ("Order" 0), the names are in the order a file manager shows them (NameOrderLess), and
// the rounds go round them as a cycle: each round starts at the name after the last one shown, so a
// run without a random start shows the first name first and starts every round there again, and
// one with a random start begins at a random name and keeps that place in the cycle.
//
// Shuffled ("Order" 1), every round is a new random order of the names, each once, and its first
// name is never the last one shown (when there are two names or more), so no file is shown twice in
// a row, also across rounds and when the list has changed between them. A shuffled run starts at a
// random file whatever RandomStart says.
//
// The randomness comes from a seed the caller gives (the saver gives one that differs from run to
// run, tests a fixed one), drawn through a generator that every standard library gives the same
// numbers, so a seed gives the same order on every system.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace brisolet::design {

// The values of Order.
enum class PlayOrder : std::int32_t { ByName = 0, Shuffled = 1 };

// The order of names as file managers show them, which users expect: a run of digits counts by its
// value ("2.avi" before "10.avi"), letters of A to Z without regard to case ("b.avi" between "A.avi"
// and "C.avi"); any other byte, and a name that is no valid UTF-8, by its bytes (UTF-8's byte order
// is the order of its characters' numbers). Names equal so far ("01" and "1", "a" and "A") are in
// byte order, so the order is total and a folder lists the same whoever reads it. The system's
// locale is not asked: it differs from user to user and knows no order for names in no encoding.
bool NameOrderLess(std::string_view a, std::string_view b);

// A random number in [0, bound) from `random`, the same for a seed on every system (std's
// distributions are not). `bound` is at least 1.
std::size_t RandomBelow(std::mt19937_64& random, std::size_t bound);

class Playlist {
 public:
  Playlist(PlayOrder order, bool randomStart, std::uint64_t seed);

  // The next round, from the folder's names as just listed (in any order; a name given twice counts
  // once): every name once, in the playlist's order. The first call starts the run (a random start
  // of a run by name happens here); each later one takes up from the last name of the round before.
  // No names give an empty round, which leaves the place in the cycle and the last name shown as
  // they were, so the rounds after a folder found empty for a while go on from there.
  std::vector<std::string> NextRound(std::vector<std::string> names);

  // The last name of the last round that was not empty.
  const std::optional<std::string>& LastShown() const { return last_; }

 private:
  std::vector<std::string> ByNameRound(std::vector<std::string> names);
  std::vector<std::string> ShuffledRound(std::vector<std::string> names);

  PlayOrder order_;
  bool randomStart_;
  std::mt19937_64 random_;
  std::optional<std::string> last_;  // none until the first round that was not empty
};

}  // namespace brisolet::design
