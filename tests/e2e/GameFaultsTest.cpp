// The game binary where the world around it fails: the display lost while
// it starts or while the prompt waits, standard streams it was started
// without, input that never ends a word. Each ends as the README says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "GameUnderX.h"
#include "TemporaryFolder.h"

namespace brakkafell::e2e {
namespace {

const std::string LOST = "Window system error: the connection to the display was lost\n";

TEST(GameFaults, ADisplayLostInsideGlutInitEndsWithOneLineAndStatusOne) {
  Game::Options options;
  options.displayLostAtGlxStart = true;
  Game game(options);
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.out(), controlsScreen() + LOST);
  EXPECT_EQ(game.err(), "");
}

// The display goes while the prompt waits; the game notices when the
// prompt's wait ends, by an answer or by the end of input. Either way the
// line starts a line of its own, and the lost display's status wins.
struct PromptCase {
  const char* name;
  bool answers;  // otherwise standard input ends
};

class DisplayLostAtThePrompt : public testing::TestWithParam<PromptCase> {};

TEST_P(DisplayLostAtThePrompt, EndsWithTheLineOnALineOfItsOwnAndStatusOne) {
  Game game;
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  ASSERT_TRUE(game.waitForWindow());
  game.stopXServer();
  if (GetParam().answers) {
    game.answer("2\n");
  } else {
    game.process().closeStdin();
  }
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT + "\n" + LOST);
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Ends, DisplayLostAtThePrompt,
                         testing::Values(PromptCase{"ThenAnAnswer", true},
                                         PromptCase{"ThenTheEndOfInput", false}),
                         [](const auto& each) { return std::string(each.param.name); });

// The window system's line stays one line and holds the whole reason: a
// display name with a newline in it is escaped, and the server's refusal of
// a client without its authorisation is the reason, not words of the X
// library on standard error.
TEST(GameFaults, ADisplayNameWithANewlineIsEscapedInTheLine) {
  Game::Options options;
  options.withDisplay = false;
  options.arguments = {"-display", "no\nsuch"};
  Game game(options);
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.out(),
            controlsScreen() + "Window system error: failed to open display 'no\\x0Asuch'\n");
  EXPECT_EQ(game.err(), "");
}

TEST(GameFaults, AnUnauthorisedClientHasTheServersReasonInTheLine) {
  test::TemporaryFolder folder("auth");
  ASSERT_TRUE(folder.ok());
  // A server that wants a cookie the game was never given: one entry of an
  // authority file (any address and display, the cookie's name, 16 bytes).
  {
    std::ofstream file(folder.file("cookie"), std::ios::binary);
    const std::string name = "MIT-MAGIC-COOKIE-1";
    file << std::string("\xFF\xFF\0\0\0\0\0", 7) << static_cast<char>(name.size()) << name
         << std::string("\0\x10", 2) << std::string(16, 'k');
  }
  Game::Options options;
  options.serverArguments = {"-auth", folder.file("cookie")};
  Game game(options);
  EXPECT_EQ(game.waitExit(), 1);
  const std::string out = game.out();
  const std::string line = out.substr(std::min(out.size(), controlsScreen().size()));
  EXPECT_EQ(out.substr(0, controlsScreen().size()), controlsScreen());
  EXPECT_EQ(line.rfind("Window system error: failed to open display ':", 0), 0u) << line;
  EXPECT_NE(line.find("': Authorization required, but no authorization protocol specified\n"),
            std::string::npos)
      << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_EQ(game.err(), "");
}

TEST(GameFaults, StartedWithoutStandardInputEndsAtThePromptWithStatusTwo) {
  Game::Options options;
  options.streams.closed = {STDIN_FILENO};
  Game game(options);
  EXPECT_EQ(game.waitExit(), 2);
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT);
  EXPECT_EQ(game.err(), "");
}

// Standard output or error closed: the game plays as ever, its console
// going nowhere, and closing the window ends it with status 0.
class StartedWithoutAnOutput : public testing::TestWithParam<int> {};

TEST_P(StartedWithoutAnOutput, PlaysAndClosesAsEver) {
  Game::Options options;
  options.streams.closed = {GetParam()};
  Game game(options);
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  game.closeWindow();
  EXPECT_EQ(game.waitExit(), 0);
  // The texture's trace line comes out as the game ends.
  EXPECT_EQ(game.out(),
            GetParam() == STDOUT_FILENO ? "" : controlsScreen() + PROMPT + "imageIdx == 261900\n");
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Closed, StartedWithoutAnOutput,
                         testing::Values(STDOUT_FILENO, STDERR_FILENO), [](const auto& each) {
                           return std::string(each.param == STDOUT_FILENO ? "Output" : "Error");
                         });

// NUL bytes are no whitespace: /dev/zero is one endless word, and input
// with a NUL in it has ended.
TEST(GameFaults, InputFromDevZeroEndsAtOnceWithStatusTwo) {
  Game::Options options;
  options.streams.inputFile = "/dev/zero";
  Game game(options);
  EXPECT_EQ(game.waitExit(seconds(20)), 2);
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT);
  EXPECT_EQ(game.err(), "");
}

}  // namespace
}  // namespace brakkafell::e2e
