#include "window/WindowSystemMessages.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "shell/ConsoleLine.h"

namespace brakkafell {

namespace {

const char* const PREFIX = "Window system error: ";
const char* const LOST_CONNECTION = "the connection to the display was lost";

// Ends at once, without exit handlers: some of them (the GL driver's) would
// talk to the display again, and a broken connection would only fail once
// more, with messages of its own.
[[noreturn]] void endWithWindowSystemError(const char* reason) {
  if (ConsoleLine::midLine()) {
    std::cout << '\n';
  }
  std::cout << PREFIX << reason << std::endl;
  std::_Exit(1);
}

int connectionLost(Display* /*display*/) {
  endWithWindowSystemError(LOST_CONNECTION);
}

void writeAll(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, left);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

int protocolError(Display* display, XErrorEvent* event) {
  char reason[256];
  XGetErrorText(display, event->error_code, reason, sizeof reason);
  endWithWindowSystemError(reason);
}

// A write to a connection whose far end has gone raises SIGPIPE. When that
// is the display's connection, the write must fail instead so that Xlib
// reports the loss through connectionLost; when it is standard output (the
// reader of the console went away), the game ends by SIGPIPE as any console
// program does. Which one it was is told by standard output itself: a pipe
// or socket with no reader left polls as an error or hang-up.
void brokenConnection(int /*signal*/) {
  pollfd out{STDOUT_FILENO, 0, 0};
  if (::poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0) {
    // Delivered again, with its default action, once this handler returns.
    std::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
  }
}

}  // namespace

void windowSystemError(const char* format, va_list args) {
  // freeglut goes on with a broken state if its error handler returns.
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  endWithWindowSystemError(message);
}

void windowSystemWarning(const char* /*format*/, va_list /*args*/) {}

void endWithLostConnectionFromSignal() {
  if (ConsoleLine::midLine()) {
    writeAll("\n");
  }
  writeAll(PREFIX);
  writeAll(LOST_CONNECTION);
  writeAll("\n");
  ::_exit(1);
}

void installXlibHandlers() {
  XSetIOErrorHandler(connectionLost);
  XSetErrorHandler(protocolError);
  struct sigaction action {};
  action.sa_handler = brokenConnection;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

}  // namespace brakkafell
