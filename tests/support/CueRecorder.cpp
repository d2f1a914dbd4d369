/*
 * Installs itself as the cue sink when built and puts the former sink back when destroyed, so
 * nested recorders must end in reverse order.
 */
#include "CueRecorder.h"

#include <utility>

#include "sound/SoundCue.h"

namespace brakkafell::test {

CueRecorder::CueRecorder(std::function<void(const Cue&)> onCue)
    : onCue_(std::move(onCue)), previous_(redirectCues(this)) {}

CueRecorder::~CueRecorder() {
  redirectCues(previous_);
}

void CueRecorder::take(std::string_view name, CueMode mode) {
  cues_.push_back(Cue{std::string(name), mode});
  if (onCue_) {
    onCue_(cues_.back());
  }
}

}  // namespace brakkafell::test
