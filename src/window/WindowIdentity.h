#pragma once

namespace brakkafell {

// The icon the window shows in task bars and switchers: the menu's icon at
// 48 x 48, as raw RGBA bytes row by row from the top, embedded at build time.
constexpr int WINDOW_ICON_SIZE = 48;
extern const unsigned char WINDOW_ICON_RGBA[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE * 4];

// Tells the window manager which program the window is and how to show it:
// WM_CLASS "brakkafell", "Brakkafell" (the menu entry's StartupWMClass), the
// title as _NET_WM_NAME and the icon as _NET_WM_ICON. GLUT sets none of them.
// Called right after the window is created, while its GL context is current.
void setWindowIdentity();

}  // namespace brakkafell
