// The game window as the desktop meets it: served from the moment it opens,
// and named so that the window manager can tell whose it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "GameUnderX.h"
#include "TemporaryFolder.h"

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
  // Each pixel of the icon's picture (bytes red, green, blue, alpha) as one
  // ARGB item, alpha in the top byte, blue in the lowest.
  std::ifstream rgba(std::string(BRAKKAFELL_ASSETS) + "/../packaging/icons/48x48/brakkafell.rgba",
                     std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(rgba)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 48u * 48u * 4u);
  const std::vector<std::uint32_t> icon = game.windowIcon();
  ASSERT_EQ(icon.size(), 2u + 48u * 48u);
  EXPECT_EQ(icon[0], 48u);
  EXPECT_EQ(icon[1], 48u);
  int wrong = 0;
  for (std::size_t i = 0; i < 48u * 48u; ++i) {
    const auto byte = [&bytes, i](int k) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 * i + k]));
    };
    const std::uint32_t argb = byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2);
    wrong += icon[2 + i] == argb ? 0 : 1;
  }
  EXPECT_EQ(wrong, 0);
  game.closeWindow();
  EXPECT_EQ(game.waitExit(), 0);
  EXPECT_EQ(game.err(), "");
}

// Another program destroys the window (XDestroyWindow) instead of asking it
// to close: at every stage the game ends as if it had been closed, with a
// held match's status and the record file's end line.
enum class Stage { Prompt, Match, Held };

struct DestroyedCase {
  const char* name;
  bool hud;
  bool record;
  Stage stage;
  int status;
};

class DestroyedWindow : public testing::TestWithParam<DestroyedCase> {};

TEST_P(DestroyedWindow, EndsTheGameAsAClosedWindowDoes) {
  const DestroyedCase& c = GetParam();
  test::TemporaryFolder folder("destroyed");
  ASSERT_TRUE(folder.ok());
  Game::Options options = managed();
  if (c.hud) {
    options.arguments.push_back("--hud");
  }
  if (c.record) {
    options.arguments.insert(options.arguments.end(), {"--record", folder.file("match")});
  }
  Game game(options);
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
  std::string expected = controlsScreen() + PROMPT;
  if (c.stage == Stage::Prompt) {
    ASSERT_TRUE(game.waitForWindow());
  } else {
    game.answer("2\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    expected += "imageIdx == 261900\n";
  }
  if (c.stage == Stage::Held) {
    // Red fires straight up and falls back on itself: game over, held.
    ASSERT_TRUE(game.waitForFocus());
    game.keys({"space"});
    ASSERT_TRUE(game.waitForOutput("Green killed 0 enemy tanks.\n\n")) << game.out();
    std::this_thread::sleep_for(milliseconds(300));
    ASSERT_TRUE(game.process().running());
  }
  const std::string before = game.out();
  game.destroyWindow();
  EXPECT_EQ(game.waitExit(seconds(20)), c.status) << game.out();
  EXPECT_EQ(game.out(), c.stage == Stage::Held ? before : expected);
  EXPECT_EQ(game.err(), "");
  if (c.record && c.stage != Stage::Prompt) {
    std::ifstream file(folder.file("match"));
    std::string line;
    std::string last;
    while (std::getline(file, line)) {
      last = line;
    }
    std::istringstream end(last);
    std::string word;
    std::string step;
    std::string how;
    end >> word >> step >> how;
    EXPECT_EQ(word, "end") << last;
    EXPECT_EQ(how, "closed") << last;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, DestroyedWindow,
    testing::Values(DestroyedCase{"AtThePrompt", false, false, Stage::Prompt, 0},
                    DestroyedCase{"AtThePromptWithTheDisplay", true, false, Stage::Prompt, 0},
                    DestroyedCase{"MidMatch", false, false, Stage::Match, 0},
                    DestroyedCase{"MidMatchWithTheDisplay", true, false, Stage::Match, 0},
                    DestroyedCase{"MidMatchRecorded", false, true, Stage::Match, 0},
                    DestroyedCase{"HeldAfterGameOver", true, false, Stage::Held, 1}),
    [](const auto& each) { return std::string(each.param.name); });

// Mesa's shader cache in a folder that cannot be made: the game plays with
// nothing on standard error.
TEST(WindowAtThePrompt, AShaderCacheFolderThatCannotBeMadeLeavesStandardErrorQuiet) {
  Game::Options options;
  options.environment = {"XDG_CACHE_HOME=/proc/no-such-folder"};
  Game game(options);
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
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
