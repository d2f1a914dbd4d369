#include "shell/GameLoop.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <string>

#include "shell/ConsoleInput.h"
#include "shell/ComputerTurns.h"

namespace brakkafell {

std::unique_ptr<World> GameWorld;
bool again = true;
bool step = false;
long long stepsTaken = 0;
std::unique_ptr<Hud> hud;
std::optional<int> windowAnswer;
std::optional<int> heldExitStatus;
int windowWidth = 400;
int windowHeight = 400;

namespace {

// A whole number in decimal with an optional sign and nothing else. One too
// large for a long long still counts as whole (it is simply out of range).
bool parseWholeNumber(const std::string& word, long long& number) {
  const char* first = word.data();
  const char* const last = word.data() + word.size();
  if (first != last && *first == '+') {
    ++first;
    if (first != last && *first == '-') {
      return false;
    }
  }
  const auto [end, error] = std::from_chars(first, last, number);
  if (end != last || first == last) {
    return false;
  }
  if (error == std::errc::result_out_of_range) {
    number = std::numeric_limits<long long>::max();
    return true;
  }
  return error == std::errc();
}

}  // namespace

std::optional<int> askNumberOfPlayers(std::istream& in, std::ostream& out) {
  for (;;) {
    // No newline and no flush: reading std::cin flushes std::cout, its tie.
    out << "Please enter the number of players (max " << World::MAX_PLAYERS << "): ";
    std::string word;
    if (!(in >> word)) {
      return std::nullopt;
    }
    long long number = 0;
    const bool whole = parseWholeNumber(word, number);
    if (whole && number >= MIN_PLAYERS && number <= World::MAX_PLAYERS) {
      return static_cast<int>(number);
    }
    if (!whole) {
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    if (in.eof()) {
      return std::nullopt;
    }
  }
}

void read() {
  ConsoleInput console(STDIN_FILENO, hud ? +[] { return windowAnswer.has_value(); } : nullptr);
  std::istream in(&console);
  // Reading flushes the pending prompt, as std::cin would.
  in.tie(&std::cout);
  std::optional<int> players = askNumberOfPlayers(in, std::cout);
  if (windowAnswer) {
    // The window answered while the console's word was still unfinished.
    players = windowAnswer;
  }
  if (!players) {
    std::exit(END_OF_INPUT_STATUS);
  }
  // The window is open while the console waits, and keys typed into it are
  // queued. Dispatch them now, while there is no World, so that they are
  // ignored rather than acted on once the match has begun.
  glutMainLoopEvent();
  GameWorld = std::make_unique<World>(*players);
  glutPostRedisplay();
}

void showHud() {
  hud = std::make_unique<Hud>();
  // Game over's lines, cue and status stay as they are; only the end waits.
  World::setExitHandler([](int status) { heldExitStatus = status; });
}

void windowClosed() {
  if (heldExitStatus) {
    std::exit(*heldExitStatus);
  }
}

void timeStep(int /*value*/) {
  if (GameWorld && !heldExitStatus) {
    computerTurns.tick(*GameWorld, again, step, ComputerTurns::Clock::now());
  }
  if (GameWorld && !heldExitStatus && (again || step)) {
    if (hud) {
      hud->observe(*GameWorld);
    }
    GameWorld->step();
    ++stepsTaken;
    step = false;
    if (hud) {
      hud->observe(*GameWorld);
    }
  }
  // The one chain of ticks: pausing only makes them skip the step.
  glutTimerFunc(1, timeStep, 1);
}

void reshape(int width, int height) {
  glViewport(0, 0, width, height);
}

}  // namespace brakkafell
