#include "shell/RecordedMatch.h"

#include <GL/freeglut.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>

#include "replay/MatchPlayback.h"
#include "replay/MatchRecorder.h"
#include "replay/RecordingReader.h"
#include "shell/Controls.h"
#include "shell/GameLoop.h"
#include "shell/Help.h"

namespace brakkafell {

namespace {

std::unique_ptr<MatchRecorder> recorder;
std::unique_ptr<MatchPlayback> playback;
// The watcher holds the playback ('p'), or has asked for one step ('.').
bool watcherHolds = false;
bool watcherStep = false;
long long longestIdleWait = WATCHED_IDLE_WAIT;
long long skipped = 0;

[[noreturn]] void stop(const RecordingProblem& problem) {
  std::cout << problem.line << std::endl;
  std::exit(problem.status);
}

// A record file that fails later (a full disk) is said once; the match goes
// on without it.
void checkRecorder() {
  if (recorder && recorder->failure()) {
    std::cout << recorder->failure()->line << std::endl;
    recorder.reset();
  }
}

}  // namespace

std::optional<RecordingProblem> recordMatchTo(const std::string& path,
                                              const std::optional<std::string>& computer) {
  RecordingProblem problem;
  recorder = MatchRecorder::create(path, computer, problem);
  if (!recorder) {
    return problem;
  }
  return std::nullopt;
}

std::optional<RecordingProblem> replayMatchFrom(const std::string& path) {
  RecordingReader::Result read = RecordingReader::fromFile(path);
  if (!read.recording) {
    return read.problem;
  }
  playback = std::make_unique<MatchPlayback>(std::move(*read.recording));
  return std::nullopt;
}

bool recordingMatch() {
  return recorder != nullptr;
}

bool replayingMatch() {
  return playback != nullptr;
}

bool answerPromptFromReplay() {
  if (!playback) {
    return false;
  }
  const Recording& recording = playback->recording();
  // The answers the recorded run's prompt rejected are not kept, only how
  // many there were: a rejected answer stands in for each.
  std::string answers;
  for (int i = 1; i < recording.prompts; ++i) {
    answers += "1\n";
  }
  if (recording.players != 0) {
    answers += std::to_string(recording.players) + "\n";
  }
  std::istringstream in(answers);
  const std::optional<int> players = askNumberOfPlayers(in, std::cout);
  std::cout << std::flush;
  if (!players) {
    std::exit(END_OF_INPUT_STATUS);
  }
  glutMainLoopEvent();
  GameWorld = std::make_unique<World>(*players, recording.seed);
  glutPostRedisplay();
  return true;
}

void playersAnswered(int prompts) {
  if (recorder) {
    recorder->matchBegins(prompts, *GameWorld);
    checkRecorder();
  }
}

void promptInputEnded(int prompts) {
  if (recorder) {
    recorder->inputEnded(prompts);
    checkRecorder();
  }
}

void matchWindowClosed() {
  // Before the match (at the prompt) there is nothing to end: the file then
  // stops in its header, and a replay refuses it.
  if (recorder && GameWorld) {
    recorder->windowClosed(*GameWorld, stepsTaken);
  }
}

void matchOperationPerformed(MatchOperation operation) {
  if (recorder) {
    recorder->operation(stepsTaken, operation);
    checkRecorder();
  }
}

void helpKeyPressed() {
  if (recorder) {
    recorder->help(stepsTaken);
    checkRecorder();
  }
}

bool watcherTakesKey(unsigned char key) {
  if (!playback) {
    return false;
  }
  if (key == 'p') {
    watcherHolds = !watcherHolds;
    watcherStep = false;
    return true;
  }
  if (key == '.') {
    watcherHolds = true;
    watcherStep = true;
    return true;
  }
  // The camera's keys go on to the keyboard.
  return std::string_view(CAMERA_KEYS).find(static_cast<char>(key)) == std::string_view::npos;
}

void setLongestIdleWait(long long steps) {
  longestIdleWait = steps;
}

long long idleStepsSkipped() {
  return skipped;
}

bool replayTick() {
  if (!playback) {
    return true;
  }
  if (watcherHolds && !watcherStep) {
    return false;
  }
  // Still aiming, running, with nothing due for a long while: a step does
  // nothing then (World::step waits for the shot), so the count moves on to
  // the last of the wait kept.
  const World& world = *GameWorld;
  const std::optional<long long> due = playback->nextStep();
  if (again && due && *due - stepsTaken > longestIdleWait && world.getTanksLeft() > 1 &&
      world.getTank(world.getCurrentPlayer()).isAlive() && !world.isBulletActive() &&
      !world.isShotTaken()) {
    skipped += *due - longestIdleWait - stepsTaken;
    stepsTaken = *due - longestIdleWait;
  }
  while (const RecordedEvent* event = playback->nextDue(stepsTaken)) {
    switch (event->kind) {
      case RecordedEvent::Kind::Operation:
        performOperation(event->operation);
        break;
      case RecordedEvent::Kind::Help:
        help();
        break;
      case RecordedEvent::Kind::Closed:
        if (const std::optional<RecordingProblem> problem = playback->closed(*GameWorld, *event)) {
          stop(*problem);
        }
        // Closing the window ended the recorded run with status 0.
        std::exit(0);
      default:
        break;
    }
  }
  if (const std::optional<RecordingProblem> problem = playback->unfinished(stepsTaken)) {
    stop(*problem);
  }
  if (again || step) {
    watcherStep = false;
  }
  return true;
}

void beforeMatchStep() {
  if (recorder) {
    recorder->beforeStep(*GameWorld, stepsTaken);
    checkRecorder();
  }
  if (playback) {
    if (const std::optional<RecordingProblem> problem =
            playback->beforeStep(*GameWorld, stepsTaken)) {
      stop(*problem);
    }
  }
}

void afterMatchStep(int previousPlayer) {
  if (recorder) {
    recorder->afterStep(*GameWorld, stepsTaken, previousPlayer);
    checkRecorder();
  }
  if (playback) {
    if (const std::optional<RecordingProblem> problem =
            playback->afterStep(*GameWorld, stepsTaken, previousPlayer)) {
      stop(*problem);
    }
  }
}

}  // namespace brakkafell
