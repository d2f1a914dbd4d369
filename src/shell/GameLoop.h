#pragma once

namespace brakkafell {

// The GLUT callbacks and the prompt: each hands its event to the run's one
// GameShell (GameShell.h), which owns everything but the game's globals
// (GameGlobals.h).

// Asks on the console for the number of players and creates the World; at the
// end of standard input the program ends with END_OF_INPUT_STATUS. While the
// console waits, the window is served: it is drawn, and closing it ends the
// game. With the display on, the first answer, console's or window's, counts.
// During a replay the recorded answer is given to the prompt, which is
// written as often as in the recorded run, and the World is placed from the
// recorded seed.
void read();

// The GLUT display callback: camera, clear, the match, swap.
void display();

// The GLUT keyboard callback: one action per key (case matters), then a
// redisplay. Keys without an action print the controls screen. Does nothing
// at all before the match exists.
void keyboard(unsigned char key, int x, int y);

// The GLUT motion callback (pointer moved with a button held): orbits the
// camera, then a redisplay.
void motion(int x, int y);

// The GLUT timer callback, every 1 ms: one World::step while the game runs or
// once on a single-step request, then the next tick is armed.
void timeStep(int value);

// The GLUT reshape callback: only the viewport follows the window; the
// projection keeps its aspect ratio of 1.
void reshape(int width, int height);

// GLUT's close callback, registered with the display on or a match being
// recorded: the record file gets its end line; a held match ends with its
// status; otherwise GLUT ends the game as it always does (status 0).
void windowClosed();

}  // namespace brakkafell
