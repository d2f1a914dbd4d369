#pragma once

struct _XDisplay;

namespace brakkafell {

// While the window is being opened, GL's driver asks the display things on
// the window's connection itself, and not every answer it waits for is
// checked: a display lost at that moment ends in a null read inside the
// driver, before Xlib ever reports the loss. For its lifetime a connection
// of its own to the same display tells such a fault from any other: when
// that connection has been closed by the server too, the fault ends the
// game as a lost connection does (the one line, status 1); any other fault
// goes on to the handler there was before, as if this were not there.
//
// The display is the one GLUT will open: the value after -display in the
// arguments, else DISPLAY. When it cannot be opened the game ends there, with
// the window system's one line and the reason the server gave, if any.
class DisplayWatch {
 public:
  DisplayWatch(int argc, char** argv);
  ~DisplayWatch();
  DisplayWatch(const DisplayWatch&) = delete;
  DisplayWatch& operator=(const DisplayWatch&) = delete;

 private:
  _XDisplay* connection;
};

}  // namespace brakkafell
