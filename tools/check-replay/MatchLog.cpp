/*
 * Writes sound cues and turn checksums as text lines through one shared writer, finding turns by
 * comparing the match before and after each tick.
 */
#include "MatchLog.h"

#include "replay/MatchChecksum.h"
#include "replay/RecordingFormat.h"
#include "shell/MatchDriver.h"

namespace brakkafell {

bool MatchLog::open(const std::string& path) {
  // An empty path still succeeds: line() drops its text while file is null, and turns are counted
  // regardless.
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
  line("cue " + std::to_string(MatchDriver::stepsTaken()) + " " + std::string(name) +
       (mode == CueMode::Waiting ? " waiting" : " not-waiting"));
}

void MatchLog::tick() {
  const int previousPlayer = MatchDriver::world().getCurrentPlayer();
  const long long stepsBefore = MatchDriver::stepsTaken();
  MatchDriver::tick();
  // A change of player without a step is no turn; when game over exits inside the tick, this is
  // never reached.
  if (MatchDriver::stepsTaken() != stepsBefore &&
      MatchDriver::world().getCurrentPlayer() != previousPlayer) {
    ++turnsPassed;
    line("turn " + std::to_string(turnsPassed) + " " + std::to_string(MatchDriver::stepsTaken()) +
         " " + RecordingFormat::hex(matchChecksum(MatchDriver::world())));
  }
}

}  // namespace brakkafell
