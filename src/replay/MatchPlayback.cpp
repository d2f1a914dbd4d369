/*
 * Walks a single cursor through the recorded events while a live World plays, and compares the two
 * at each turn and at the match's end. nextDue hands out what the caller must perform, while
 * beforeStep and afterStep consume the end and turn lines themselves, after hashing the World.
 * Because the cursor is shared, an event that is not consumed holds back all those behind it. A
 * mismatch leaves the cursor where it is and comes back as a problem.
 */
#include "replay/MatchPlayback.h"

#include <string>
#include <utility>

#include "replay/MatchChecksum.h"
#include "replay/ReplayStatus.h"
#include "world/World.h"

namespace brakkafell {

using Kind = RecordedEvent::Kind;

MatchPlayback::MatchPlayback(Recording recording) : played(std::move(recording)) {
  for (const RecordedEvent& event : played.events) {
    if (event.kind == Kind::Turn) {
      ++recordedTurns;
    }
  }
}

const RecordedEvent* MatchPlayback::next() const {
  return position < played.events.size() ? &played.events[position] : nullptr;
}

const RecordedEvent* MatchPlayback::nextDue(long long stepsTaken) {
  const RecordedEvent* event = next();
  // A Turn or Over at this step also yields null and stays in place: only the checks around a step
  // may consume those.
  if (event == nullptr || event->step != stepsTaken ||
      (event->kind != Kind::Operation && event->kind != Kind::Help &&
       event->kind != Kind::Closed)) {
    return nullptr;
  }
  ++position;
  return event;
}

std::optional<RecordingProblem> MatchPlayback::differs(long long turn, long long step) const {
  return RecordingProblem{"brakkafell: the replay differs from the recording in turn " +
                              std::to_string(turn) + " (at step " + std::to_string(step) + ")",
                          REPLAY_DIFFERS_STATUS};
}

std::optional<RecordingProblem> MatchPlayback::beforeStep(const World& world,
                                                          long long stepsTaken) {
  const RecordedEvent* event = next();
  const bool recordedEnd = event != nullptr && event->kind == Kind::Over;
  if (world.getTanksLeft() <= 1) {
    // The checksum comes last, so the World is hashed only when kind and step already agree.
    if (!recordedEnd || event->step != stepsTaken || event->checksum != matchChecksum(world)) {
      // The turn under way is named: after 3 passed turns, the difference lies in turn 4.
      return differs(turns + 1, stepsTaken);
    }
    ++position;
    return std::nullopt;
  }
  // The recording is over by now but the World still has two tanks or more. An end at a later step
  // is no difference yet.
  if (recordedEnd && event->step <= stepsTaken) {
    return differs(turns + 1, stepsTaken);
  }
  return std::nullopt;
}

std::optional<RecordingProblem> MatchPlayback::afterStep(const World& world, long long stepsTaken,
                                                         int previousPlayer) {
  const RecordedEvent* event = next();
  const bool recordedTurn = event != nullptr && event->kind == Kind::Turn;
  if (world.getCurrentPlayer() != previousPlayer) {
    // Counted before the comparison, so here turns already names the turn that has just passed.
    ++turns;
    if (!recordedTurn || event->step != stepsTaken || event->checksum != matchChecksum(world)) {
      return differs(turns, stepsTaken);
    }
    ++position;
    return std::nullopt;
  }
  // The recorded turn passed at this step or before, the replayed one not.
  if (recordedTurn && event->step <= stepsTaken) {
    return differs(turns + 1, stepsTaken);
  }
  return std::nullopt;
}

std::optional<RecordingProblem> MatchPlayback::closed(const World& world,
                                                      const RecordedEvent& event) const {
  if (event.checksum != matchChecksum(world)) {
    return differs(turns + 1, event.step);
  }
  return std::nullopt;
}

std::optional<long long> MatchPlayback::nextStep() const {
  if (const RecordedEvent* event = next()) {
    return event->step;
  }
  return std::nullopt;
}

std::optional<RecordingProblem> MatchPlayback::unfinished(long long stepsTaken) const {
  // A recording with an end line is never unfinished, even with its events used up.
  if (next() != nullptr || played.finished()) {
    return std::nullopt;
  }
  return RecordingProblem{"brakkafell: the recording ends at step " + std::to_string(stepsTaken) +
                              ", before the match is over",
                          RECORDING_UNFINISHED_STATUS};
}

}  // namespace brakkafell
