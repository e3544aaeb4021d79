#include "design/Playlist.h"

#include <algorithm>
#include <utility>

namespace brisolet::design {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// The run of digits at `at`: where its value's digits start (after leading zeros) and where it ends.
std::pair<std::size_t, std::size_t> DigitRun(std::string_view s, std::size_t at) {
  std::size_t start = at;
  while (start < s.size() && s[start] == '0') ++start;
  std::size_t end = start;
  while (end < s.size() && IsDigit(s[end])) ++end;
  return {start, end};
}

// <0, 0 or >0 as `a` comes before, with or after `b` in a file manager's order, where names equal
// but for letter case and leading zeros compare equal.
int CompareAsFileManager(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const auto [aStart, aEnd] = DigitRun(a, i);
      const auto [bStart, bEnd] = DigitRun(b, j);
      // Without leading zeros, the longer number is the larger, and numbers as long compare digit
      // by digit; a number of any length is compared without converting it.
      const std::size_t aLength = aEnd - aStart;
      const std::size_t bLength = bEnd - bStart;
      if (aLength != bLength) return aLength < bLength ? -1 : 1;
      const int digits = a.substr(aStart, aLength).compare(b.substr(bStart, bLength));
      if (digits != 0) return digits;
      i = aEnd;
      j = bEnd;
      continue;
    }
    const unsigned char ca = Folded(a[i]);
    const unsigned char cb = Folded(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  const bool aEnded = i == a.size();
  const bool bEnded = j == b.size();
  if (aEnded && bEnded) return 0;
  return aEnded ? -1 : 1;
}

// The names once each, by name.
std::vector<std::string> SortedOnce(std::vector<std::string> names) {
  std::sort(names.begin(), names.end(), NameOrderLess);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace

bool NameOrderLess(std::string_view a, std::string_view b) {
  const int order = CompareAsFileManager(a, b);
  if (order != 0) return order < 0;
  return a < b;  // byte by byte, as unsigned bytes
}

std::size_t RandomBelow(std::mt19937_64& random, std::size_t bound) {
  const std::uint64_t b = bound;
  // Numbers below 2^64 mod b would make the low results likelier: drawn again.
  const std::uint64_t skipped = (0 - b) % b;
  for (;;) {
    const std::uint64_t x = random();
    if (x >= skipped) return static_cast<std::size_t>(x % b);
  }
}

Playlist::Playlist(PlayOrder order, bool randomStart, std::uint64_t seed)
    : order_(order), randomStart_(randomStart), random_(seed) {}

std::vector<std::string> Playlist::NextRound(std::vector<std::string> names) {
  std::vector<std::string> round =
      order_ == PlayOrder::Shuffled ? ShuffledRound(std::move(names)) : ByNameRound(std::move(names));
  if (!round.empty()) last_ = round.back();
  return round;
}

std::vector<std::string> Playlist::ByNameRound(std::vector<std::string> names) {
  names = SortedOnce(std::move(names));
  if (names.empty()) return names;
  std::size_t start = 0;
  if (!last_) {
    if (randomStart_) start = RandomBelow(random_, names.size());
  } else {
    // The name after the last one shown, which may have gone since; after the last name, the first.
    start = static_cast<std::size_t>(
        std::upper_bound(names.begin(), names.end(), *last_,
                         [](const std::string& a, const std::string& b) { return NameOrderLess(a, b); }) -
        names.begin());
    if (start == names.size()) start = 0;
  }
  std::rotate(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(start), names.end());
  return names;
}

std::vector<std::string> Playlist::ShuffledRound(std::vector<std::string> names) {
  // From the names in a fixed order, so that a seed gives one order whatever order the folder was
  // listed in.
  names = SortedOnce(std::move(names));
  for (std::size_t i = names.size(); i > 1; --i) {
    std::swap(names[i - 1], names[RandomBelow(random_, i)]);
  }
  // The last name shown does not come again first: it changes places with any other.
  if (last_ && names.size() >= 2 && names.front() == *last_) {
    std::swap(names.front(), names[1 + RandomBelow(random_, names.size() - 1)]);
  }
  return names;
}

}  // namespace brisolet::design
