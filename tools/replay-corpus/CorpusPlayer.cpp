// brakkafell-corpus-player: plays one match without a window, through the
// game's own shell with --record on, the keys pressed by a scripted player
// of its own, and the clock that seeds the placement set to a chosen second.
// It answers the prompt from standard input, as the game does; its standard
// output is the match's console transcript and its log the cues and turns
// (MatchLog): what tests/replays/ keeps beside each recording.
// Run by tools/replay-corpus.sh, once per match of the corpus; the recordings
// are then never written again.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "HeadlessContext.h"
#include "MatchLog.h"
#include "ScriptedPlayer.h"
#include "computer/ComputerSeats.h"
#include "shell/MatchDriver.h"
#include "sound/SoundCue.h"

namespace {

std::time_t clockSecond = 0;

}  // namespace

// The placement seeds the random source with the clock's second: this one.
extern "C" std::time_t time(std::time_t* result) {
  if (result != nullptr) {
    *result = clockSecond;
  }
  return clockSecond;
}

int main(int argc, char** argv) {
  using namespace brakkafell;
  std::string record;
  std::string log;
  std::optional<std::string> computer;
  ScriptedPlayer::Options play;
  long long killAfterTurn = -1;
  long long closeAfterTurn = -1;
  int tickMilliseconds = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name(argv[i]);
    const std::string value(argv[i + 1]);
    if (name == "--seed") {
      clockSecond = static_cast<std::time_t>(std::stoll(value));
    } else if (name == "--record") {
      record = value;
    } else if (name == "--log") {
      log = value;
    } else if (name == "--style") {
      play.style = value;
    } else if (name == "--rng") {
      play.rngSeed = static_cast<unsigned>(std::stoul(value));
    } else if (name == "--computer") {
      computer = value;
    } else if (name == "--kill-after-turn") {
      killAfterTurn = std::stoll(value);
    } else if (name == "--tick-ms") {
      tickMilliseconds = std::stoi(value);
    } else if (name == "--close-after-turn") {
      closeAfterTurn = std::stoll(value);
    } else {
      std::cerr << "brakkafell-corpus-player: unknown option " << name << "\n";
      return 64;
    }
  }
  if (record.empty()) {
    std::cerr << "brakkafell-corpus-player: --record FILE is needed\n";
    return 64;
  }
  // The computer's seats, as the game takes them from --computer.
  if (computer) {
    ComputerSeats seats;
    if (const std::optional<std::string> refusal = ComputerSeats::parse(*computer, seats)) {
      std::cerr << "brakkafell-corpus-player: " << *refusal << "\n";
      return 64;
    }
    MatchDriver::playComputerSeats(seats);
  }
  static MatchLog matchLog;
  if (!matchLog.open(log)) {
    std::cerr << "brakkafell-corpus-player: cannot create " << log << "\n";
    return 73;
  }
  if (const std::optional<RecordingProblem> problem = MatchDriver::recordTo(record, computer)) {
    std::cout << problem->line << std::endl;
    return problem->status;
  }
  if (chdir(BRAKKAFELL_ASSETS) != 0) {
    return 66;
  }
  const HeadlessContext gl;
  if (!gl.error().empty()) {
    std::cerr << "brakkafell-corpus-player: " << gl.error() << "\n";
    return 69;
  }
  redirectCues(&matchLog);

  MatchDriver::printControls();
  MatchDriver::askPlayers();
  ScriptedPlayer player(play);
  for (;;) {
    for (const unsigned char key : player.keysForTick()) {
      MatchDriver::pressKey(key);
    }
    matchLog.tick();
    if (tickMilliseconds > 0) {
      // The computer paces itself by the clock: ticks as long as the
      // window's keep its pace in steps alike.
      std::this_thread::sleep_for(std::chrono::milliseconds(tickMilliseconds));
    }
    if (matchLog.turns() == killAfterTurn) {
      // As a match killed from outside: nothing more is written.
      std::cout << std::flush;
      std::raise(SIGKILL);
    }
    if (matchLog.turns() == closeAfterTurn) {
      // As the window manager closes the window: freeglut runs the game's
      // close callback and ends the program with status 0.
      MatchDriver::closeWindow();
      std::exit(0);
    }
    if (MatchDriver::stepsTaken() > 400000) {
      std::cerr << "brakkafell-corpus-player: the match does not end\n";
      std::_Exit(99);
    }
  }
}
