// Measures how long the game takes to end once its window is closed, the
// figure the end-to-end tests print but do not bound: at the prompt (under a
// window manager, the prompt's pipe held open) and with a match's result held
// in the window (--hud, Red's shot fallen back on Red). Each round runs both,
// with the game of the sanitizer build the tests run, under an X server of its
// own. Run by tools/close-to-exit.sh.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameUnderX.h"
#include "LoadAverage.h"
#include "MedianSummary.h"

namespace {

using brakkafell::e2e::Game;
using brakkafell::e2e::milliseconds;

constexpr long DEFAULT_ROUNDS = 10;
constexpr long MAX_ROUNDS = 1000;

// The time from the close to the exit, or nothing when the run went wrong
// (said on the console).
std::optional<long> closed(Game& game, int expectedStatus, const char* what) {
  if (!game.process().running()) {
    std::cout << what << ": the game ended before the close: " << game.out() << std::endl;
    return std::nullopt;
  }
  const Game::Ending ending = game.closeWindowAndTimeExit();
  if (ending.status != expectedStatus) {
    std::cout << what << ": status " << (ending.status ? std::to_string(*ending.status) : "none")
              << " instead of " << expectedStatus << std::endl;
    return std::nullopt;
  }
  return ending.took.count();
}

std::optional<long> atThePrompt() {
  Game::Options options;
  options.windowManager = true;
  Game game(options);
  if (!game.waitForOutput(brakkafell::e2e::PROMPT) || !game.waitForWindow()) {
    std::cout << "at the prompt: no prompt or no window: " << game.err() << std::endl;
    return std::nullopt;
  }
  game.settledScreenshot();
  return closed(game, 0, "at the prompt");
}

std::optional<long> withTheResultHeld() {
  Game::Options options;
  options.arguments = {"--hud"};
  Game game(options);
  if (!game.waitForOutput(brakkafell::e2e::PROMPT)) {
    std::cout << "held result: no prompt: " << game.err() << std::endl;
    return std::nullopt;
  }
  game.answer("2\n");
  if (!game.waitForFirstFrame()) {
    std::cout << "held result: no first frame: " << game.err() << std::endl;
    return std::nullopt;
  }
  // Red fires straight up and falls back on itself: Green wins, and the
  // window holds the result until a key or the close.
  game.keys({"space"});
  if (!game.waitForOutput("Green killed 0 enemy tanks.\n\n")) {
    std::cout << "held result: the match did not end: " << game.out() << std::endl;
    return std::nullopt;
  }
  game.settledScreenshot();
  return closed(game, 1, "held result");
}

}  // namespace

int main(int argc, char** argv) {
  long rounds = DEFAULT_ROUNDS;
  if (argc > 1) {
    char* end = nullptr;
    rounds = std::strtol(argv[1], &end, 10);
    if (argc > 2 || end == argv[1] || *end != '\0' || rounds < 1 || rounds > MAX_ROUNDS) {
      std::cout << "usage: close-to-exit.sh [--load] [rounds, 1 to " << MAX_ROUNDS << "]"
                << std::endl;
      return 2;
    }
  }
  const std::string loadAtStart = brakkafell::tools::loadAverage();
  std::vector<long> prompt;
  std::vector<long> held;
  int failed = 0;
  for (long round = 1; round <= rounds; ++round) {
    const std::optional<long> a = atThePrompt();
    const std::optional<long> b = withTheResultHeld();
    failed += (a ? 0 : 1) + (b ? 0 : 1);
    if (a) {
      prompt.push_back(*a);
    }
    if (b) {
      held.push_back(*b);
    }
    std::cout << "round " << round << ": at the prompt " << (a ? std::to_string(*a) : "-")
              << " ms, result held " << (b ? std::to_string(*b) : "-") << " ms" << std::endl;
  }
  std::cout << "\n"
            << std::thread::hardware_concurrency() << " hardware threads, load average "
            << loadAtStart << " at start, " << brakkafell::tools::loadAverage() << " at end.\n"
            << "close to exit, median (lowest-highest):\n"
            << "  at the prompt    " << brakkafell::tools::medianSummary(prompt) << "\n"
            << "  result held      " << brakkafell::tools::medianSummary(held) << "\n"
            << failed << " runs went wrong." << std::endl;
  return failed == 0 ? 0 : 1;
}
