#include "window/DestroyedWindow.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>

#include "shell/GameLoop.h"

namespace brakkafell {

namespace {

Display* watcher = nullptr;
Window watched = 0;
bool destroyed = false;

// The window is unmapped as it is destroyed, and GLUT passes that on as the
// window becoming hidden (as it does for a window made an icon).
void windowStatus(int /*state*/) {
  if (windowDestroyed()) {
    endAsClosedWindow();
  }
}

}  // namespace

void watchForDestroyedWindow() {
  Display* display = glXGetCurrentDisplay();
  watched = glXGetCurrentDrawable();
  if (display == nullptr || watched == 0) {
    return;
  }
  watcher = XOpenDisplay(DisplayString(display));
  if (watcher == nullptr) {
    return;
  }
  XSelectInput(watcher, watched, StructureNotifyMask);
  XSync(watcher, False);
  glutWindowStatusFunc(windowStatus);
}

bool windowDestroyed() {
  if (watcher == nullptr || destroyed) {
    return destroyed;
  }
  // The round trip brings in every event the server sent before it.
  XSync(watcher, False);
  XEvent event;
  while (XCheckTypedWindowEvent(watcher, watched, DestroyNotify, &event)) {
    destroyed = true;
  }
  return destroyed;
}

void endAsClosedWindow() {
  windowClosed();
  std::exit(0);
}

}  // namespace brakkafell
