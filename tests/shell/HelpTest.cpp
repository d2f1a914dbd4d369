/*
 * Captures what help() writes to the console and compares it with the expected controls screen,
 * both as whole text and flush by flush.
 */
#include "shell/Help.h"

#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "ControlsScreen.h"

namespace brakkafell {
namespace {

TEST(Help, WritesTheTwentyLineControlsScreenWithOneFlushPerLine) {
  const std::string expected = test::controlsScreen();

  test::ConsoleCapture console;
  help();

  EXPECT_EQ(console.text(), expected);
  EXPECT_EQ(test::lines(console.text()).size(), 20u);
  EXPECT_EQ(console.flushes(), test::lines(console.text()));
}

}  // namespace
}  // namespace brakkafell
