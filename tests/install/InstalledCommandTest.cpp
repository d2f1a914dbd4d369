// The installed command as a user starts it: --help and --version, and the
// game itself, from a folder that has nothing to do with it.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "InstalledTree.h"
#include "TemporaryFolder.h"

namespace brakkafell::install {
namespace {

namespace fs = std::filesystem;
using e2e::Game;
using e2e::milliseconds;
using e2e::Picture;

// The help text has one source, the game's own: the installed command must
// give what the program of this build gives.
std::string buildHelp() {
  const Finished help = run({BRAKKAFELL_GAME, "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: brakkafell ", 0), 0u) << help.out;
  return help.out;
}
const std::string VERSION = "brakkafell 1.0.0\n";

// Run where there is no display at all: a window or anything after it would
// show as the window system's error.
TEST(InstalledCommand, AnswersHelpAndVersionBeforeAnythingElse) {
  struct Case {
    std::vector<std::string> arguments;
    std::string out;
    int status;
  };
  const std::string help = buildHelp();
  const std::vector<Case> cases = {
      {{"--help"}, help, 0},
      {{"--version"}, VERSION, 0},
      {{"--version", "--help"}, VERSION, 0},
      {{"-geometry", "300x200", "--help"}, help, 0},
      // A mistyped option of the game's form is refused, with the one meant.
      {{"--hel"},
       "brakkafell: unknown option --hel; did you mean --help? (see brakkafell --help)\n",
       64},
      // Anything else is the game's, as it always was: here it has no display.
      {{"-hel"}, e2e::controlsScreen() + "Window system error: failed to open display ''\n", 1},
      // An argument with spaces reaches GLUT whole.
      {{"-display", "no such display"},
       e2e::controlsScreen() + "Window system error: failed to open display 'no such display'\n",
       1},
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
  return game.settledScreenshot();
}

TEST(InstalledCommand, FromAnEmptyFolderShowsThePromptThenTheTexturedGround) {
  test::TemporaryFolder folder{"brakkafell-empty"};
  ASSERT_TRUE(folder.ok());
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
  test::TemporaryFolder folder{"brakkafell-empty"};
  ASSERT_TRUE(folder.ok());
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

// The keys of the installed menu entry's [Desktop Entry] group.
std::map<std::string, std::string> menuEntry() {
  std::ifstream file(PREFIX + "/" + MENU_ENTRY);
  std::map<std::string, std::string> keys;
  bool inEntry = false;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
    } else if (const std::size_t equals = line.find('='); inEntry && equals != std::string::npos) {
      keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  return keys;
}

// The menu entry starts the installed command, with options the command
// documents, and asks for a terminal exactly when the game started so
// cannot play without a console: with nothing on its standard input it ends
// at the player-count prompt (status 2).
TEST(InstalledCommand, TheMenuEntryStartsItAndAsksForATerminalWhenItNeedsOne) {
  const std::map<std::string, std::string> entry = menuEntry();
  ASSERT_EQ(entry.count("Exec"), 1u);
  ASSERT_EQ(entry.count("Terminal"), 1u);
  const std::string& exec = entry.at("Exec");
  // Plain words: no quoting and no field codes, which the game has no use for.
  ASSERT_EQ(exec.find_first_of("\"'\\%$`"), std::string::npos) << exec;
  std::istringstream words(exec);
  std::vector<std::string> argv;
  for (std::string word; words >> word;) {
    argv.push_back(word);
  }
  ASSERT_FALSE(argv.empty());
  const fs::path command = fs::path(COMMAND).parent_path() / argv.front();
  EXPECT_EQ(argv.front(), fs::path(COMMAND).filename().string()) << exec;
  EXPECT_TRUE(fs::is_regular_file(command)) << exec;
  const std::string help = run({COMMAND, "--help"}).out;
  const std::vector<std::string> options(argv.begin() + 1, argv.end());
  for (const std::string& option : options) {
    EXPECT_NE(help.find(" " + option + " "), std::string::npos)
        << option << " of the menu entry is not in --help";
  }

  test::TemporaryFolder folder{"brakkafell-menu"};
  ASSERT_TRUE(folder.ok());
  Game::Options started;
  started.program = command.string();
  started.arguments = options;
  started.workingDirectory = folder.path();
  Game game(started);
  game.process().closeStdin();
  const std::optional<int> status = game.waitExit(e2e::seconds(10));
  const bool needsConsole = status == 2;
  EXPECT_EQ(entry.at("Terminal"), needsConsole ? "true" : "false")
      << "started as the menu starts it, the game "
      << (needsConsole ? "ended at the prompt without a console" : "plays on without one");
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
  test::TemporaryFolder folder{"brakkafell-empty"};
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
  // Should the test stop early, the game must not outlive it: it holds the
  // output dex left it, which the desktop's reader waits to see closed.
  struct KillAtExit {
    pid_t pid;
    ~KillAtExit() {
      if (::waitpid(pid, nullptr, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
      }
    }
  } const orphan{game};

  ASSERT_TRUE(desktop.waitForFocus());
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
  pid_t ended = 0;
  for (int i = 0; i < 600 && ended == 0; ++i) {
    std::this_thread::sleep_for(milliseconds(50));
    ended = ::waitpid(game, &status, WNOHANG);
  }
  ASSERT_EQ(ended, game) << "a key did not end the held result";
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
