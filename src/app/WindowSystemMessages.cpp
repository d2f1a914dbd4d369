#include "app/WindowSystemMessages.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include <X11/Xlib.h>

namespace brakkafell {

void windowSystemError(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  std::cout << "Window system error: " << message << std::endl;
  // freeglut goes on with a broken state if its error handler returns.
  std::exit(1);
}

void windowSystemWarning(const char* /*format*/, va_list /*args*/) {}

namespace {

// Ends at once, without exit handlers: some of them would talk to the
// display again, and a lost connection would only fail once more.
[[noreturn]] void endWithWindowSystemError(const char* reason) {
  std::cout << "Window system error: " << reason << std::endl;
  std::_Exit(1);
}

int connectionLost(Display* /*display*/) {
  endWithWindowSystemError("the connection to the display was lost");
}

int protocolError(Display* display, XErrorEvent* event) {
  char reason[256];
  XGetErrorText(display, event->error_code, reason, sizeof reason);
  endWithWindowSystemError(reason);
}

}  // namespace

void installXlibHandlers() {
  XSetIOErrorHandler(connectionLost);
  XSetErrorHandler(protocolError);
}

}  // namespace brakkafell
