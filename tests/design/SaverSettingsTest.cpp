// The tables of stored values against the records they describe: a field added to the working copy
// or to the saver's copy without a row in a table would be neither stored, nor written to a design
// file, nor copied for the saver, and nothing else would say so.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "design/SaverSettings.h"

namespace brisolet::design {
namespace {

// Converts to the type of any field, so that the number of initialisers a record takes is the
// number of its fields. Only named in unevaluated requirements, so never defined.
struct AnyField {
  template <typename T>
  operator T() const;  // NOLINT(google-explicit-constructor)
};

template <typename Record, typename... Fields>
constexpr std::size_t FieldCount() {
  if constexpr (requires { Record{Fields{}..., AnyField{}}; }) {
    return FieldCount<Record, Fields..., AnyField>();
  } else {
    return sizeof...(Fields);
  }
}

constexpr std::size_t CopiedValues() {
  std::size_t n = 0;
  for (const LineValue& v : kLineValues) n += std::holds_alternative<std::monostate>(v.copy) ? 0 : 1;
  for (const AddedValue& v : kAddedValues) n += std::holds_alternative<std::monostate>(v.copy) ? 0 : 1;
  return n;
}

// A row in either table: the seventeen, or the values added after them.
TEST(StoredValues, EveryFieldOfTheWorkingCopyHasARow) {
  EXPECT_EQ(FieldCount<SaverSettings>(), kLineValues.size() + kAddedValues.size());
}

TEST(StoredValues, EveryFieldOfTheSaversCopyHasARow) { EXPECT_EQ(FieldCount<SaverCopy>(), CopiedValues()); }

// The counting itself: a record of three fields of the three types counts three.
struct ThreeFields {
  std::string text;
  std::int32_t number = 7;
  bool flag = true;
};

TEST(StoredValues, FieldCountCountsFieldsOfEveryType) { EXPECT_EQ(FieldCount<ThreeFields>(), 3u); }

}  // namespace
}  // namespace brisolet::design
