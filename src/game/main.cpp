#include <GL/freeglut.h>

#include "game/GameWindow.h"
#include "shell/GameLoop.h"
#include "shell/Help.h"
#include "sound/SoundCue.h"

// Controls first, then the window, then the players: the World needs the
// window's GL context. The sound device opens meanwhile. glutMainLoop never
// returns; the game ends inside it.
int main(int argc, char** argv) {
  brakkafell::help();
  brakkafell::startSound();
  brakkafell::openGameWindow(&argc, argv);
  brakkafell::read();
  glutMainLoop();
  return 0;
}
