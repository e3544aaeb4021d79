// The fuzz target's body (fuzz_media_file.cpp) over every kept input of tests/media/fuzz_corpus/,
// in the ordinary test run: a tiny file of each codec and container, and any input the fuzzer once
// found failing, copied there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

TEST(MediaFuzzReplayTest, EveryKeptInputRunsThroughDemuxingDecodingAndConversion) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(BRISOLET_MEDIA_FUZZ_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    // Cut short and flipped too, as the fuzzer would start from them.
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() / 2), 0);
    std::vector<char> flipped = bytes;
    for (std::size_t i = 0; i < flipped.size(); i += 61) flipped[i] = char(flipped[i] ^ 0x10);
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(flipped.data()), flipped.size()), 0);
    ++inputs;
  }
  EXPECT_GT(inputs, 0) << "no kept inputs in " << BRISOLET_MEDIA_FUZZ_CORPUS;
}

}  // namespace
