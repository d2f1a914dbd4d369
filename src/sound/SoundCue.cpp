#include "sound/SoundCue.h"

#include <array>
#include <cstdint>

#include "sound/CueSink.h"
#include "sound/SoundAssets.h"
#include "sound/SoundPlayer.h"

namespace brakkafell {

namespace {

CueSink* redirected = nullptr;

// The game's one player, on the system's default device. Created on the
// first cue (its worker opens the device, so even that cue returns at once)
// and destroyed by exit(), which stops and joins its worker.
SoundPlayer& gamePlayer() {
  static SoundPlayer player("default");
  return player;
}

}  // namespace

void startSound() {
  // A tenth of a second of silence, as a cue nobody waits for: long enough
  // that a sound server still holds some of it when the player asks.
  static const std::array<std::uint8_t, SoundAssets::SAMPLE_RATE / 10> quiet = [] {
    std::array<std::uint8_t, SoundAssets::SAMPLE_RATE / 10> samples{};
    samples.fill(0x80);
    return samples;
  }();
  gamePlayer().play(quiet.data(), quiet.size(), CueMode::NotWaiting);
}

void playCue(std::string_view name, CueMode mode) {
  if (redirected != nullptr) {
    redirected->take(name, mode);
    return;
  }
  gamePlayer().play(name, mode);
}

CueSink* redirectCues(CueSink* sink) {
  CueSink* const previous = redirected;
  redirected = sink;
  return previous;
}

}  // namespace brakkafell
