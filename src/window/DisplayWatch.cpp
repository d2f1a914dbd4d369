#include "window/DisplayWatch.h"

#include <X11/Xlib.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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
    : connection(XOpenDisplay(displayName(argc, argv))) {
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
