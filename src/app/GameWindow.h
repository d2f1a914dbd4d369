#pragma once

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "app/Controls.h"
#include "app/GameLoop.h"
#include "app/WindowSystemMessages.h"

namespace brakkafell {

// Opens the game window and sets up GL and the callbacks, everything the game
// does between printing its controls and asking for the players. Inline here
// rather than in the library: it needs the real GLUT, which the headless tests
// replace. The frame-rate tool passes its own display callback, which counts
// frames around display().
inline void openGameWindow(int* argc, char** argv, void (*displayCallback)() = display) {
  installXlibHandlers();
  glutInitErrorFunc(windowSystemError);
  glutInitWarningFunc(windowSystemWarning);
  glutInitWindowSize(windowWidth, windowHeight);
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("Brakkafell");

  glutDisplayFunc(displayCallback);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(keyboard);
  glutTimerFunc(1, timeStep, 1);
  glutMotionFunc(motion);

  // The projection is set once: the picture stretches with the window.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);

  glClearColor(static_cast<float>(SKY_RED), static_cast<float>(SKY_GREEN),
               static_cast<float>(SKY_BLUE), 0.0f);
  glEnable(GL_DEPTH_TEST);
  glShadeModel(GL_SMOOTH);
}

}  // namespace brakkafell
