/*
 * Looks up a sound by name in the embedded table and checks its WAVE header on each lookup. The
 * result points into the embedded bytes, so nothing is copied or freed.
 */
#include "sound/SoundAssets.h"

namespace brakkafell {

namespace {

// Starts at the last byte, the most significant: 0x77 0x2B gives 0x2B77, which is 11127.
std::uint32_t littleEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

bool tagIs(const std::uint8_t* bytes, const char* tag) {
  return std::string_view(reinterpret_cast<const char*>(bytes), 4) == std::string_view(tag, 4);
}

// Walks the chunks of a RIFF WAVE file: the "fmt " chunk must say PCM, one
// channel, 8 bits, SAMPLE_RATE; the "data" chunk holds the samples. Chunks
// are padded to an even length. Anything else (other chunks) is skipped.
bool locateSamples(const std::uint8_t* file, std::size_t size, const std::uint8_t** samples,
                   std::size_t* count) {
  if (size < 12 || !tagIs(file, "RIFF") || !tagIs(file + 8, "WAVE")) {
    return false;
  }
  bool formatSeen = false;
  std::size_t at = 12;
  // Holds only while at <= size; the unsigned subtraction would wrap otherwise.
  while (size - at >= 8) {
    const std::uint8_t* chunk = file + at;
    const std::size_t length = littleEndian(chunk + 4, 4);
    if (length > size - at - 8) {
      return false;
    }
    const std::uint8_t* body = chunk + 8;
    if (tagIs(chunk, "fmt ")) {
      // The length test comes first, as the fields read reach byte 15 of the body.
      if (length < 16 || littleEndian(body, 2) != 1 || littleEndian(body + 2, 2) != 1 ||
          littleEndian(body + 4, 4) != SoundAssets::SAMPLE_RATE ||
          littleEndian(body + 12, 2) != 1 || littleEndian(body + 14, 2) != 8) {
        return false;
      }
      formatSeen = true;
    } else if (tagIs(chunk, "data")) {
      if (!formatSeen) {
        return false;
      }
      *samples = body;
      *count = length;
      return true;
    }
    // An odd length takes one pad byte: 5 moves on by 14.
    at += 8 + length + (length & 1u);
    // A last odd chunk lacking its pad byte lands one past the end.
    if (at > size) {
      return false;
    }
  }
  return false;
}

}  // namespace

std::optional<SoundAssets::Sound> SoundAssets::find(std::string_view name) {
  for (std::size_t i = 0; i < embeddedCount; ++i) {
    const Embedded& entry = embedded[i];
    if (name != entry.name) {
      continue;
    }
    Sound sound{entry.name, entry.bytes, entry.size, nullptr, 0};
    // A matching name with an unusable file ends the search; later entries are not tried.
    if (!locateSamples(entry.bytes, entry.size, &sound.samples, &sound.sampleCount)) {
      return std::nullopt;
    }
    return sound;
  }
  return std::nullopt;
}

std::vector<std::string_view> SoundAssets::names() {
  std::vector<std::string_view> all;
  for (std::size_t i = 0; i < embeddedCount; ++i) {
    all.emplace_back(embedded[i].name);
  }
  return all;
}

}  // namespace brakkafell
