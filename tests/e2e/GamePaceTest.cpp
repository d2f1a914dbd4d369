// The match's pace in real time: with --hud a shell's flight lasts as long
// whatever the display's refresh, without options one step a frame as ever;
// a match recorded at one pace replays the same at another, and by default
// at its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

const std::string TEXTURE_TRACE = "imageIdx == 261900\n";
const std::string FUSE_LINE = "Bullet's fuse ran out of time.\n";
// A fuse's flight: the shell is gone 120 steps after the shot.
constexpr double FLIGHT_STEPS = 120;
constexpr double HUD_PACE = 60;

// Red's shot of the fixed placement that flies off the ground until its fuse
// runs out: the barrel 16 steps over, the power 12 steps up.
std::vector<std::string> fuseLengthAim() {
  std::vector<std::string> keys(16, "8");
  keys.insert(keys.end(), 12, "plus");
  return keys;
}

struct Flight {
  double seconds = 0;
  long long frames = 0;    // swaps from the key to the fuse's line
  std::string transcript;  // from the shot on
};

// The swaps so far when the test saw the text, and when the file was last
// written as the system stamped it.
struct Moment {
  long long swaps = 0;
  std::chrono::nanoseconds written{0};
};

// The file's modification time: the moment of the game's own write, which a
// busy machine does not put off as it can put off the poll that sees it.
std::chrono::nanoseconds writtenAt(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return std::chrono::nanoseconds(0);
  }
  return std::chrono::seconds(status.st_mtim.tv_sec) +
         std::chrono::nanoseconds(status.st_mtim.tv_nsec);
}

// When the file first holds the text, polled every millisecond, with the
// swaps then; empty if it does not within the timeout.
std::optional<Moment> whenFileHolds(const std::string& path, const std::string& text,
                                    const std::string& swapCountFile) {
  const auto end = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(path);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (held.find(text) != std::string::npos) {
      return Moment{swapsSoFar(swapCountFile), writtenAt(path)};
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  return std::nullopt;
}

// Starts a two-player match with these arguments and swap pacing, recorded,
// fires the fuse-length shot and times it from the moment the game wrote
// the shot's line to the record file to the moment it wrote the line of the
// turn the fuse's end passes (a step at most after the fuse's line on the
// console); the frames from the moments the test saw them.
Flight timeTheShot(std::vector<std::string> arguments, int swapHz) {
  const std::string record =
      testing::TempDir() + "e2e-timed-" + std::to_string(getpid()) + ".match";
  arguments.insert(arguments.end(), {"--record", record});
  Game::Options options;
  options.arguments = std::move(arguments);
  options.swapHz = swapHz;
  options.swapCountFile = testing::TempDir() + "e2e-swaps-" + std::to_string(getpid());
  Game game(options);
  Flight flight;
  EXPECT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
  game.answer("2\n");
  EXPECT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  game.keys(fuseLengthAim());
  const std::size_t from = game.out().size();
  // Watched from before the key, so that its moment is the game's.
  std::future<std::optional<Moment>> firing = std::async(
      std::launch::async, whenFileHolds, record, std::string(" fire\n"), options.swapCountFile);
  game.keys({"space"});
  const std::optional<Moment> fired = firing.get();
  if (!fired) {
    ADD_FAILURE() << "the shot was never fired: " << game.out().substr(from);
    return flight;
  }
  EXPECT_TRUE(game.waitForOutput(FUSE_LINE, from)) << game.out().substr(from);
  flight.frames = swapsSoFar(options.swapCountFile) - fired->swaps;
  const std::optional<Moment> turned = whenFileHolds(record, "\nturn 1 ", options.swapCountFile);
  if (!turned) {
    ADD_FAILURE() << "the turn was never recorded";
    return flight;
  }
  flight.seconds = std::chrono::duration<double>(turned->written - fired->written).count();
  std::remove(options.swapCountFile.c_str());
  std::remove(record.c_str());
  EXPECT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
  flight.transcript = game.out().substr(from);
  EXPECT_EQ(game.err(), "");
  return flight;
}

class HudPaceUnderRefresh : public testing::TestWithParam<int> {};

TEST_P(HudPaceUnderRefresh, AFuseLengthFlightLastsTwoSecondsWithTheSameTranscript) {
  const Flight flight = timeTheShot({"--hud"}, GetParam());
  const double expected = FLIGHT_STEPS / HUD_PACE;
  std::cout << "flight at " << GetParam() << " Hz: " << flight.seconds << " s\n";
  EXPECT_NEAR(flight.seconds, expected, 0.05 * expected) << "at " << GetParam() << " Hz";
  EXPECT_EQ(flight.transcript, TEXTURE_TRACE + FUSE_LINE + "Green's turn.\n");
}

// 0: no swap pacing, Xvfb's own swaps.
INSTANTIATE_TEST_SUITE_P(Hz, HudPaceUnderRefresh, testing::Values(0, 30, 60, 144),
                         [](const testing::TestParamInfo<int>& hz) {
                           return hz.param == 0 ? std::string("Unpaced")
                                                : std::to_string(hz.param) + "Hz";
                         });

TEST(PlainPace, StepsOnceAFrameWhateverTheRefresh) {
  // One step a frame: at 30 swaps a second as many frames as the flight's
  // steps, give or take the frames around the two moments, and the flight
  // as long as the refresh makes it; unpaced the same transcript.
  const Flight slow = timeTheShot({}, 30);
  EXPECT_NEAR(static_cast<double>(slow.frames), FLIGHT_STEPS, 3);
  EXPECT_GE(slow.seconds, 0.95 * FLIGHT_STEPS / 30);
  EXPECT_EQ(slow.transcript, TEXTURE_TRACE + FUSE_LINE + "Green's turn.\n");
  const Flight fast = timeTheShot({}, 0);
  EXPECT_EQ(fast.transcript, slow.transcript);
}

// Records a two-player match with these arguments to path: Red's
// fuse-length aim, then the keys, until Green's turn; then the window is
// closed. The console's transcript.
std::string recordRedsShot(std::vector<std::string> arguments, const std::string& path,
                           const std::vector<std::string>& afterTheAim) {
  Game::Options options;
  options.arguments = std::move(arguments);
  options.arguments.insert(options.arguments.end(), {"--record", path});
  Game game(options);
  EXPECT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
  game.answer("2\n");
  EXPECT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  std::vector<std::string> keys = fuseLengthAim();
  keys.insert(keys.end(), afterTheAim.begin(), afterTheAim.end());
  const std::size_t from = game.out().size();
  game.keys(keys);
  EXPECT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
  game.closeWindow();
  EXPECT_EQ(game.waitExit(), 0);
  return game.out();
}

TEST(PacedRecording, ReplaysToTheSameTranscriptAtAnyPace) {
  const std::string path = testing::TempDir() + "e2e-paced-" + std::to_string(getpid()) + ".match";
  const std::string transcript =
      recordRedsShot({"--hud"}, path, {"space", "p", "period", "period", "p"});
  for (const char* pace : {"0", "1000", "240"}) {
    Game::Options options;
    options.arguments = {"--replay", path, "--pace", pace};
    options.fixedClock = false;
    Game game(options);
    EXPECT_EQ(game.waitExit(), 0) << "at --pace " << pace;
    EXPECT_EQ(game.out(), transcript) << "at --pace " << pace;
    EXPECT_EQ(game.err(), "");
  }
  std::remove(path.c_str());
}

// A match recorded with these arguments, its file's pace and how it is
// replayed.
struct PaceOfReplay {
  const char* what;
  std::vector<std::string> recordedWith;
  std::vector<std::string> replayedWith;
  double stepsPerSecond;  // the pace the replay should keep
};

void PrintTo(const PaceOfReplay& c, std::ostream* os) {
  *os << c.what;
}

class ReplayPace : public testing::TestWithParam<PaceOfReplay> {};

// Red aims, pauses, fires while paused and resumes: in the replay the shell
// flies from the moment "Resumed." is printed until its fuse runs out, 120
// steps, timed at the replay's pace.
TEST_P(ReplayPace, KeepsTheRecordedPaceUnlessToldOtherwise) {
  const PaceOfReplay& c = GetParam();
  const std::string path =
      testing::TempDir() + "e2e-replay-pace-" + std::to_string(getpid()) + ".match";
  const std::string transcript = recordRedsShot(c.recordedWith, path, {"p", "space", "p"});
  Game::Options options;
  options.arguments = c.replayedWith;
  options.arguments.insert(options.arguments.end(), {"--replay", path});
  options.fixedClock = false;
  Game game(options);
  ASSERT_TRUE(game.waitForOutput("Resumed.\n")) << game.out() << game.err();
  const auto resumed = std::chrono::steady_clock::now();
  const std::size_t from = game.out().find("Resumed.\n");
  ASSERT_TRUE(game.waitForOutput(FUSE_LINE, from)) << game.out().substr(from);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - resumed).count();
  const double expected = FLIGHT_STEPS / c.stepsPerSecond;
  std::cout << c.what << ": the replay's flight took " << seconds << " s, " << expected << " s at "
            << c.stepsPerSecond << " steps a second" << std::endl;
  EXPECT_NEAR(seconds, expected, 0.2 * expected);
  EXPECT_EQ(game.waitExit(), 0);
  EXPECT_EQ(game.out(), transcript);
  EXPECT_EQ(game.err(), "");
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplayPace,
    testing::Values(
        // The display's steady pace, kept by a replay without the display.
        PaceOfReplay{"HudRecordingReplayedPlain", {"--hud"}, {}, HUD_PACE},
        // A slower pace, kept by a replay with the display's own default.
        PaceOfReplay{"SlowRecordingReplayedWithHud", {"--hud", "--pace", "30"}, {"--hud"}, 30},
        PaceOfReplay{"PaceGivenToTheReplay", {"--hud", "--pace", "30"}, {"--pace", "120"}, 120}),
    [](const testing::TestParamInfo<PaceOfReplay>& row) { return std::string(row.param.what); });

}  // namespace
}  // namespace brakkafell::e2e
