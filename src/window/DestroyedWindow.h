#pragma once

namespace brakkafell {

// Another program can destroy the game's window outright (XDestroyWindow, a
// window killer) instead of asking it to close. GLUT takes no notice of
// that: the game would go on without a window, or fail on its next drawing.
// A destroyed window is taken as a closed one, at every stage: the close
// callback runs (the record file gets its end line, a held match ends with
// its status) and the game ends with status 0.
//
// Watched on a connection of the game's own, which hears of the window's
// destruction whatever GLUT does with the news. Called once, right after the
// window is made; nothing is watched when the connection cannot be opened.
void watchForDestroyedWindow();

// True once the window is known to be destroyed (asks the server).
bool windowDestroyed();

// Ends the game as a closed window ends it.
[[noreturn]] void endAsClosedWindow();

}  // namespace brakkafell
