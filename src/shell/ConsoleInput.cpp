/*
 * Feeds a stream from a file descriptor while keeping the GLUT window served: underflow()
 * alternates between polling the console and running one round of window events, until bytes
 * arrive or windowAnswered reports that the window has settled the matter, which the reader sees
 * as end of input.
 */
#include "shell/ConsoleInput.h"

#include <GL/freeglut.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace brakkafell {

ConsoleInput::ConsoleInput(int _fd, std::function<bool()> _windowAnswered)
    : fd(_fd), windowAnswered(std::move(_windowAnswered)) {}

ConsoleInput::int_type ConsoleInput::underflow() {
  // Whatever is there already is taken before the window is served at all.
  int timeout = 0;
  for (;;) {
    if (windowAnswered && windowAnswered()) {
      return traits_type::eof();
    }
    if (!consoleEnded) {
      pollfd console{fd, POLLIN, 0};
      const int ready = ::poll(&console, 1, timeout);
      if (ready < 0 && errno != EINTR) {
        consoleEnded = true;
      } else if (ready > 0) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
          setg(buffer, buffer, buffer + n);
          // to_int_type keeps a 0xFF byte from being taken for eof.
          return traits_type::to_int_type(buffer[0]);
        }
        if (n == 0 || errno != EINTR) {
          consoleEnded = true;
        }
      }
      // With a windowAnswered callback, a closed console does not end the wait: the loop goes on
      // serving the window, sleeping instead of polling.
      if (consoleEnded && !windowAnswered) {
        return traits_type::eof();
      }
    } else {
      ::usleep(WAIT_MS * 1000);
    }
    glutMainLoopEvent();
    timeout = WAIT_MS;
  }
}

}  // namespace brakkafell
