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

TEST(WindowAtThePrompt, ShowsTheSkyAgainWhenExposedAndClosesAtOnce) {
  Game game(managed());
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  ASSERT_TRUE(game.waitForWindow());
  std::this_thread::sleep_for(milliseconds(300));
  const Picture asking = game.screenshot();
  ASSERT_EQ(asking.width, 400);
  EXPECT_EQ(skyPixels(asking), 400 * 400);
  // Mapped afresh, the window is exposed and must draw itself again.
  game.remapWindow();
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(skyPixels(game.screenshot()), 400 * 400);

  game.closeWindow();
  EXPECT_EQ(game.waitExit(milliseconds(1000)), 0);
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

// A -geometry value without a whole size opens the window at its place
// with the game's own size for what it leaves out (the screen is 640 x 480,
// no window manager moves it).
struct GeometryCase {
  const char* name;
  const char* value;
  WindowPlace place;
};

class WindowGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(WindowGeometry, OpensTheWindowThereWithTheSizeItLacks) {
  Game::Options options;
  options.arguments = {"-geometry", GetParam().value};
  Game game(options);
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
  ASSERT_TRUE(game.waitForWindow());
  const std::optional<WindowPlace> place = game.windowPlace();
  ASSERT_TRUE(place);
  const WindowPlace& expected = GetParam().place;
  EXPECT_EQ(place->width, expected.width);
  EXPECT_EQ(place->height, expected.height);
  if (expected.x >= 0) {
    EXPECT_EQ(place->x, expected.x);
    EXPECT_EQ(place->y, expected.y);
  }
  game.closeWindow();
  EXPECT_EQ(game.waitExit(), 0);
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT);
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, WindowGeometry,
    testing::Values(GeometryCase{"Position", "+100+100", {100, 100, 400, 400}},
                    GeometryCase{"FromTheCorner", "=+0+0", {0, 0, 400, 400}},
                    GeometryCase{"FromTheOtherCorner", "-0-0", {240, 80, 400, 400}},
                    GeometryCase{"WidthAlone", "400x", {-1, -1, 400, 400}},
                    GeometryCase{"HeightAlone", "x300", {-1, -1, 400, 300}},
                    GeometryCase{"Whole", "300x200+10+20", {10, 20, 300, 200}}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace brakkafell::e2e
