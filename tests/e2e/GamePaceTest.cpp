// The match's pace in real time: with --hud a shell's flight lasts as long
// whatever the display's refresh, without options one step a frame as ever;
// a match recorded at one pace replays the same at another.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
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

long long swapsSoFar(const std::string& path) {
  std::ifstream in(path);
  long long swaps = 0;
  in >> swaps;
  return swaps;
}

// The moment and the swaps so far, taken together.
struct Moment {
  std::chrono::steady_clock::time_point at;
  long long swaps = 0;
};

// When the file first holds the text, polled every millisecond, with the
// swaps then; empty if it does not within the timeout.
std::optional<Moment> whenFileHolds(const std::string& path, const std::string& text,
                                    const std::string& swapCountFile) {
  const auto end = std::chrono::steady_clock::now() + seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream in(path);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (held.find(text) != std::string::npos) {
      return Moment{std::chrono::steady_clock::now(), swapsSoFar(swapCountFile)};
    }
    std::this_thread::sleep_for(milliseconds(1));
  }
  return std::nullopt;
}

// Starts a two-player match with these arguments and swap pacing, recorded,
// fires the fuse-length shot and times it from the moment the game fired
// it (its line in the record file) to the fuse's line on the console.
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
  const auto landed = std::chrono::steady_clock::now();
  flight.frames = swapsSoFar(options.swapCountFile) - fired->swaps;
  flight.seconds = std::chrono::duration<double>(landed - fired->at).count();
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

TEST(PacedRecording, ReplaysToTheSameTranscriptAtAnyPace) {
  const std::string path = testing::TempDir() + "e2e-paced-" + std::to_string(getpid()) + ".match";
  std::string transcript;
  {
    Game::Options options;
    options.arguments = {"--hud", "--record", path};
    Game game(options);
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    game.answer("2\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    std::vector<std::string> keys = fuseLengthAim();
    keys.insert(keys.end(), {"space", "p", "period", "period", "p"});
    const std::size_t from = game.out().size();
    game.keys(keys);
    ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
    game.closeWindow();
    EXPECT_EQ(game.waitExit(), 0);
    transcript = game.out();
  }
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

}  // namespace
}  // namespace brakkafell::e2e
