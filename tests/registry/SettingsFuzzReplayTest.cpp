// Runs the settings-file fuzz target's checks on every kept input: the seeds, and every input
// that ever made the target fail. A failing check aborts the test program with its reason.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/registry/Fixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

TEST(SettingsFuzzReplay, EveryKeptInputPassesTheChecks) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BRISOLET_REGISTRY_FUZZ_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string bytes = brisolet::registry::testing::ReadBytes(entry.path());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GE(inputs, 4) << "the kept inputs are missing from " << BRISOLET_REGISTRY_FUZZ_CORPUS;
}

// The tables of the other tests are inputs too.
TEST(SettingsFuzzReplay, TheTestTablesPassTheChecks) {
  using namespace brisolet::registry::testing;
  for (const TypeCase& c : TypeCases()) {
    SCOPED_TRACE(c.name);
    const std::string text = FileWith(c.line + "\n");
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 0);
  }
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()), 0);
  }
}

}  // namespace
