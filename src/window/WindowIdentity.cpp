/*
 * Labels the window whose GL context is current: it takes display and drawable from GLX, then
 * stores class, title and icon as window properties.
 */
#include "window/WindowIdentity.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace brakkafell {

namespace {

constexpr char TITLE[] = "Brakkafell";

}  // namespace

void setWindowIdentity() {
  Display* display = glXGetCurrentDisplay();
  const Window window = glXGetCurrentDrawable();
  // Without a current context GLX returns null and 0, so nothing is set.
  if (display == nullptr || window == 0) {
    return;
  }

  // XClassHint takes non-const char pointers, hence writable arrays.
  char name[] = "brakkafell";
  char className[] = "Brakkafell";
  XClassHint hint{name, className};
  XSetClassHint(display, window, &hint);

  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  // Format 8 counts bytes; the terminating zero is left out.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(TITLE),
                  static_cast<int>(std::strlen(TITLE)));

  // Width, height, then each pixel as ARGB. Xlib takes 32-bit items as longs.
  std::vector<long> icon;
  icon.reserve(2 + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE);
  icon.push_back(WINDOW_ICON_SIZE);
  icon.push_back(WINDOW_ICON_SIZE);
  for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; ++i) {
    const unsigned char* p = WINDOW_ICON_RGBA + 4 * i;
    // Widened before shifting, since alpha 128 or more would overflow an int. RGBA 11 22 33 FF
    // becomes 0xFF112233.
    const unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) |
                               (static_cast<unsigned long>(p[0]) << 16) |
                               (static_cast<unsigned long>(p[1]) << 8) | p[2];
    icon.push_back(static_cast<long>(argb));
  }
  // The length counts items, not bytes: 2 + 48 * 48 = 2306.
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
  // Xlib buffers requests; this sends the last one now.
  XFlush(display);
}

}  // namespace brakkafell
