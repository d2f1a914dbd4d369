#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brakkafell {

// Synthesizes the game's sound cues from nothing but arithmetic, so that the
// same files come out on every machine: no libm transcendental functions, no
// recorded material. Each sound is 8-bit unsigned mono at 11127 samples per
// second, written as a RIFF WAVE file.
class SoundSynthesizer {
 public:
  static constexpr int SAMPLE_RATE = 11127;

  struct Sound {
    std::string name;
    // Length in hundredths of a second.
    int centiseconds;
  };

  // Every cue the game knows, in file-name order.
  static const std::vector<Sound>& sounds();

  // round(seconds * 11127), halves rounded up, in whole-number arithmetic.
  static std::size_t sampleCount(int centiseconds);

  // The samples of one sound (empty for a name not in sounds()).
  static std::vector<std::uint8_t> samples(const std::string& name);

  // The complete RIFF WAVE file of one sound (empty for an unknown name).
  static std::vector<std::uint8_t> waveFile(const std::string& name);
};

}  // namespace brakkafell
