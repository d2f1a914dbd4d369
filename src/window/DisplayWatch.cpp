#include "window/DisplayWatch.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sstream>
#include <string>

#include "window/WindowSystemMessages.h"

namespace brakkafell {

namespace {

// What the handler needs, set while a watch lives (there is one at a time).
int watchedSocket = -1;
struct sigaction previousSegv {};
struct sigaction previousBus {};

// The server closes every connection as it goes; the one that failed the
// driver may have seen it a moment before this one does, hence the wait.
// A display still there sends nothing on this idle connection: the wait
// then runs out and the fault is not the display's.
bool displayGone() {
  constexpr int WAIT_MS = 2000;
  pollfd watched{watchedSocket, POLLIN, 0};
  if (::poll(&watched, 1, WAIT_MS) != 1) {
    return false;
  }
  if ((watched.revents & (POLLHUP | POLLERR)) != 0) {
    return true;
  }
  char byte;
  const ssize_t n = ::recv(watchedSocket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

void faultWhileOpening(int signal, siginfo_t* info, void* /*context*/) {
  if (watchedSocket >= 0 && displayGone()) {
    endWithLostConnectionFromSignal();
  }
  // Not the display's: the handler before takes it. A fault of an
  // instruction comes again as that instruction runs again once this
  // returns; a signal sent by someone is sent again.
  ::sigaction(signal, signal == SIGSEGV ? &previousSegv : &previousBus, nullptr);
  if (info->si_code <= 0) {
    ::raise(signal);
  }
}

// Opens the display with standard error caught: the X library writes there
// why the server refused the connection (no authorisation, say). When it
// is refused the game ends with that reason in its one line; GLUT then never
// tries, and never writes it a second time.
_XDisplay* openDisplayOrEnd(const char* name) {
  int caught[2] = {-1, -1};
  const int error = ::dup(STDERR_FILENO);
  const bool catching = error >= 0 && ::pipe2(caught, O_CLOEXEC | O_NONBLOCK) == 0 &&
                        ::dup2(caught[1], STDERR_FILENO) >= 0;
  _XDisplay* display = XOpenDisplay(name);
  std::string said;
  if (catching) {
    ::dup2(error, STDERR_FILENO);
    ::close(caught[1]);
    char chunk[256];
    ssize_t n = 0;
    while ((n = ::read(caught[0], chunk, sizeof chunk)) > 0) {
      said.append(chunk, static_cast<std::size_t>(n));
    }
  }
  for (const int fd : {error, caught[0], catching ? -1 : caught[1]}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  if (display == nullptr && catching && said.empty()) {
    // Refused for no reason given: perhaps for the descriptors the catching
    // took. Once more without.
    display = XOpenDisplay(name);
  }
  if (display == nullptr && catching) {
    // The server's reason, its lines as one.
    std::string reason;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) {
        reason += (reason.empty() ? "" : " ") + line;
      }
    }
    endWithWindowSystemError("failed to open display '" + std::string(XDisplayName(name)) + "'" +
                             (reason.empty() ? "" : ": " + reason));
  }
  return display;
}

// glutInit's own reading of the arguments: the value after -display.
const char* displayName(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-display") == 0) {
      return argv[i + 1];
    }
  }
  return nullptr;
}

}  // namespace

DisplayWatch::DisplayWatch(int argc, char** argv)
    : connection(openDisplayOrEnd(displayName(argc, argv))) {
  if (connection == nullptr) {
    return;
  }
  watchedSocket = ConnectionNumber(connection);
  struct sigaction action {};
  action.sa_sigaction = faultWhileOpening;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  ::sigaction(SIGSEGV, &action, &previousSegv);
  ::sigaction(SIGBUS, &action, &previousBus);
}

DisplayWatch::~DisplayWatch() {
  if (connection == nullptr) {
    return;
  }
  ::sigaction(SIGSEGV, &previousSegv, nullptr);
  ::sigaction(SIGBUS, &previousBus, nullptr);
  watchedSocket = -1;
  // On a display lost by now Xlib reports it here, through the game's
  // handler: the one line and status 1, as anywhere else.
  XCloseDisplay(connection);
}

}  // namespace brakkafell
