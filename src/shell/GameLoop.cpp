#include "shell/GameLoop.h"

#include <GL/freeglut.h>

#include "shell/GameShell.h"

namespace brakkafell {

void read() {
  GameShell::current().read();
}

void display() {
  GameShell::current().display();
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
  GameShell::current().keyboard(key);
}

void motion(int x, int y) {
  GameShell::current().motion(x, y);
}

void timeStep(int /*value*/) {
  GameShell& shell = GameShell::current();
  if (shell.paced()) {
    glutTimerFunc(static_cast<unsigned>(shell.pacedTick()), timeStep, 1);
    return;
  }
  shell.tick();
  // The one chain of ticks: pausing only makes them skip the step.
  glutTimerFunc(1, timeStep, 1);
}

void reshape(int width, int height) {
  glViewport(0, 0, width, height);
}

void windowClosed() {
  GameShell::current().windowClosed();
}

}  // namespace brakkafell
