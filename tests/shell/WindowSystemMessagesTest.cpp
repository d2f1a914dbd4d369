/*
 * Feeds printf-style messages through variadic helpers to the two window system handlers, checking
 * that an error prints one line and exits with status 1 while a warning prints nothing.
 */
#include "shell/WindowSystemMessages.h"

#include <gtest/gtest.h>

#include <cstdarg>

#include "ChildProcess.h"
#include "ConsoleCapture.h"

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
  // The error handler ends its process, so it runs in a child; called here it would end the whole
  // test run.
  const test::ChildResult child =
      test::runInChild([] { raiseError("failed to open display '%s'", ":99"); });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, 1);
  // The handler adds the prefix and the newline; the format supplies neither.
  EXPECT_EQ(child.out, "Window system error: failed to open display ':99'\n");
  EXPECT_EQ(child.err, "");
}

TEST(WindowSystemMessages, AWarningWritesNothing) {
  test::ConsoleCapture console;
  raiseWarning("%s", "the display has no such visual");
  EXPECT_EQ(console.text(), "");
}

}  // namespace
}  // namespace brakkafell
