/*
 * Starts the shared state unpaused but without a World, so ticks skip stepping until one exists.
 */
#include "shell/GameGlobals.h"

namespace brakkafell {

std::unique_ptr<World> GameWorld;
bool again = true;
bool step = false;
int windowWidth = 400;
int windowHeight = 400;

}  // namespace brakkafell
