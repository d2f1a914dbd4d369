// The game binary where the world around it fails: the display lost while
// it starts or while the prompt waits, standard streams it was started
// without, input that never ends a word. Each ends as the README says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "GameUnderX.h"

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
