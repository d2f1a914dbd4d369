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

// The GLUT keyboard callback: one action per key (case matters), then a
// redisplay. Keys without an action print the controls screen. Does nothing
// at all before the match exists.
void keyboard(unsigned char key, int x, int y);

// The GLUT motion callback (pointer moved with a button held): orbits the
// camera, then a redisplay.
void motion(int x, int y);

}  // namespace brakkafell
