/*
 * Passes the events of a match on to the MatchRecorder it owns. Events during play go through
 * write(), which drops the recorder at its first failure; the empty pointer then turns later
 * events into no-ops. The two closing events, matchStopped and windowClosed, call the recorder
 * directly and print nothing.
 */
#include "shell/RecordingOnlooker.h"

#include <iostream>
#include <utility>

namespace brakkafell {

std::unique_ptr<RecordingOnlooker> RecordingOnlooker::create(
    const std::string& path, const std::optional<std::string>& computer, int pace,
    RecordingProblem& problem) {
  std::unique_ptr<MatchRecorder> recorder = MatchRecorder::create(path, computer, pace, problem);
  if (!recorder) {
    return nullptr;
  }
  return std::make_unique<RecordingOnlooker>(std::move(recorder));
}

RecordingOnlooker::RecordingOnlooker(std::unique_ptr<MatchRecorder> _recorder)
    : recorder(std::move(_recorder)) {}

// Line is a callable that takes the recorder by reference, so each event supplies only its own
// call and shares the null check and the failure check.
template <typename Line>
void RecordingOnlooker::write(Line line) {
  if (!recorder) {
    return;
  }
  line(*recorder);
  if (recorder->failure()) {
    std::cout << recorder->failure()->line << std::endl;
    // The message is read from the recorder, so it is printed before this destroys it. With the
    // pointer empty, the same failure cannot be printed again.
    recorder.reset();
  }
}

void RecordingOnlooker::matchBegins(int prompts, const World& world) {
  write([&](MatchRecorder& file) { file.matchBegins(prompts, world); });
}

void RecordingOnlooker::promptInputEnded(int prompts) {
  write([&](MatchRecorder& file) { file.inputEnded(prompts); });
}

void RecordingOnlooker::operationPerformed(long long step, MatchOperation operation) {
  write([&](MatchRecorder& file) { file.operation(step, operation); });
}

void RecordingOnlooker::helpShown(long long step) {
  write([&](MatchRecorder& file) { file.help(step); });
}

void RecordingOnlooker::beforeStep(const World& world, long long step) {
  write([&](MatchRecorder& file) { file.beforeStep(world, step); });
}

void RecordingOnlooker::afterStep(const World& world, long long step, int previousPlayer) {
  write([&](MatchRecorder& file) { file.afterStep(world, step, previousPlayer); });
}

void RecordingOnlooker::matchStopped(const World& world, long long step, MatchStop cause) {
  // The recorder is already gone if an earlier write failed.
  if (recorder) {
    recorder->stopped(world, step, cause);
  }
}

void RecordingOnlooker::windowClosed(const World& world, long long step) {
  // The game ends right after the end line: nothing is left to say.
  if (recorder) {
    recorder->windowClosed(world, step);
  }
}

}  // namespace brakkafell
