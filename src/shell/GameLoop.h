#pragma once

#include <chrono>
#include <iosfwd>
#include <memory>
#include <optional>

#include "hud/Hud.h"
#include "world/World.h"

namespace brakkafell {

// The one match. Set once by read() before the main loop starts and never
// replaced; the process ends inside World::step at game over, and static
// destruction then releases it (nothing runs after that which could use it).
extern std::unique_ptr<World> GameWorld;
// The game runs: every tick performs one World::step.
extern bool again;
// One step is requested: the next tick performs it even while paused.
extern bool step;
// How many steps the World has taken: an operation on the match happens "at"
// this count, between that step and the next.
extern long long stepsTaken;
// The in-window display (--hud), when it is on. The window then answers the
// prompt too (the keys 2..8 typed into it), and the end of standard input no
// longer ends the game while the window is open; at game over the finished
// match stays in the window until a key or the window's closing ends the game,
// with game over's status.
extern std::unique_ptr<Hud> hud;
// The number of players typed into the window, once it has answered.
extern std::optional<int> windowAnswer;
// Game over's exit status while the window holds the finished match.
extern std::optional<int> heldExitStatus;
// The window's size at start, in pixels.
extern int windowWidth;
extern int windowHeight;

// The sky, the colour the window is cleared to.
constexpr double SKY_RED = 0.65;
constexpr double SKY_GREEN = 0.75;
constexpr double SKY_BLUE = 1.0;

constexpr int MIN_PLAYERS = 2;
// Exit status when standard input ends at the prompt (1 means a finished match).
constexpr int END_OF_INPUT_STATUS = 2;

// Writes the prompt and reads whole numbers until one is 2..8. A word that is
// not a whole number is dropped with the rest of its line (up to a newline or
// a carriage return); either way the prompt is written again. A word of any
// length is read in the same small memory. Empty when the input ends first,
// or reaches a NUL byte, which no text holds: no further prompt is written
// then. Counts the prompts written into *prompts when given.
std::optional<int> askNumberOfPlayers(std::istream& in, std::ostream& out, int* prompts = nullptr);

// Asks on the console for the number of players and creates the World; at the
// end of standard input the program ends with END_OF_INPUT_STATUS. While the
// console waits, the window is served: it is drawn, and closing it ends the
// game. With the display on, the first answer, console's or window's, counts.
void read();

// Turns the in-window display on; before read(). The window then draws only
// when what it shows changes (a key, a drag, the camera, the shell in flight,
// the turn), at most once every STEADY_REFRESH, or FASTEST_REFRESH when its
// buffer swaps wait for the display's refresh themselves.
void showHud(bool swapWaitsForRefresh = false);
constexpr std::chrono::microseconds STEADY_REFRESH{16667};
constexpr std::chrono::microseconds FASTEST_REFRESH{4167};

// The pace of the match (--pace), in steps a second of real time; at start
// (and at 0) one step every tick, as fast as the timer delivers them. Before
// the main loop starts.
void setPace(int stepsPerSecond);
int stepsPerSecond();

// Something the window shows changed: a redisplay, at once or, when the
// window draws only on change, as soon as its refresh allows.
void requestFrame();
// The display callback drew a frame.
void frameDrawn();

// GLUT's close callback, registered with the display on or a match being
// recorded: the record file gets its end line; a held match ends with its
// status; otherwise GLUT ends the game as it always does (status 0).
void windowClosed();

// The GLUT timer callback, every 1 ms: one World::step while the game runs or
// once on a single-step request, then the next tick is armed.
void timeStep(int value);

// The GLUT reshape callback: only the viewport follows the window; the
// projection keeps its aspect ratio of 1.
void reshape(int width, int height);

}  // namespace brakkafell
