/*
 * Checks the embedded sound cues against one table of names and sample counts. The table drives
 * three tests: the list of names, the WAV header of each file, and the range of its samples. The
 * last two look each cue up by name and read its bytes in place, with two small helpers decoding
 * the header's numbers and tags. A final test looks up near misses of real names.
 */
#include "sound/SoundAssets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brakkafell {
namespace {

std::uint32_t readLittleEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    // The first byte is the lowest: 0x77 0x2B gives 0x77 + 0x2B00 = 11127. The cast keeps a fourth
    // byte of 0x80 or more from shifting into the sign bit of an int.
    value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  }
  return value;
}

std::string tagAt(const std::uint8_t* bytes) {
  return std::string(bytes, bytes + 4);
}

struct Expected {
  const char* name;
  // round(seconds * 11127)
  std::size_t samples;
};

// The cues and their lengths: 1.20 s -> 13352 samples and so on.
const std::vector<Expected> CUES = {
    {"CONGRATS1", 13352}, {"CONGRATS2", 17803}, {"CONGRATS3", 16134}, {"CONGRATS4", 18026},
    {"FUSE_OUT", 3783},   {"PEACE1", 41170},    {"PEACE2", 41281},    {"PEACE3", 40614},
    {"POWER_DOWN", 1892}, {"POWER_UP", 2114},   {"TANK_HIT", 35829},  {"TERRAIN_HIT", 7789},
    {"TURRET_MOVE", 668},
};

TEST(SoundAssetsTest, EmbedsExactlyTheGamesCues) {
  std::vector<std::string_view> expected;
  for (const Expected& cue : CUES) {
    expected.emplace_back(cue.name);
  }
  // Order counts here too, so a new cue goes into the table at the place where names() lists it.
  EXPECT_EQ(SoundAssets::names(), expected);
}

TEST(SoundAssetsTest, EveryCueIsEightBitMonoPcmOfItsLength) {
  for (const Expected& cue : CUES) {
    SCOPED_TRACE(cue.name);
    const auto sound = SoundAssets::find(cue.name);
    ASSERT_TRUE(sound.has_value());
    EXPECT_EQ(sound->name, cue.name);
    const std::uint8_t* file = sound->file;
    // RIFF chunks take an even number of bytes, so an odd cue has one pad byte: 3783 samples make
    // 3784 bytes and a file of 3828.
    const std::size_t padded = cue.samples + (cue.samples & 1u);
    ASSERT_EQ(sound->fileSize, 44 + padded);
    EXPECT_EQ(tagAt(file), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes.
    EXPECT_EQ(readLittleEndian(file + 4, 4), sound->fileSize - 8);
    EXPECT_EQ(tagAt(file + 8), "WAVE");
    EXPECT_EQ(tagAt(file + 12), "fmt ");
    EXPECT_EQ(readLittleEndian(file + 16, 4), 16u);
    EXPECT_EQ(readLittleEndian(file + 20, 2), 1u);  // PCM
    EXPECT_EQ(readLittleEndian(file + 22, 2), 1u);  // channels
    EXPECT_EQ(readLittleEndian(file + 24, 4), 11127u);
    EXPECT_EQ(readLittleEndian(file + 28, 4), 11127u);  // bytes per second
    EXPECT_EQ(readLittleEndian(file + 32, 2), 1u);      // block align
    EXPECT_EQ(readLittleEndian(file + 34, 2), 8u);      // bits per sample
    EXPECT_EQ(tagAt(file + 36), "data");
    // The data size leaves out the pad byte.
    EXPECT_EQ(readLittleEndian(file + 40, 4), cue.samples);
    EXPECT_EQ(sound->samples, file + 44);
    EXPECT_EQ(sound->sampleCount, cue.samples);
  }
}

// Silence at both ends (no click as a cue starts or is over) and headroom
// on both sides of the 8-bit range.
TEST(SoundAssetsTest, EveryCueStartsAndEndsSilentWithoutClipping) {
  for (const Expected& cue : CUES) {
    SCOPED_TRACE(cue.name);
    const auto sound = SoundAssets::find(cue.name);
    ASSERT_TRUE(sound.has_value());
    const std::uint8_t* samples = sound->samples;
    const std::size_t count = sound->sampleCount;
    ASSERT_GT(count, 2u);
    // Unsigned 8-bit samples rest at 128, not 0.
    EXPECT_EQ(samples[0], 128);
    EXPECT_EQ(samples[count - 1], 128);
    // Starting at the opposite extremes lets the first sample set both.
    int lowest = 255;
    int highest = 0;
    for (std::size_t i = 0; i < count; ++i) {
      lowest = std::min<int>(lowest, samples[i]);
      highest = std::max<int>(highest, samples[i]);
    }
    EXPECT_GE(lowest, 8);
    EXPECT_LE(highest, 248);
    // Not silence throughout.
    EXPECT_GT(highest - lowest, 60);
  }
}

TEST(SoundAssetsTest, UnknownNamesAreNotFound) {
  for (const char* name : {"", "PEACE4", "tank_hit", "TANK_HIT ", "TANK", "CONGRATS"}) {
    EXPECT_FALSE(SoundAssets::find(name).has_value()) << '"' << name << '"';
  }
}

}  // namespace
}  // namespace brakkafell
