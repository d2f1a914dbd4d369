/*
 * Compares generated sound files with the committed .wav files, and the generated names with those
 * the game embeds. The first two tests walk the table from sounds(), so a new entry is checked
 * without a new test, but the expected count of 13 must change with it.
 */
#include "SoundSynthesizer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/SoundAssets.h"

namespace brakkafell {
namespace {

// A file that cannot be opened gives an empty vector, which the caller has to reject.
std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file),
                                   std::istreambuf_iterator<char>());
}

TEST(SoundSynthesizerTest, ReproducesTheCommittedAssetsByteForByte) {
  ASSERT_EQ(SoundSynthesizer::sounds().size(), 13u);
  for (const auto& sound : SoundSynthesizer::sounds()) {
    SCOPED_TRACE(sound.name);
    const std::vector<std::uint8_t> committed =
        readFile(std::string(BRAKKAFELL_ASSET_DIR) + "/" + sound.name + ".wav");
    ASSERT_FALSE(committed.empty());
    // Whole-vector comparison would print a quarter megabyte on failure.
    const std::vector<std::uint8_t> generated = SoundSynthesizer::waveFile(sound.name);
    ASSERT_EQ(generated.size(), committed.size());
    EXPECT_TRUE(generated == committed);
  }
}

TEST(SoundSynthesizerTest, GeneratesTheCuesTheGameEmbeds) {
  std::vector<std::string_view> generated;
  for (const auto& sound : SoundSynthesizer::sounds()) {
    generated.emplace_back(sound.name);
  }
  // Vector equality makes the order of the names count too.
  EXPECT_EQ(generated, SoundAssets::names());
}

TEST(SoundSynthesizerTest, SampleCountIsSecondsTimesRateRounded) {
  struct Case {
    int centiseconds;
    std::size_t samples;
  };
  // 0.06 s -> 667.62, 0.17 s -> 1891.59, 1.20 s -> 13352.4, 3.65 s -> 40613.55.
  for (const Case& c : {Case{6, 668}, Case{17, 1892}, Case{120, 13352}, Case{365, 40614}}) {
    // The 120 case rounds down and the other three round up, so neither plain truncation nor
    // always rounding up would pass.
    EXPECT_EQ(SoundSynthesizer::sampleCount(c.centiseconds), c.samples) << c.centiseconds;
  }
}

TEST(SoundSynthesizerTest, UnknownNameGivesNothing) {
  EXPECT_TRUE(SoundSynthesizer::waveFile("PEACE4").empty());
}

}  // namespace
}  // namespace brakkafell
