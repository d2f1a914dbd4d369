#pragma once

#include "shell/OrbitCamera.h"

namespace brakkafell {

// Sets the model-view matrix to look from the eye at the look-at point.
void placeCamera();

// The GLUT display callback: camera, clear, the match, swap.
void display();

// The GLUT keyboard callback: one action per key (case matters), then a
// redisplay. Keys without an action print the controls screen. Does nothing
// at all before the match exists.
void keyboard(unsigned char key, int x, int y);

// The GLUT motion callback (pointer moved with a button held): orbits the
// camera, then a redisplay.
void motion(int x, int y);

}  // namespace brakkafell
