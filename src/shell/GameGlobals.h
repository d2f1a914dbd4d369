#pragma once

#include <memory>

#include "world/World.h"

namespace brakkafell {

// The game's own globals; everything else of the shell belongs to the one
// GameShell.

// The one match. Set once by read() before the main loop starts and never
// replaced; the process ends inside World::step at game over, and static
// destruction then releases it (nothing runs after that which could use it).
extern std::unique_ptr<World> GameWorld;
// The game runs: every tick performs one World::step.
extern bool again;
// One step is requested: the next tick performs it even while paused.
extern bool step;
// The window's size at start, in pixels.
extern int windowWidth;
extern int windowHeight;

// The sky, the colour the window is cleared to.
constexpr double SKY_RED = 0.65;
constexpr double SKY_GREEN = 0.75;
constexpr double SKY_BLUE = 1.0;

}  // namespace brakkafell
