#include "shell/Help.h"

#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "ControlsScreen.h"
#include "replay/RecordingFormat.h"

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

// A replay prints the controls screen once for each help line of its file:
// the reader's cap on them holds that text under 8 MB.
TEST(Help, TheHelpLinesARecordingMayHoldPrintUnder8MB) {
  test::ConsoleCapture console;
  help();
  EXPECT_EQ(console.text().size(), 778u);
  EXPECT_LE(console.text().size() * RecordingFormat::MAX_HELPS, 8000000u);
}

}  // namespace
}  // namespace brakkafell
