/*
 * Writes cue and turn lines to a file, or drops them when no file is open, while it drives the
 * game loop tick by tick.
 */
#include "MatchLog.h"

#include "replay/MatchChecksum.h"
#include "replay/RecordingFormat.h"
#include "shell/GameLoop.h"

namespace brakkafell {

bool MatchLog::open(const std::string& path) {
  if (path.empty()) {
    return true;
  }
  file.reset(std::fopen(path.c_str(), "w"));
  return file != nullptr;
}

void MatchLog::line(const std::string& text) {
  if (file) {
    std::fputs((text + "\n").c_str(), file.get());
    std::fflush(file.get());
  }
}

void MatchLog::take(std::string_view name, CueMode mode) {
  line("cue " + std::to_string(stepsTaken) + " " + std::string(name) +
       (mode == CueMode::Waiting ? " waiting" : " not-waiting"));
}

void MatchLog::tick() {
  const int previousPlayer = GameWorld->getCurrentPlayer();
  const long long stepsBefore = stepsTaken;
  // Cues raised inside timeStep are written before the turn's line, and the checksum covers the
  // state after the step. A tick that takes no step writes no turn line.
  timeStep(1);
  if (stepsTaken != stepsBefore && GameWorld->getCurrentPlayer() != previousPlayer) {
    ++turnsPassed;
    line("turn " + std::to_string(turnsPassed) + " " + std::to_string(stepsTaken) + " " +
         RecordingFormat::hex(matchChecksum(*GameWorld)));
  }
}

}  // namespace brakkafell
