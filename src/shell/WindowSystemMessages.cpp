#include "shell/WindowSystemMessages.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace brakkafell {

namespace {

// Ends at once, without exit handlers: some of them (the GL driver's) would
// talk to the display again, and a broken connection would only fail once
// more, with messages of its own.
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

void windowSystemError(const char* format, va_list args) {
  // freeglut goes on with a broken state if its error handler returns.
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  endWithWindowSystemError(message);
}

void windowSystemWarning(const char* /*format*/, va_list /*args*/) {}

void installXlibHandlers() {
  XSetIOErrorHandler(connectionLost);
  XSetErrorHandler(protocolError);
}

}  // namespace brakkafell
