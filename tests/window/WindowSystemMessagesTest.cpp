#include "window/WindowSystemMessages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <iostream>
#include <string>

#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "shell/ConsoleLine.h"

namespace brakkafell {
namespace {

// freeglut hands its handlers a format and a va_list.
void raiseError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  windowSystemError(format, args);
}

void raiseWarning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  windowSystemWarning(format, args);
  va_end(args);
}

TEST(WindowSystemMessages, AnErrorIsOneLineOnStandardOutputThenStatusOne) {
  const test::ChildResult child =
      test::runInChild([] { raiseError("failed to open display '%s'", ":99"); });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 1);
  EXPECT_EQ(child.out, "Window system error: failed to open display ':99'\n");
  EXPECT_EQ(child.err, "");
}

// The line starts a line of its own whatever the console last wrote through
// std::cout: after the prompt, which waits mid-line, a newline comes first.
// Both ways to it: freeglut's error handler and the one for a signal.
struct LineStartCase {
  std::string before;
  bool fromSignal;
  std::string out;
};

const std::string LOST = "Window system error: the connection to the display was lost\n";
const std::string PROMPT = "Please enter the number of players (max 8): ";

void PrintTo(const LineStartCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.before) << (c.fromSignal ? " from a signal" : "");
}

class WindowSystemLine : public testing::TestWithParam<LineStartCase> {};

TEST_P(WindowSystemLine, StartsALine) {
  const LineStartCase& c = GetParam();
  const test::ChildResult child = test::runInChild([&c] {
    const ConsoleLine console;
    std::cout << c.before << std::flush;
    if (c.fromSignal) {
      endWithLostConnectionFromSignal();
    }
    raiseError("%s", "the connection to the display was lost");
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 1);
  EXPECT_EQ(child.out, c.out);
  EXPECT_EQ(child.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, WindowSystemLine,
    testing::Values(LineStartCase{"", false, LOST}, LineStartCase{"", true, LOST},
                    LineStartCase{"Red's turn.\n", false, "Red's turn.\n" + LOST},
                    LineStartCase{"Red's turn.\n", true, "Red's turn.\n" + LOST},
                    LineStartCase{PROMPT, false, PROMPT + "\n" + LOST},
                    LineStartCase{PROMPT, true, PROMPT + "\n" + LOST}));

TEST(WindowSystemMessages, AWarningWritesNothing) {
  test::ConsoleCapture console;
  raiseWarning("%s", "the display has no such visual");
  EXPECT_EQ(console.text(), "");
}

// The display's connection is a socket; a write after the server died must
// fail (so that Xlib reports the loss) rather than end the game by SIGPIPE.
TEST(WindowSystemMessages, AWriteToADeadDisplayConnectionFailsWithoutEndingTheGame) {
  const test::ChildResult child = test::runInChild([] {
    installXlibHandlers();
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
      std::_Exit(3);
    }
    ::close(ends[1]);
    const char request[] = "x";
    const bool failed = ::write(ends[0], request, 1) < 0 && errno == EPIPE;
    std::cout << (failed ? "write failed" : "write passed") << std::endl;
    std::_Exit(0);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 0);
  EXPECT_EQ(child.out, "write failed\n");
  EXPECT_EQ(child.err, "");
}

// When the reader of the console goes away, the next console line ends the
// game by SIGPIPE, as it ends any console program.
TEST(WindowSystemMessages, AConsoleLineWithNoReaderEndsTheGameBySigpipe) {
  const test::ChildResult child = test::runInChild([] {
    installXlibHandlers();
    int console[2];
    if (::pipe(console) != 0) {
      std::_Exit(3);
    }
    ::dup2(console[1], STDOUT_FILENO);
    ::close(console[1]);
    ::close(console[0]);
    std::cout << "Red's turn." << std::endl;
    std::_Exit(4);
  });
  EXPECT_FALSE(child.exited);
  EXPECT_EQ(child.signal, SIGPIPE);
  EXPECT_EQ(child.err, "");
}

}  // namespace
}  // namespace brakkafell
