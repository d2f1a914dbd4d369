// GLUT without a window: the few calls the game's shell makes, as a match
// played or checked without a window needs them. Nothing is shown, so
// redisplays, swaps, spheres and window events are nothing; the ticks are
// driven by the program's own loop, so no timer is kept.
#include "NoWindow.h"

#include <GL/freeglut.h>

namespace {

void (*closeCallback)() = nullptr;

}  // namespace

namespace brakkafell {

void (*windowCloseCallback())() {
  return closeCallback;
}

}  // namespace brakkafell

extern "C" {

void glutSolidSphere(double, GLint, GLint) {}
void glutPostRedisplay(void) {}
void glutSwapBuffers(void) {}
void glutMainLoopEvent(void) {}
void glutTimerFunc(unsigned int, void (*)(int), int) {}
void glutCloseFunc(void (*callback)(void)) {
  closeCallback = callback;
}

}  // extern "C"
