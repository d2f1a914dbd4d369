#include "seats/ReplaySeats.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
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

// The recorded game was stopped from outside here: the replay ends as it
// did. Closing the window ended it with status 0; a signal with the status a
// shell gives a game the signal ended; a lost display with its console's
// last line and status 1.
[[noreturn]] void endAsStopped(MatchStop cause) {
  switch (cause) {
    case MatchStop::WindowClosed:
      std::exit(0);
    case MatchStop::Terminated:
      std::exit(128 + SIGTERM);
    case MatchStop::Interrupted:
      std::exit(128 + SIGINT);
    case MatchStop::HungUp:
      std::exit(128 + SIGHUP);
    case MatchStop::DisplayLost:
      std::cout << LOST_DISPLAY_LINE << std::endl;
      std::exit(1);
  }
  std::exit(0);
}

}  // namespace

ReplaySeats::ReplaySeats(Recording recording) : playback(std::move(recording)) {}

KeyAnswer ReplaySeats::key(unsigned char key, bool /*running*/) {
  if (key >= '0' && key <= '9') {
    if (typed.size() < 9) {
      typed.push_back(static_cast<char>(key));
    }
    return {true, std::nullopt};
  }
  if (key == '\r' || key == '\n') {
    if (!typed.empty()) {
      playTo(std::stoll(typed));
    }
    typed.clear();
    return {true, std::nullopt};
  }
  typed.clear();
  switch (key) {
    case 'p':
      watcherHolds = !watcherHolds;
      watcherStep = false;
      return {true, std::nullopt};
    case '.':
      watcherHolds = true;
      watcherStep = true;
      return {true, std::nullopt};
    case '+':
      speed = std::min(speed + 1, static_cast<int>(std::size(SPEEDS)) - 1);
      return {true, std::nullopt};
    case '-':
      speed = std::max(speed - 1, 0);
      return {true, std::nullopt};
    case 'n':
      playTo(playback.turnsPlayed() + 2);
      return {true, std::nullopt};
    case 'e':
      playTo(std::nullopt);
      return {true, std::nullopt};
    default:
      // The camera's keys go on to the keyboard.
      return {std::string_view("aAsSdDzZ").find(static_cast<char>(key)) == std::string_view::npos,
              std::nullopt};
  }
}

void ReplaySeats::playTo(std::optional<long long> turn) {
  // No going back: a turn already reached is where the playback is.
  if (turn && *turn <= playback.turnsPlayed() + 1) {
    return;
  }
  if (!jumping()) {
    heldBeforeJump = watcherHolds;
  }
  jump = turn;
  watcherHolds = false;
  watcherStep = false;
}

long long ReplaySeats::stepsPerTick() const {
  return jumping() ? FULL_SPEED : SPEEDS[speed].steps;
}

std::vector<std::string> ReplaySeats::watchLines() const {
  std::string line;
  if (jumping()) {
    line = jump->has_value() ? "To turn " + std::to_string(**jump) : std::string("To the end");
  } else if (SPEEDS[speed].steps == FULL_SPEED) {
    line = "Full speed";
  } else if (SPEEDS[speed].ticks > 1) {
    line = "1/" + std::to_string(SPEEDS[speed].ticks) + "\xd7";
  } else {
    line = std::to_string(SPEEDS[speed].steps) + "\xd7";
  }
  line += "  Turn " + std::to_string(playback.turnsPlayed() + 1) + " of " +
          std::to_string(playback.turnsRecorded() + 1);
  if (!typed.empty()) {
    line += "  Go to turn " + typed + "?";
  }
  return {line, WATCH_KEYS};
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

// Still aiming, running, with nothing due for a long while: a step does
// nothing then (World::step waits for the shot), so the count moves on to
// the last of the wait kept, and past it once the wait has been watched for
// LONGEST_WATCHED_WAIT. Played as fast as the machine goes, nothing is kept.
void ReplaySeats::idleWait(const World& world, Clock::time_point now, MatchControls& controls) {
  const std::optional<long long> due = playback.nextStep();
  const long long stepsTaken = controls.stepsTaken();
  const bool waiting = controls.running() && due && *due > stepsTaken && world.getTanksLeft() > 1 &&
                       world.getTank(world.getCurrentPlayer()).isAlive() &&
                       !world.isBulletActive() && !world.isShotTaken();
  if (!waiting) {
    waitingSince.reset();
    return;
  }
  // Each wait is watched from its own start: the one before the next line.
  if (!waitingSince || waitingFor != *due) {
    waitingSince = now;
    waitingFor = *due;
  }
  const long long kept = stepsPerTick() == FULL_SPEED || now - *waitingSince >= LONGEST_WATCHED_WAIT
                             ? 0
                             : longestIdleWait;
  if (*due - stepsTaken > kept) {
    skipped += *due - kept - stepsTaken;
    controls.countStepsTo(*due - kept);
  }
}

bool ReplaySeats::tick(World& world, Clock::time_point now, MatchControls& controls) {
  if (jump && !*jump) {
    // To the end: nothing holds it.
  } else if (jump && playback.turnsPlayed() + 1 >= **jump) {
    jump.reset();
    watcherHolds = heldBeforeJump;
  }
  if (watcherHolds && !watcherStep) {
    return false;
  }
  // Slower than the game's pace: a step every few ticks.
  if (!jumping() && SPEEDS[speed].ticks > 1 && ++ticks % SPEEDS[speed].ticks != 0) {
    return false;
  }
  idleWait(world, now, controls);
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
        endAsStopped(event->stop);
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
