// Computer seats chosen with --computer, in the game binary under Xvfb.
#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

const std::string TEXTURE_TRACE = "imageIdx == 261900\n";

Game::Options withArguments(std::vector<std::string> arguments) {
  Game::Options options;
  options.arguments = std::move(arguments);
  return options;
}

struct Transcript {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// A whole match of eight hard computer seats, the clock fixed.
Transcript playAllComputerMatch() {
  Game game(withArguments({"--computer",
                           "red:hard,green:hard,blue:hard,pink:hard,purple:hard,cyan:hard,"
                           "yellow:hard,orange:hard"}));
  Transcript transcript;
  if (game.waitForOutput(PROMPT)) {
    game.answer("8\n");
    transcript.status = game.waitExit(seconds(480));
  }
  transcript.out = game.out();
  transcript.err = game.err();
  return transcript;
}

TEST(ComputerMatch, EightHardSeatsPlayToTheEndTheSameEveryTime) {
  // Two runs side by side, each with its own X server.
  std::future<Transcript> first = std::async(std::launch::async, playAllComputerMatch);
  std::future<Transcript> second = std::async(std::launch::async, playAllComputerMatch);
  const Transcript a = first.get();
  const Transcript b = second.get();

  ASSERT_EQ(a.status, 1) << a.out << a.err;
  EXPECT_EQ(b.status, 1) << b.out << b.err;
  const std::string start = controlsScreen() + PROMPT + TEXTURE_TRACE;
  EXPECT_EQ(a.out.substr(0, start.size()), start);
  EXPECT_NE(a.out.find("Game Over.  "), std::string::npos) << a.out;
  // Every seat has fired at least once: seven kills took shots.
  EXPECT_NE(a.out.find(" has killed "), std::string::npos) << a.out;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, "");
  EXPECT_EQ(b.err, "");
}

TEST(ComputerOpponent, TakesItsTurnOnScreenAndHandsTheTurnBack) {
  Game game(withArguments({"--computer=green:easy"}));
  ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.err();
  game.answer("2\n");
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  // Red, a person, lands a shot on the ground (as in the console tests).
  std::size_t from = game.out().size();
  std::vector<std::string> aim(24, "8");
  aim.insert(aim.end(), {"minus", "minus", "minus", "6", "6", "space"});
  game.keys(aim);
  ASSERT_TRUE(game.waitForOutput("Whiff!\nGreen's turn.\n", from)) << game.out().substr(from);

  // Green's turn. Paused, the computer is held, and a person's aim, power and
  // fire keys do nothing: the picture stays as it is.
  from = game.out().size();
  game.keys({"p"});
  ASSERT_TRUE(game.waitForOutput("Paused.\n", from)) << game.out().substr(from);
  const Picture held = game.settledScreenshot();
  game.keys({"space", "6", "8", "plus"});
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(game.screenshot().differences(held), 0);
  EXPECT_EQ(game.out().substr(from), "Paused.\n");

  // Resumed, its barrel and bead move before its shot's line comes.
  from = game.out().size();
  game.keys({"p"});
  ASSERT_TRUE(game.waitForOutput("Resumed.\n", from)) << game.out().substr(from);
  from = game.out().size();
  bool moved = false;
  const auto deadline = std::chrono::steady_clock::now() + seconds(60);
  while (!moved && std::chrono::steady_clock::now() < deadline) {
    const Picture now = game.screenshot();
    // Taken before the shot's line: the change is the aim, not a shell.
    if (game.out().size() > from) {
      break;
    }
    moved = now.differences(held) > 0;
    std::this_thread::sleep_for(milliseconds(20));
  }
  EXPECT_TRUE(moved) << "the picture did not change while Green aimed";

  // Its shot ends on the console as a person's would and, as it has not hit
  // Red (which would end the match), the turn comes back.
  ASSERT_TRUE(game.waitForOutput("Red's turn.\n", from)) << game.out().substr(from);
  const std::string shotLine = game.out().substr(from, game.out().find('\n', from) + 1 - from);
  EXPECT_TRUE(shotLine == "Whiff!\n" || shotLine == "Bullet's fuse ran out of time.\n") << shotLine;
  EXPECT_EQ(game.out().substr(from), shotLine + "Red's turn.\n");

  // Red's keys work again: the same shot lands on the ground again.
  from = game.out().size();
  game.keys({"space"});
  ASSERT_TRUE(game.waitForOutput("Whiff!\nGreen's turn.\n", from)) << game.out().substr(from);
  const std::string transcript = controlsScreen() + PROMPT + TEXTURE_TRACE +
                                 "Whiff!\nGreen's turn.\n"
                                 "Paused.\nResumed.\n" +
                                 shotLine + "Red's turn.\n" + "Whiff!\nGreen's turn.\n";
  EXPECT_EQ(game.out().substr(0, transcript.size()), transcript);
  EXPECT_EQ(game.err(), "");
}

struct BadValue {
  const char* name;
  std::vector<std::string> arguments;
  const char* line;
};

void PrintTo(const BadValue& value, std::ostream* os) {
  *os << value.name;
}

class BadComputerValue : public testing::TestWithParam<BadValue> {};

TEST_P(BadComputerValue, IsRefusedWithOneLineAndStatus64BeforeAnythingElse) {
  // No display at all: a game that went on to open its window would say so.
  Game::Options options = withArguments(GetParam().arguments);
  options.withDisplay = false;
  Game game(options);
  EXPECT_EQ(game.waitExit(), 64);
  EXPECT_EQ(game.out(), std::string(GetParam().line) + "\n");
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadComputerValue,
    testing::Values(
        BadValue{"Empty",
                 {"--computer="},
                 "brakkafell: --computer: no seat given (see brakkafell --help)"},
        BadValue{"UnknownSeat",
                 {"--computer", "mauve"},
                 "brakkafell: --computer: unknown seat 'mauve': the seats are Red, Green, Blue, "
                 "Pink, Purple, Cyan, Yellow, Orange (see brakkafell --help)"},
        BadValue{"UnknownLevel",
                 {"--computer=red:expert"},
                 "brakkafell: --computer: unknown level 'expert' for Red: the levels are easy, "
                 "normal, hard (see brakkafell --help)"},
        BadValue{"SeatTwice",
                 {"--computer", "red,Red"},
                 "brakkafell: --computer: seat 'Red' is given twice (see brakkafell --help)"},
        BadValue{"EmptyItem",
                 {"--computer=red,,blue"},
                 "brakkafell: --computer: an empty item in 'red,,blue' (see brakkafell --help)"},
        BadValue{"NoValue",
                 {"-display", ":0", "--computer"},
                 "brakkafell: --computer needs a value (see brakkafell --help)"}),
    [](const testing::TestParamInfo<BadValue>& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace brakkafell::e2e
