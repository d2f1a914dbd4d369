#pragma once

#include "shell/GameLoop.h"

namespace brakkafell {

// Opens the game window and sets up GL and the callbacks, everything the game
// does between printing its controls and asking for the players. The
// frame-rate probe passes its own display callback, which counts frames
// around display().
void openGameWindow(int* argc, char** argv, void (*displayCallback)() = display);

// Asks the driver to make each buffer swap wait for the display's refresh
// (swap interval 1), where it offers the means; true when it does.
bool askSwapToWaitForRefresh();

}  // namespace brakkafell
