#include "seats/ReplaySeats.h"

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <utility>

#include "seats/MatchControls.h"
#include "world/World.h"

namespace brakkafell {

namespace {

[[noreturn]] void stop(const RecordingProblem& problem) {
  std::cout << problem.line << std::endl;
  std::exit(problem.status);
}

}  // namespace

ReplaySeats::ReplaySeats(Recording recording) : playback(std::move(recording)) {}

KeyAnswer ReplaySeats::key(unsigned char key, bool /*running*/) {
  if (key == 'p') {
    watcherHolds = !watcherHolds;
    watcherStep = false;
    return {true, std::nullopt};
  }
  if (key == '.') {
    watcherHolds = true;
    watcherStep = true;
    return {true, std::nullopt};
  }
  // The camera's keys go on to the keyboard.
  return {std::string_view("aAsSdDzZ").find(static_cast<char>(key)) == std::string_view::npos,
          std::nullopt};
}

std::optional<PromptAnswers> ReplaySeats::promptAnswers() const {
  const Recording& recording = playback.recording();
  // The answers the recorded run's prompt rejected are not kept, only how
  // many there were: a rejected answer stands in for each.
  PromptAnswers answers;
  for (int i = 1; i < recording.prompts; ++i) {
    answers.typed += "1\n";
  }
  if (recording.players != 0) {
    answers.typed += std::to_string(recording.players) + "\n";
  }
  answers.placementSeed = recording.seed;
  return answers;
}

bool ReplaySeats::tick(World& world, Clock::time_point /*now*/, MatchControls& controls) {
  if (watcherHolds && !watcherStep) {
    return false;
  }
  // Still aiming, running, with nothing due for a long while: a step does
  // nothing then (World::step waits for the shot), so the count moves on to
  // the last of the wait kept.
  const std::optional<long long> due = playback.nextStep();
  const long long stepsTaken = controls.stepsTaken();
  if (controls.running() && due && *due - stepsTaken > longestIdleWait &&
      world.getTanksLeft() > 1 && world.getTank(world.getCurrentPlayer()).isAlive() &&
      !world.isBulletActive() && !world.isShotTaken()) {
    skipped += *due - longestIdleWait - stepsTaken;
    controls.countStepsTo(*due - longestIdleWait);
  }
  while (const RecordedEvent* event = playback.nextDue(controls.stepsTaken())) {
    switch (event->kind) {
      case RecordedEvent::Kind::Operation:
        controls.hand(*this, event->operation);
        break;
      case RecordedEvent::Kind::Help:
        controls.showHelp();
        break;
      case RecordedEvent::Kind::Closed:
        if (const std::optional<RecordingProblem> problem = playback.closed(world, *event)) {
          stop(*problem);
        }
        // Closing the window ended the recorded run with status 0.
        std::exit(0);
      default:
        break;
    }
  }
  if (const std::optional<RecordingProblem> problem = playback.unfinished(controls.stepsTaken())) {
    stop(*problem);
  }
  if (controls.running() || controls.singleStepPending()) {
    watcherStep = false;
  }
  return true;
}

void ReplaySeats::beforeStep(const World& world, long long step) {
  if (const std::optional<RecordingProblem> problem = playback.beforeStep(world, step)) {
    stop(*problem);
  }
}

void ReplaySeats::afterStep(const World& world, long long step, int previousPlayer) {
  if (const std::optional<RecordingProblem> problem =
          playback.afterStep(world, step, previousPlayer)) {
    stop(*problem);
  }
}

}  // namespace brakkafell
