// brakkafell-check-replay: plays a recorded match without a window, on a
// headless GL context, through the game's own shell (its prompt, its ticks,
// its operations and its checks against the recording), as fast as the
// machine goes. Standard output is the game's console transcript, byte for
// byte; the exit status is the game's. See docs/recording-format.md.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "HeadlessContext.h"
#include "MatchLog.h"
#include "shell/MatchDriver.h"
#include "sound/SoundCue.h"

namespace brakkafell {
namespace {

constexpr int USAGE = 64;
// No GL context to be had (EX_UNAVAILABLE).
constexpr int NO_CONTEXT = 69;

constexpr std::string_view USAGE_TEXT =
    "Usage: brakkafell-check-replay [--log FILE] [--speed] [--data DIR] RECORDING\n"
    "Plays a recorded match without a window and prints its console transcript.\n"
    "  --log FILE  write the sound cues and the turns' checksums, as played, to FILE\n"
    "  --speed     at the end, print the steps played per second on standard error\n"
    "Waits in which nothing happens (a player aiming without a key) are skipped.\n"
    "  --data DIR  the folder holding stone.bmp (default: the game's assets)\n";

std::chrono::steady_clock::time_point started;
std::clock_t startedCpu = 0;

void reportSpeed() {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // The processor time of all the process's threads (the driver's among
  // them): less at the mercy of a busy machine than the wall clock.
  const double cpu = static_cast<double>(std::clock() - startedCpu) / CLOCKS_PER_SEC;
  // The waits counted off are not steps played.
  const long long played = MatchDriver::stepsTaken() - MatchDriver::idleStepsSkipped();
  std::fprintf(stderr,
               "%lld steps played (%lld more of waiting skipped) in %.3f s, %.3f s of processor "
               "time: %.0f steps per second\n",
               played, MatchDriver::idleStepsSkipped(), seconds, cpu,
               seconds > 0 ? static_cast<double>(played) / seconds : 0.0);
}

int usage(const std::string& why) {
  std::cout << "brakkafell-check-replay: " << why << std::endl << USAGE_TEXT << std::flush;
  return USAGE;
}

}  // namespace
}  // namespace brakkafell

int main(int argc, char** argv) {
  using namespace brakkafell;
  std::string log;
  std::string data = BRAKKAFELL_ASSETS;
  std::string recording;
  bool speed = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if ((argument == "--log" || argument == "--data") && i + 1 < argc) {
      (argument == "--log" ? log : data) = argv[++i];
    } else if (argument == "--speed") {
      speed = true;
    } else if (argument == "--help") {
      std::cout << USAGE_TEXT << std::flush;
      return 0;
    } else if (argument.empty() || argument[0] == '-' || !recording.empty()) {
      return usage("unexpected argument " + std::string(argument));
    } else {
      recording = std::string(argument);
    }
  }
  if (recording.empty()) {
    return usage("no recording given");
  }

  if (const std::optional<RecordingProblem> problem = MatchDriver::replayFrom(recording)) {
    std::cout << problem->line << std::endl;
    return problem->status;
  }
  // The cues go to the log instead of a sound device: no waiting on them.
  static MatchLog matchLog;
  if (!matchLog.open(log)) {
    std::cout << "brakkafell-check-replay: cannot create " << log << std::endl;
    return 73;
  }
  if (chdir(data.c_str()) != 0) {
    std::cout << "brakkafell-check-replay: cannot enter the data folder " << data << std::endl;
    return 66;
  }
  const HeadlessContext gl;
  if (!gl.error().empty()) {
    std::cout << "brakkafell-check-replay: no headless OpenGL context: " << gl.error() << std::endl;
    return NO_CONTEXT;
  }
  redirectCues(&matchLog);

  // As the game starts, without its window: the controls, the prompt, then
  // one tick after another until the match (or the recording) ends.
  // Waits in which nothing happens are not played out at all.
  MatchDriver::cutIdleWaitsTo(0);
  MatchDriver::printControls();
  MatchDriver::askPlayers();
  // The steps alone are timed: not the terrain, not the start.
  started = std::chrono::steady_clock::now();
  startedCpu = std::clock();
  if (speed) {
    std::atexit(reportSpeed);
  }
  for (;;) {
    matchLog.tick();
  }
}
