// The game binary as players meet it on the console: what it prints, what it
// reads, how it ends.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GameOverTranscript.h"
#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

// The texture reader's trace line carries no flush of its own: it shows with
// the next line the game flushes.
const std::string TEXTURE_TRACE = "imageIdx == 261900\n";

std::string prompts(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += PROMPT;
  }
  return text;
}

// Starts the game, answers the prompt with two players and waits for the
// first frame.
class TwoPlayerGame : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game_.waitForOutput(PROMPT)) << game_.out() << game_.err();
    game_.answer("2\n");
    ASSERT_TRUE(game_.waitForFirstFrame()) << game_.out() << game_.err();
    EXPECT_EQ(game_.out(), controlsScreen() + PROMPT);
  }
  // Presses the keys and waits for the text they should print.
  void expectAfter(const std::vector<std::string>& keys, const std::string& text) {
    const std::size_t from = game_.out().size();
    game_.keys(keys);
    EXPECT_TRUE(game_.waitForOutput(text, from)) << "after keys, expected " << text << "\nin\n"
                                                 << game_.out().substr(from);
  }

  Game game_;
};

TEST(GameStart, ShowsTheControlsThenAsksUntilTwoToEight) {
  Game game;
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT);

  game.answer("1\n9\n0\n-3\nabc\n");
  ASSERT_TRUE(game.waitForOutput(controlsScreen() + prompts(6))) << game.out();
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  EXPECT_EQ(game.out(), controlsScreen() + prompts(6));
  EXPECT_EQ(game.err(), "");
}

TEST(GameStart, EndsWithStatusTwoAtTheEndOfInputAtThePrompt) {
  Game game;
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("1\n");
  game.process().closeStdin();
  EXPECT_EQ(game.waitExit(), 2);
  EXPECT_EQ(game.out(), controlsScreen() + prompts(2));
  EXPECT_EQ(game.err(), "");
}

TEST(GameStart, KeysTypedIntoTheWindowBeforeTheAnswerAreIgnored) {
  // A player who types the answer into the window rather than the console:
  // nothing of it reaches the match, which starts running and aimed as new.
  Game game;
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  ASSERT_TRUE(game.waitForWindow());
  game.keys({"p", "2", "space", "Return"});
  std::this_thread::sleep_for(milliseconds(300));
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  const std::size_t from = game.out().size();
  game.keys({"p"});
  ASSERT_TRUE(game.waitForOutput("Paused.\n", from)) << game.out();
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT + TEXTURE_TRACE + "Paused.\n");
  EXPECT_EQ(game.err(), "");
}

TEST(GameStart, WithoutADisplayEndsWithOneLineAndStatusOne) {
  Game::Options options;
  options.withDisplay = false;
  Game game(options);
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.out(), controlsScreen() + "Window system error: failed to open display ''\n");
  EXPECT_EQ(game.err(), "");
}

// A mistyped option of the game's own form ends the game before anything
// else, with the option it may have meant; GLUT's own options go through.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* refusal;  // the one line, or null when the game starts
};

void PrintTo(const CommandLineCase& c, std::ostream* os) {
  *os << c.name;
}

class UnknownOption : public testing::TestWithParam<CommandLineCase> {};

TEST_P(UnknownOption, IsRefusedWithOneLineAndStatus64AndGlutsOwnGoThrough) {
  Game::Options options;
  options.arguments = GetParam().arguments;
  options.withDisplay = GetParam().refusal == nullptr;
  Game game(options);
  if (GetParam().refusal == nullptr) {
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    EXPECT_EQ(game.out(), controlsScreen() + PROMPT);
  } else {
    EXPECT_EQ(game.waitExit(), 64);
    EXPECT_EQ(game.out(), std::string(GetParam().refusal) + "\n");
  }
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Words, UnknownOption,
    testing::Values(
        CommandLineCase{"Mistyped",
                        {"--hdu"},
                        "brakkafell: unknown option --hdu; did you mean --hud? (see brakkafell "
                        "--help)"},
        CommandLineCase{"NothingClose",
                        {"-display", ":0", "--fullscreen"},
                        "brakkafell: unknown option --fullscreen (see brakkafell --help)"},
        CommandLineCase{"GlutsSingleDash", {"-sync", "-geometry", "400x400+0+0"}, nullptr}),
    [](const testing::TestParamInfo<CommandLineCase>& each) {
      return std::string(each.param.name);
    });

TEST_F(TwoPlayerGame, PauseStepAndUnmappedKeysAnswerOnTheConsole) {
  expectAfter({"p"}, "Paused.\n");
  expectAfter({"p"}, "Resumed.\n");
  expectAfter({"period"}, "Stepping...\n");
  expectAfter({"5"}, controlsScreen());
  expectAfter({"P"}, controlsScreen());
  expectAfter({"p"}, "Resumed.\n");
  EXPECT_EQ(game_.out(), controlsScreen() + PROMPT + TEXTURE_TRACE +
                             "Paused.\nResumed.\nStepping...\n" + controlsScreen() +
                             controlsScreen() + "Resumed.\n");
  EXPECT_EQ(game_.err(), "");
}

TEST_F(TwoPlayerGame, ArrowAndFunctionKeysDoNothing) {
  // The game takes no special keys at all: unlike an unmapped ordinary key,
  // they do not even print the controls.
  expectAfter({"Left", "Up", "Right", "Down", "F1", "Page_Up", "Home", "p"}, "Paused.\n");
  EXPECT_EQ(game_.out(), controlsScreen() + PROMPT + TEXTURE_TRACE + "Paused.\n");
  EXPECT_EQ(game_.err(), "");
}

TEST_F(TwoPlayerGame, AShotOnTheGroundPassesTheTurnToGreen) {
  const std::size_t from = game_.out().size();
  // Barrel a quarter turn down towards the horizon, a little less power.
  std::vector<std::string> aim(24, "8");
  aim.insert(aim.end(), {"minus", "minus", "minus", "6", "6", "space"});
  game_.keys(aim);
  ASSERT_TRUE(game_.waitForOutput("Green's turn.\n", from)) << game_.out().substr(from);
  EXPECT_EQ(game_.out().substr(from), TEXTURE_TRACE + "Whiff!\nGreen's turn.\n");
  EXPECT_EQ(game_.err(), "");
}

TEST_F(TwoPlayerGame, AShellFallingBackOnItsShooterEndsTheMatch) {
  const std::size_t from = game_.out().size();
  game_.keys({"space"});
  EXPECT_EQ(game_.waitExit(), 1);
  // Red's suicide is among its kills.
  EXPECT_EQ(game_.out().substr(from),
            TEXTURE_TRACE + "Red has committed suicide!\n" + test::gameOverText("Green", {1, 0}));
  EXPECT_EQ(game_.err(), "");
}

TEST_F(TwoPlayerGame, ClosingTheWindowEndsTheGameQuietly) {
  game_.keys({"space"});
  game_.closeWindow();
  EXPECT_EQ(game_.waitExit(), 0);
  EXPECT_EQ(game_.err(), "");
}

TEST_F(TwoPlayerGame, LosingTheDisplayEndsTheGameWithOneLine) {
  const std::size_t from = game_.out().size();
  game_.stopXServer();
  EXPECT_EQ(game_.waitExit(), 1);
  EXPECT_EQ(
      game_.out().substr(from),
      TEXTURE_TRACE + std::string("Window system error: the connection to the display was lost\n"));
  EXPECT_EQ(game_.err(), "");
}

}  // namespace
}  // namespace brakkafell::e2e
