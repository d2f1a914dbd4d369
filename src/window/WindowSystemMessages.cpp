#include "window/WindowSystemMessages.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "shell/ConsoleLine.h"
#include "shell/GameShell.h"
#include "window/DestroyedWindow.h"
#include "window/MemoryShortage.h"

namespace brakkafell {

namespace {

const char* const PREFIX = "Window system error: ";
const char* const LOST_CONNECTION = "the connection to the display was lost";

// The reason on one line whatever it holds (a display name can hold a
// newline): bytes outside printable ASCII, and the backslash, as \xNN.
std::string oneLine(const std::string& reason) {
  std::string line;
  for (const char c : reason) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      line += escape;
    } else {
      line += c;
    }
  }
  return line;
}

// Whether the game has run out of file descriptors, or nearly: without a few
// to spare the window cannot be opened, whatever the window system then says.
bool descriptorsRanOut() {
  constexpr int SPARE = 4;
  int taken[SPARE];
  int count = 0;
  bool ranOut = false;
  for (; count < SPARE; ++count) {
    taken[count] = ::dup(STDIN_FILENO);
    if (taken[count] < 0) {
      ranOut = errno == EMFILE;
      break;
    }
  }
  for (int i = 0; i < count; ++i) {
    ::close(taken[i]);
  }
  return ranOut;
}

std::string descriptorLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return "";
  }
  return " (at most " + std::to_string(limit.rlim_cur) + " open: ulimit -n)";
}

int connectionLost(Display* /*display*/) {
  // A recorded match gets its end line first.
  GameShell::current().displayLost();
  endWithWindowSystemError(LOST_CONNECTION);
}

int protocolError(Display* display, XErrorEvent* event) {
  // A request on a window another program destroyed. The game ends as a
  // closed window ends it once GLUT has passed on its unmapping, outside
  // this handler: ending here, with Xlib's lock held, the driver's own exit
  // handlers could wait for that lock for ever.
  if (windowDestroyed()) {
    return 0;
  }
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

// Ends at once, without exit handlers: some of them (the GL driver's) would
// talk to the display again, and a broken connection would only fail once
// more, with messages of its own.
void endWithWindowSystemError(const std::string& reason) {
  if (ConsoleLine::midLine()) {
    std::cout << '\n';
  }
  const std::string why = descriptorsRanOut() ? "the game ran out of file descriptors" +
                                                    descriptorLimit() + ": " + reason
                                              : reason;
  std::cout << PREFIX << oneLine(why) << std::endl;
  std::_Exit(1);
}

void windowSystemError(const char* format, va_list args) {
  // With the address space all but used up, the driver could not be loaded
  // or could not make its context for want of memory, whatever freeglut
  // then makes of it.
  if (addressSpaceRanOut()) {
    endOutOfMemory();
  }
  // freeglut goes on with a broken state if its error handler returns.
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  endWithWindowSystemError(message);
}

void windowSystemWarning(const char* /*format*/, va_list /*args*/) {}

void endWithLostConnectionFromSignal() {
  if (ConsoleLine::midLine()) {
    ConsoleLine::writeNow("\n");
  }
  ConsoleLine::writeNow(PREFIX);
  ConsoleLine::writeNow(LOST_CONNECTION);
  ConsoleLine::writeNow("\n");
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
