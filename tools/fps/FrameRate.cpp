// Measures how many frames per second the game draws in its 400 x 400 window:
// the game's own window set-up and callbacks with a two-player match, the
// display callback counted. Nothing is printed while counting, so the
// console costs the loop nothing. Run by tools/fps.sh.
#include <GL/freeglut.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "game/GameWindow.h"
#include "shell/Controls.h"
#include "shell/GameLoop.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames before counting starts are warm-up (first texture use, shaders).
constexpr unsigned WARM_UP_MS = 1000;

int measureMs = 5000;
bool counting = false;
long frames = 0;
Clock::time_point start;

void countingDisplay() {
  brakkafell::display();
  if (counting) {
    ++frames;
  }
}

void startCounting(int) {
  counting = true;
  frames = 0;
  start = Clock::now();
}

void report(int) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::cout << frames << " frames in " << seconds << " s: " << frames / seconds
            << " frames per second" << std::endl;
  std::exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    // Whole seconds from 1 to an hour; anything else is a usage error.
    char* end = nullptr;
    const long seconds = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != '\0' || seconds < 1 || seconds > 3600) {
      std::cout << "usage: fps.sh [seconds, 1 to 3600]" << std::endl;
      return 2;
    }
    measureMs = static_cast<int>(seconds * 1000);
    --argc;
    ++argv;
  }
  brakkafell::openGameWindow(&argc, argv, countingDisplay);
  brakkafell::GameWorld = std::make_unique<brakkafell::World>(2);
  glutTimerFunc(WARM_UP_MS, startCounting, 0);
  glutTimerFunc(WARM_UP_MS + static_cast<unsigned>(measureMs), report, 0);
  glutMainLoop();
  return 0;
}
