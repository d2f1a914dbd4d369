#pragma once

#include <optional>

#include "shell/OrbitCamera.h"
#include "world/MatchOperation.h"

namespace brakkafell {

// Sets the model-view matrix to look from the eye at the look-at point.
void placeCamera();

// The GLUT display callback: camera, clear, the match, swap.
void display();

// The operation a key of the window stands for, if any: 'p' is Pause while
// the game runs and Resume while it is paused.
std::optional<MatchOperation> operationForKey(unsigned char key);

// Performs one operation on the match, as its key does, console line
// included. Needs the match (GameWorld) to exist.
void performOperation(MatchOperation operation);

constexpr unsigned char ENTER = '\r';
constexpr unsigned char ESCAPE = 27;
// The keys that move the camera.
constexpr const char* CAMERA_KEYS = "aAsSdDzZ";

// The GLUT keyboard callback: one action per key (case matters), then a
// redisplay. Keys without an action print the controls screen. Does nothing
// at all before the match exists. With the display on, the keys that print
// the controls show them in the window too, and Esc and the game's keys
// close them there; at a held result Enter plays again (canPlayAgain).
void keyboard(unsigned char key, int x, int y);

// The GLUT motion callback (pointer moved with a button held): orbits the
// camera, then a redisplay.
void motion(int x, int y);

}  // namespace brakkafell
