#include "app/SoundCue.h"

#include <array>
#include <cstdint>
#include <utility>

#include "app/SoundPlayer.h"

namespace brakkafell {

namespace {

// The innermost live recorder; each recorder remembers the one it hides.
CueRecorder* activeRecorder = nullptr;

// The game's one player, on the system's default device. Created on the
// first cue (its worker opens the device, so even that cue returns at once)
// and destroyed by exit(), which stops and joins its worker.
SoundPlayer& gamePlayer() {
  static SoundPlayer player("default");
  return player;
}

}  // namespace

void startSound() {
  // A few milliseconds of silence, as a cue nobody waits for.
  static const std::array<std::uint8_t, 64> quiet = [] {
    std::array<std::uint8_t, 64> samples{};
    samples.fill(0x80);
    return samples;
  }();
  gamePlayer().play(quiet.data(), quiet.size(), CueMode::NotWaiting);
}

CueRecorder::CueRecorder(std::function<void(const Cue&)> onCue)
    : onCue_(std::move(onCue)), previous_(activeRecorder) {
  activeRecorder = this;
}

CueRecorder::~CueRecorder() {
  activeRecorder = previous_;
}

void playCue(std::string_view name, CueMode mode) {
  if (CueRecorder* recorder = activeRecorder) {
    recorder->cues_.push_back(CueRecorder::Cue{std::string(name), mode});
    if (recorder->onCue_) {
      recorder->onCue_(recorder->cues_.back());
    }
    return;
  }
  gamePlayer().play(name, mode);
}

}  // namespace brakkafell
