// The installed command as a user starts it: --help and --version, and the
// game itself, from a folder that has nothing to do with it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "InstalledTree.h"

namespace brakkafell::install {
namespace {

namespace fs = std::filesystem;
using e2e::Game;
using e2e::milliseconds;
using e2e::Picture;

const std::string HELP =
    "Usage: brakkafell [GLUT OPTION]...\n"
    "A turn-based 3D artillery game for two to eight players who share one\n"
    "keyboard.\n"
    "\n"
    "The game prints its controls on the console, opens its window and asks on\n"
    "the console for the number of players, a whole number from 2 to 8. Then\n"
    "play happens in the window; a key without an action prints the controls\n"
    "again. The manual page brakkafell(6) lists them too.\n"
    "\n"
    "Options:\n"
    "      --help     display this help and exit\n"
    "      --hud      also show the question, the turn, the aim, the shots and the\n"
    "                 result in the window (the menu entry starts the game so)\n"
    "      --record FILE  write the match to FILE as it is played, a line at a time\n"
    "      --replay FILE  play the match recorded in FILE back in the window; p holds\n"
    "                 and releases it, . plays one step, the camera works as ever\n"
    "      --version  output version information and exit\n"
    "\n"
    "Any other argument goes to GLUT, for example:\n"
    "  -display DISPLAY       the X display to open the window on\n"
    "  -geometry WxH+X+Y      the window's size and place\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed\n"
    "  1  the match is over, or the window system failed\n"
    "  2  standard input ended at the player-count prompt\n"
    "  3  a replay differs from its recording (the line names the first turn)\n"
    "  4  a replay reached the end of a recording that stops before the match did\n"
    " 64  the command line was refused\n"
    " 65  the replay file is not a recording this game can play\n"
    " 66  the replay file cannot be opened or read\n"
    " 73  the record file cannot be created or written\n";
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

// The programs whose parent is this process, by their command lines.
std::vector<std::pair<pid_t, std::vector<std::string>>> children() {
  std::vector<std::pair<pid_t, std::vector<std::string>>> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    std::istringstream rest(close == std::string::npos ? "" : text.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != ::getpid()) {
      continue;
    }
    std::ifstream cmdline(entry.path() / "cmdline");
    std::vector<std::string> argv;
    for (std::string arg; std::getline(cmdline, arg, '\0');) {
      argv.push_back(arg);
    }
    found.push_back({static_cast<pid_t>(std::stoi(name)), argv});
  }
  return found;
}

// The menu entry started as a desktop starts it (dex), with no terminal and
// nothing on standard input: the game asks in its window, and a match played
// there ends held, then with status 1 at a key.
TEST(InstalledMenuEntry, PlaysAMatchInTheWindowWithNoTerminal) {
  // dex leaves the game behind as it ends; the game then becomes this
  // process's child, whose status can be read.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  EmptyFolder folder;
  Game::Options options;
  options.program = "dex";
  options.arguments = {PREFIX + "/" + MENU_ENTRY};
  options.workingDirectory = folder.path();
  options.windowManager = true;
  options.environment = {"PATH=" + PREFIX + "/games:/usr/bin:/bin"};
  Game desktop(options);
  desktop.process().closeStdin();
  ASSERT_TRUE(desktop.waitForWindow()) << desktop.out() << desktop.err();

  pid_t game = -1;
  for (int i = 0; i < 200 && game < 0; ++i) {
    for (const auto& [pid, argv] : children()) {
      if (!argv.empty() && argv[0].find("lib/games/brakkafell/brakkafell") != std::string::npos) {
        game = pid;
        // What ps shows: the program by its clean path, with the option.
        EXPECT_EQ(argv,
                  (std::vector<std::string>{PREFIX + "/lib/games/brakkafell/brakkafell", "--hud"}));
      }
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  ASSERT_GT(game, 0) << "the game is not this process's child once dex has ended";

  desktop.keys({"2"});
  ASSERT_TRUE(desktop.waitForFirstFrame()) << desktop.out() << desktop.err();
  // Red fires straight up and falls on itself: Green wins.
  desktop.keys({"space"});
  const std::string end = "Green killed 0 enemy tanks.\n\n";
  ASSERT_TRUE(desktop.waitForOutput(end)) << desktop.out();
  std::this_thread::sleep_for(milliseconds(500));
  int status = 0;
  EXPECT_EQ(::waitpid(game, &status, WNOHANG), 0) << "the result was not held";
  desktop.keys({"x"});
  ASSERT_EQ(::waitpid(game, &status, 0), game);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(desktop.waitExit(), 0);
  EXPECT_EQ(desktop.out(), e2e::controlsScreen() + e2e::PROMPT +
                               "imageIdx == 261900\n"
                               "Red has committed suicide!\n"
                               "Game Over.  Green is the winner!\n"
                               "\n"
                               "The scores for each of the players are as follows: \n"
                               "\n"
                               "Red killed 1 enemy tanks.\n" +
                               end);
  EXPECT_EQ(desktop.err(), "");
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

}  // namespace
}  // namespace brakkafell::install
