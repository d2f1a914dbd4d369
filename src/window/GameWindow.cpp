#include "window/GameWindow.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>

#include <cstring>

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

namespace {

bool offers(const char* extensions, const char* name) {
  const std::size_t length = std::strlen(name);
  for (const char* at = extensions; (at = std::strstr(at, name)) != nullptr; at += length) {
    const bool starts = at == extensions || at[-1] == ' ';
    if (starts && (at[length] == ' ' || at[length] == '\0')) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool askSwapToWaitForRefresh() {
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (display == nullptr) {
    return false;
  }
  const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
  if (extensions == nullptr) {
    return false;
  }
  if (offers(extensions, "GLX_EXT_swap_control")) {
    using SwapInterval = void (*)(Display*, GLXDrawable, int);
    const auto set = reinterpret_cast<SwapInterval>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
    if (set != nullptr) {
      set(display, drawable, 1);
      return true;
    }
  }
  if (offers(extensions, "GLX_MESA_swap_control")) {
    using SwapInterval = int (*)(unsigned);
    const auto set = reinterpret_cast<SwapInterval>(
        glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
    return set != nullptr && set(1) == 0;
  }
  return false;
}

}  // namespace brakkafell
