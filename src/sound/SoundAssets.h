#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brakkafell {

// The sound cues carried inside the game: RIFF WAVE files embedded at build
// time from assets/<NAME>.wav, found by name. Samples are 8-bit unsigned mono
// at 11127 per second, the one format the player sends to the device.
class SoundAssets {
 public:
  static constexpr unsigned SAMPLE_RATE = 11127;

  struct Sound {
    std::string_view name;
    // The whole file as embedded.
    const std::uint8_t* file;
    std::size_t fileSize;
    // Its PCM samples, inside file.
    const std::uint8_t* samples;
    std::size_t sampleCount;
  };

  // The named sound; nothing for a name that is not embedded or a file that
  // is not 8-bit mono PCM at SAMPLE_RATE.
  static std::optional<Sound> find(std::string_view name);

  // Every embedded name, in file-name order.
  static std::vector<std::string_view> names();

 private:
  // Filled by the generated source (SoundAssetData.cpp).
  struct Embedded {
    const char* name;
    const unsigned char* bytes;
    std::size_t size;
  };
  static const Embedded embedded[];
  static const std::size_t embeddedCount;
};

}  // namespace brakkafell
