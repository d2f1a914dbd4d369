// The game window as the desktop meets it: served from the moment it opens,
// and named so that the window manager can tell whose it is.
#include <gtest/gtest.h>

#include <string>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

int skyPixels(const Picture& picture) {
  int n = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      n += picture.at(x, y) == SKY ? 1 : 0;
    }
  }
  return n;
}

Game::Options managed() {
  Game::Options options;
  options.windowManager = true;
  return options;
}

// The window at the prompt shows the sky alone, however long a busy machine
// takes to draw it.
bool showsTheSkyAlone(const Game& game) {
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    const Picture picture = game.screenshot();
    if (picture.width == 400 && skyPixels(picture) == 400 * 400) {
      return true;
    }
    std::this_thread::sleep_for(milliseconds(100));
  }
  return false;
}

TEST(WindowAtThePrompt, ShowsTheSkyAgainWhenExposedAndClosesAtOnce) {
  Game game(managed());
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  ASSERT_TRUE(game.waitForWindow());
  EXPECT_TRUE(showsTheSkyAlone(game));
  // Mapped afresh, the window is exposed and must draw itself again.
  game.remapWindow();
  EXPECT_TRUE(showsTheSkyAlone(game));

  // The prompt's pipe stays open, so nothing but the close can end the game
  // here: it ends at the close, without an answer.
  ASSERT_TRUE(game.process().running());
  EXPECT_EQ(game.closeWindowAndWaitExit(), 0);
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT);
  EXPECT_EQ(game.err(), "");
}

TEST(WindowIdentity, ClassNameAndIconAreSetForTheWindowManager) {
  Game game(managed());
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  ASSERT_TRUE(game.waitForWindow());
  const std::string properties =
      game.windowProperties({"WM_CLASS", "_NET_WM_NAME", "_NET_WM_ICON"});
  EXPECT_NE(properties.find("WM_CLASS(STRING) = \"brakkafell\", \"Brakkafell\"\n"),
            std::string::npos)
      << properties;
  EXPECT_NE(properties.find("_NET_WM_NAME(UTF8_STRING) = \"Brakkafell\"\n"), std::string::npos)
      << properties;
  EXPECT_NE(properties.find("_NET_WM_ICON(CARDINAL) = \tIcon (48 x 48):\n"), std::string::npos)
      << properties.substr(0, 300);
  game.closeWindow();
  EXPECT_EQ(game.waitExit(), 0);
  EXPECT_EQ(game.err(), "");
}

}  // namespace
}  // namespace brakkafell::e2e
