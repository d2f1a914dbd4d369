#pragma once

#include <cstddef>
#include <optional>

#include "replay/Recording.h"
#include "replay/RecordingProblem.h"

namespace brakkafell {

class World;

// Plays a recording back against the live World: hands out its operations
// at their step counts and holds the match's turns and end to the recorded
// ones. The caller performs what it hands out, exactly as the keys would.
class MatchPlayback {
 public:
  explicit MatchPlayback(Recording recording);

  const Recording& recording() const { return played; }

  // The next operation, help or window closing recorded at this step count,
  // in file order; null when none is left for it. Each is handed out once.
  const RecordedEvent* nextDue(long long stepsTaken);
  // Before a step: the recording must end the match at this step exactly
  // when the World is about to (one tank left), with the same state.
  std::optional<RecordingProblem> beforeStep(const World& world, long long stepsTaken);
  // After a step: a turn passed in it exactly when the recording has one,
  // with the same state.
  std::optional<RecordingProblem> afterStep(const World& world, long long stepsTaken,
                                            int previousPlayer);
  // The window was closed here in the recorded run: the state must agree.
  std::optional<RecordingProblem> closed(const World& world, const RecordedEvent& event) const;
  // How many turns have passed so far in the replay, and in the whole
  // recording.
  long long turnsPlayed() const { return turns; }
  long long turnsRecorded() const { return recordedTurns; }
  // The step count of the next recorded line, if any is left.
  std::optional<long long> nextStep() const;
  // Everything recorded has been played but not the match's end: the
  // recording stops here (a match that was killed).
  std::optional<RecordingProblem> unfinished(long long stepsTaken) const;

 private:
  std::optional<RecordingProblem> differs(long long turn, long long step) const;
  const RecordedEvent* next() const;

  Recording played;
  std::size_t position = 0;
  long long turns = 0;
  long long recordedTurns = 0;
};

}  // namespace brakkafell
