// GLUT without a window: the few calls the game's shell makes, as a match
// played or checked without a window needs them. Nothing is shown, so
// redisplays, swaps, spheres and window events are nothing; the ticks are
// driven by the program's own loop, so no timer is kept.
#include <GL/freeglut.h>

extern "C" {

// The fonts the in-window display names (it is never on here).
void* glutBitmapHelvetica12 = nullptr;
void* glutBitmapHelvetica18 = nullptr;

void glutSolidSphere(double, GLint, GLint) {}
void glutPostRedisplay(void) {}
void glutSwapBuffers(void) {}
void glutMainLoopEvent(void) {}
void glutTimerFunc(unsigned int, void (*)(int), int) {}
void glutBitmapString(void*, const unsigned char*) {}
int glutBitmapLength(void*, const unsigned char*) {
  return 0;
}

}  // extern "C"
