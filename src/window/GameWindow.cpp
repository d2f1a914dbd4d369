#include "window/GameWindow.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include "shell/GameGlobals.h"
#include "shell/GameLoop.h"
#include "window/DestroyedWindow.h"
#include "window/DisplayWatch.h"
#include "window/ShaderCache.h"
#include "window/WindowGeometry.h"
#include "window/WindowIdentity.h"
#include "window/WindowSystemMessages.h"

namespace brakkafell {

void openGameWindow(int* argc, char** argv, void (*displayCallback)()) {
  installXlibHandlers();
  quietShaderCache();
  // Until the window and its GL context are made: the driver's own talk
  // with the display is where a display lost now would end in a fault.
  const DisplayWatch watch(*argc, argv);
  glutInitErrorFunc(windowSystemError);
  glutInitWarningFunc(windowSystemWarning);
  glutInitWindowSize(windowWidth, windowHeight);
  completeGeometryArguments(*argc, argv, windowWidth, windowHeight);
  glutInit(argc, argv);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("Brakkafell");
  setWindowIdentity();
  watchForDestroyedWindow();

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
