#include "window/GameWindow.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "shell/GameGlobals.h"
#include "shell/GameLoop.h"
#include "shell/GameShell.h"
#include "window/DestroyedWindow.h"
#include "window/DisplayWatch.h"
#include "window/ShaderCache.h"
#include "window/WindowGeometry.h"
#include "window/WindowIdentity.h"
#include "window/WindowSystemMessages.h"

namespace brakkafell {

namespace {

// Under a limit on the address space (ulimit -v) the GL driver can run out
// while GLX loads it (its loader then writes that it could not open it) or
// while it makes the context (the C library's heap check then writes its own
// words), on standard error, before the game's line comes. While the driver
// is loaded and the context made under such a limit, standard error is kept
// on /dev/null; the descriptor it had is returned, or -1.
int quietStandardErrorWhenLimited() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return -1;
  }
  const int saved = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) {
    ::dup2(null, STDERR_FILENO);
  }
  if (null >= 0) {
    ::close(null);
  }
  return saved;
}

void restoreStandardError(int saved) {
  if (saved >= 0) {
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
  }
}

// With the display on, the window opens at three quarters of the screen's
// height, four to three, unless the command line gives its size (GLUT's
// -geometry).
void fitWindowToScreen(bool sizeGiven) {
  if (!GameShell::current().showsHud() || sizeGiven) {
    return;
  }
  const int screenWidth = glutGet(GLUT_SCREEN_WIDTH);
  const int screenHeight = glutGet(GLUT_SCREEN_HEIGHT);
  if (screenWidth <= 0 || screenHeight <= 0) {
    return;
  }
  const int height = std::max(windowHeight, screenHeight * 3 / 4);
  const int width = std::min(height * 4 / 3, screenWidth * 9 / 10);
  glutInitWindowSize(std::max(width, windowWidth), height);
}

// The display's keys that send no character: the arrows aim as 4, 6, 8 and
// 2 do, Page Up and Page Down set the power as + and -, F11 switches
// fullscreen on and off.
void specialKey(int key, int x, int y) {
  switch (key) {
    case GLUT_KEY_LEFT:
      keyboard('4', x, y);
      break;
    case GLUT_KEY_RIGHT:
      keyboard('6', x, y);
      break;
    case GLUT_KEY_UP:
      keyboard('8', x, y);
      break;
    case GLUT_KEY_DOWN:
      keyboard('2', x, y);
      break;
    case GLUT_KEY_PAGE_UP:
      keyboard('+', x, y);
      break;
    case GLUT_KEY_PAGE_DOWN:
      keyboard('-', x, y);
      break;
    case GLUT_KEY_F11:
      glutFullScreenToggle();
      break;
    default:
      break;
  }
}

}  // namespace

void openGameWindow(int* argc, char** argv, void (*displayCallback)()) {
  installXlibHandlers();
  quietShaderCache();
  // Until the window and its GL context are made: the driver's own talk
  // with the display is where a display lost now would end in a fault.
  const DisplayWatch watch(*argc, argv);
  glutInitErrorFunc(windowSystemError);
  glutInitWarningFunc(windowSystemWarning);
  glutInitWindowSize(windowWidth, windowHeight);
  // A size on the command line (-geometry WxH...) is the player's choice.
  bool sizeGiven = false;
  for (int i = 1; i + 1 < *argc; ++i) {
    sizeGiven = sizeGiven || (std::strcmp(argv[i], "-geometry") == 0 &&
                              std::strpbrk(argv[i + 1], "xX") != nullptr);
  }
  completeGeometryArguments(*argc, argv, windowWidth, windowHeight);
  const int standardError = quietStandardErrorWhenLimited();
  glutInit(argc, argv);
  fitWindowToScreen(sizeGiven);
  glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
  glutCreateWindow("Brakkafell");
  restoreStandardError(standardError);
  setWindowIdentity();
  watchForDestroyedWindow();

  glutDisplayFunc(displayCallback);
  glutReshapeFunc(reshape);
  glutKeyboardFunc(keyboard);
  glutTimerFunc(1, timeStep, 1);
  glutMotionFunc(motion);
  if (GameShell::current().showsHud()) {
    glutSpecialFunc(specialKey);
  }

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
