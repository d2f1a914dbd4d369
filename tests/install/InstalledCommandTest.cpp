// The installed command as a user starts it: --help and --version, and the
// game itself, from a folder that has nothing to do with it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <thread>

#include "InstalledTree.h"

namespace brakkafell::install {
namespace {

namespace fs = std::filesystem;
using e2e::Game;
using e2e::milliseconds;
using e2e::Picture;

const std::string HELP =
    "Usage: brakkafell [OPTION]... [GLUT OPTION]...\n"
    "A turn-based 3D artillery game for two to eight players who share one\n"
    "keyboard.\n"
    "\n"
    "The game prints its controls on the console, opens its window and asks on\n"
    "the console for the number of players, a whole number from 2 to 8. Then\n"
    "play happens in the window; a key without an action prints the controls\n"
    "again. The manual page brakkafell(6) lists them too.\n"
    "\n"
    "With --computer the computer plays the seats it names: on their turns it\n"
    "turns the barrel, sets the power and fires through the same controls, and\n"
    "a match of computer seats only plays itself.\n"
    "\n"
    "Options:\n"
    "      --computer=SEAT[:LEVEL][,SEAT[:LEVEL]...]\n"
    "                 let the computer play these seats, named as the game\n"
    "                 prints them (Red, Green, ... Orange, in any letter case),\n"
    "                 at LEVEL easy, normal (the default) or hard\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Any other argument goes to GLUT, for example:\n"
    "  -display DISPLAY       the X display to open the window on\n"
    "  -geometry WxH+X+Y      the window's size and place\n"
    "\n"
    "Exit status:\n"
    "  0   the window was closed\n"
    "  1   the match is over, or the window system failed\n"
    "  2   standard input ended at the player-count prompt\n"
    "  64  the command line was refused (a bad option or value)\n";
const std::string VERSION = "brakkafell 1.0.0\n";

// Run where there is no display at all: a window or anything after it would
// show as the window system's error.
TEST(InstalledCommand, AnswersHelpAndVersionBeforeAnythingElse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status;
  };
  const std::vector<Case> cases = {
      {{"--help"}, HELP, 0},
      {{"--version"}, VERSION, 0},
      {{"--version", "--help"}, VERSION, 0},
      {{"-geometry", "300x200", "--help"}, HELP, 0},
      // Anything else is the game's, as it always was: here it has no display.
      {{"--hel"}, e2e::controlsScreen() + "Window system error: failed to open display ''\n", 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {COMMAND};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const Finished result = run(argv);
    EXPECT_EQ(result.out, c.out) << c.arguments.front();
    EXPECT_EQ(result.status, c.status) << c.arguments.front();
    EXPECT_EQ(result.err, "") << c.arguments.front();
  }
}

class EmptyFolder {
 public:
  EmptyFolder() {
    std::string name = (fs::temp_directory_path() / "brakkafell-empty-XXXXXX").string();
    path_ = ::mkdtemp(name.data()) != nullptr ? name : "";
  }
  ~EmptyFolder() {
    if (!path_.empty()) {
      fs::remove_all(path_);
    }
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool isSky(e2e::Rgb c) {
  return c == e2e::SKY;
}

// Answers two players, pauses and returns the settled first picture.
Picture pausedPicture(Game& game) {
  EXPECT_TRUE(game.waitForOutput(e2e::PROMPT)) << game.out() << game.err();
  game.answer("2\n");
  EXPECT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  game.keys({"p"});
  EXPECT_TRUE(game.waitForOutput("Paused.\n")) << game.out();
  std::this_thread::sleep_for(milliseconds(300));
  return game.screenshot();
}

TEST(InstalledCommand, FromAnEmptyFolderShowsThePromptThenTheTexturedGround) {
  EmptyFolder folder;
  ASSERT_FALSE(folder.path().empty());
  Game::Options options;
  options.program = COMMAND;
  options.workingDirectory = folder.path();
  Game installed(options);
  ASSERT_TRUE(installed.waitForOutput(e2e::PROMPT)) << installed.out() << installed.err();
  EXPECT_EQ(installed.out(), e2e::controlsScreen() + e2e::PROMPT);
  const Picture picture = pausedPicture(installed);
  ASSERT_EQ(picture.width, 400);

  // The same match from the build tree: in the assets folder it looks the
  // same to the pixel; where there is no stone.bmp, its ground is plain.
  Game textured;
  const Picture fromAssets = pausedPicture(textured);
  Game::Options plainOptions;
  plainOptions.withTexture = false;
  Game plain(plainOptions);
  const Picture untextured = pausedPicture(plain);
  int sky = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      sky += isSky(picture.at(x, y)) ? 1 : 0;
    }
  }
  EXPECT_GT(picture.differences(untextured), (400 * 400 - sky) / 2);
  EXPECT_EQ(picture.differences(fromAssets), 0);

  // It ends as the game always has: closing the window is status 0.
  installed.closeWindow();
  EXPECT_EQ(installed.waitExit(), 0);
  EXPECT_EQ(installed.err(), "");
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(InstalledCommand, PassesItsArgumentsToGlut) {
  EmptyFolder folder;
  Game::Options options;
  options.program = COMMAND;
  options.workingDirectory = folder.path();
  options.displayArgument = true;
  options.arguments = {"-geometry", "320x240+0+0"};
  Game game(options);
  const Picture picture = pausedPicture(game);
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 240);
  game.closeWindow();
  EXPECT_EQ(game.waitExit(), 0);
  EXPECT_EQ(game.err(), "");
}

}  // namespace
}  // namespace brakkafell::install
