#include "app/SoundCue.h"

#include <utility>

namespace brakkafell {

namespace {

// The innermost live recorder; each recorder remembers the one it hides.
CueRecorder* activeRecorder = nullptr;

}  // namespace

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
  // Playback arrives with the sound player; until then every cue completes at once.
}

}  // namespace brakkafell
