// The computer's levels, measured: over seeded two-tank placements in which
// some aim the keys reach hits the target, the share of placements where each
// level has hit by its k-th shot; the suicides over the computer's shots; and
// how long its plans took. Run it on the optimised build:
//   cmake --preset bench && cmake --build --preset bench --target computer_levels
//   build/bench/bench/computer/computer_levels [placements [shots]]

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "LevelRun.h"
#include "WorldProbe.h"
#include "computer/ComputerLevel.h"
#include "computer/ComputerPlayer.h"
#include "geometry/Random.h"
#include "sound/CueSink.h"
#include "sound/SoundCue.h"

namespace brakkafell {
namespace {

// Cues go nowhere: the measurement plays nothing.
class Silence : public CueSink {
 public:
  // Both arguments go unnamed and unused: a cue that reaches this sink is simply dropped.
  void take(std::string_view, CueMode) override {}
};

// The plans are made in slices of the game's, one a tick.
constexpr std::chrono::microseconds SLICE(2000);
// Whole matches of three to eight computer seats, for the ticks' times.
constexpr int MATCHES = 60;

std::unique_ptr<World> placement(std::uint32_t seed) {
  // The random source as a run of the game finds it, for the game's terrain.
  Random::seed(1);
  // The same seed builds the same two-tank match again, which run() relies on: it asks for a
  // placement once to examine it and once more for each level. The caller owns the World.
  return WorldProbe::newSeeded(2, seed);
}

// The element at position q * n of the sorted values, rounded down, with no interpolation. Of 10
// values, q = 0.5 picks index 5, the sixth smallest, while q = 1.0 gives 10, which the clamp turns
// into index 9, the maximum. The vector comes by value, so sorting leaves the caller's order
// alone. An empty one yields 0.
double quantile(std::vector<double> values, double q) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t index =
      std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())));
  return values[index];
}

// CPU time used by the calling thread alone, so time spent descheduled or in other threads is not
// in it. Only the difference of two readings is of use.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Whole matches of computer seats only, three to eight of them at mixed
// levels, each tick of planning timed as the driver makes it: the tick that
// sees the turn begin starts it and plans a slice, the others plan a slice.
void timeMatchTicks(int matches, std::vector<double>& wall, std::vector<double>& cpu) {
  using Clock = std::chrono::steady_clock;
  const std::array<ComputerLevel, 3> levels{ComputerLevel::Easy, ComputerLevel::Normal,
                                            ComputerLevel::Hard};
  // A handler that does nothing is in place while the matches run; the nullptr after the loop
  // withdraws it.
  WorldProbe::setExitHandler([](int) {});
  for (int m = 0; m < matches; ++m) {
    // m % 6 runs from 0 to 5, so the seats go from 3 to 8 and start over: match 7 has 3 + 1 = 4.
    const int players = 3 + m % 6;
    Random::seed(1);
    const std::unique_ptr<World> world =
        WorldProbe::newSeeded(players, test::placementSeed(m + 5000));
    std::vector<ComputerPlayer> computers;
    for (int seat = 0; seat < players; ++seat) {
      // Adding m shifts the levels by one seat from match to match: seat 0 is Easy in match 0 and
      // Normal in match 1. With at least three seats, each match has all three levels.
      computers.emplace_back(seat, levels[static_cast<std::size_t>(seat + m) % 3],
                             world->getPlacementSeed());
    }
    // The cap of 60 turns ends a match that the computers do not decide among themselves.
    for (int turn = 0; turn < 60 && world->getTanksLeft() > 1; ++turn) {
      const int seat = world->getCurrentPlayer();
      ComputerPlayer& computer = computers[static_cast<std::size_t>(seat)];
      // Both clocks start before beginTurn, so the first sample of a turn holds its cost as well
      // as that of the first slice.
      Clock::time_point start = Clock::now();
      double startCpu = threadCpuSeconds();
      computer.beginTurn(*world);
      // plan() is called at least once, and each call leaves one sample in both vectors. The
      // clocks are read again only after the samples are stored, which keeps the vectors' growth
      // out of the next tick.
      for (bool ready = false; !ready;) {
        ready = computer.plan(SLICE);
        wall.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        cpu.push_back(threadCpuSeconds() - startCpu);
        start = Clock::now();
        startCpu = threadCpuSeconds();
      }
      // The operations are applied only once the plan is complete, in the order planned, and
      // outside the timing.
      for (const MatchOperation operation : computer.operations()) {
        world->perform(operation);
      }
      test::stepUntilShellEnds(*world);
      // The end of the shell need not be the end of the turn, so the World is stepped until
      // another seat is current. The check on the tanks left stops the wait when the match is
      // decided and no other turn has to come.
      while (world->getTanksLeft() > 1 && world->getCurrentPlayer() == seat) {
        world->step();
      }
      // A destroyed tank may hold the turn for a while; stepping past it means that beginTurn
      // above meets a living seat.
      while (world->getTanksLeft() > 1 && !world->getTank(world->getCurrentPlayer()).isAlive()) {
        world->step();
      }
    }
  }
  WorldProbe::setExitHandler(nullptr);
}

int run(int placements, int shots, int suicideShots) {
  // Declared first and so destroyed last: the context outlives each World made below.
  test::HeadlessGL gl;
  if (!gl.ok()) {
    std::cout << "no headless OpenGL context: " << gl.error() << std::endl;
    return 1;
  }
  Silence silence;
  // The sink is a local object, so the redirection has to be undone before this function returns.
  redirectCues(&silence);
  std::stringbuf discard;
  // From here on, what is written to std::cout collects in discard. printf does not pass through
  // this buffer and is not silenced by it.
  std::streambuf* console = std::cout.rdbuf(&discard);

  const std::array<ComputerLevel, 3> levels{ComputerLevel::Easy, ComputerLevel::Normal,
                                            ComputerLevel::Hard};
  const std::array<const char*, 3> names{"easy", "normal", "hard"};
  std::array<std::vector<int>, 3> hitBy;
  for (auto& counts : hitBy) {
    // One entry more than there are shots, so that shot k is entry k; entry 0 stays unused.
    counts.assign(static_cast<std::size_t>(shots) + 1, 0);
  }
  std::vector<double> planSeconds;
  std::vector<double> planCpuSeconds;
  double longestCall = 0;
  double longestCallCpu = 0;
  std::vector<double> operations;
  std::vector<double> ticks;
  std::vector<double> tickCpu;
  // Consecutive misses at the target, and those where the later landed nearer.
  std::array<int, 3> missPairs{};
  std::array<int, 3> nearerPairs{};
  // Hard's third shots: how far each landed from the target (a hit: 0).
  std::vector<double> hardThird;
  int totalShots = 0;
  int suicides = 0;
  int mismatches = 0;
  int accepted = 0;
  int rejected = 0;
  int index = 0;
  while (accepted < placements) {
    const std::uint32_t seed = test::placementSeed(++index);
    {
      // This World serves the search for a hitting aim only. It is gone before the levels run, so
      // nothing the search did to it can reach them.
      const std::unique_ptr<World> world = placement(seed);
      if (!test::hittingAimExists(*world, 0, 1)) {
        ++rejected;
        continue;
      }
    }
    ++accepted;
    for (std::size_t l = 0; l < levels.size(); ++l) {
      // A fresh World from the same seed for each level: all three face the same placement,
      // untouched by the shots of the level before.
      const std::unique_ptr<World> world = placement(seed);
      const test::LevelRun result = test::runLevel(*world, levels[l], shots, SLICE);
      totalShots += result.shots;
      suicides += result.suicides;
      mismatches += result.mismatches;
      planSeconds.insert(planSeconds.end(), result.planSeconds.begin(), result.planSeconds.end());
      planCpuSeconds.insert(planCpuSeconds.end(), result.planCpuSeconds.begin(),
                            result.planCpuSeconds.end());
      longestCall = std::max(longestCall, result.longestCallSeconds);
      longestCallCpu = std::max(longestCallCpu, result.longestCallCpuSeconds);
      operations.insert(operations.end(), result.operations.begin(), result.operations.end());
      ticks.insert(ticks.end(), result.tickSeconds.begin(), result.tickSeconds.end());
      tickCpu.insert(tickCpu.end(), result.tickCpuSeconds.begin(), result.tickCpuSeconds.end());
      // A hit counts as the last landing and is left out. With four landings and a hit, misses is
      // 3 and the loop compares two pairs; with none or one miss it compares nothing.
      const std::size_t misses = result.landings.size() - (result.firstHit > 0 ? 1 : 0);
      for (std::size_t i = 1; i < misses; ++i) {
        ++missPairs[l];
        // Landing at an equal distance does not count as nearer.
        nearerPairs[l] += result.landings[i] < result.landings[i - 1] ? 1 : 0;
      }
      // A run with fewer than three landings adds nothing, so the figures for the third shot cover
      // only the runs that got that far.
      if (levels[l] == ComputerLevel::Hard && result.landings.size() >= 3) {
        hardThird.push_back(result.landings[2]);
      }
      if (result.firstHit > 0) {
        // The counts are cumulative: with 8 shots, a first hit at shot 3 raises entries 3 to 8,
        // and entry k ends up as the number of placements hit at shot k or earlier.
        for (int k = result.firstHit; k <= shots; ++k) {
          ++hitBy[l][static_cast<std::size_t>(k)];
        }
      }
    }
  }
  // More shots for the suicide count, on placements of every kind.
  int round = 0;
  // The shots fired above count towards the goal, so this loop may not run at all, and its last
  // run may overshoot. The index carries on, which gives new placements, and the levels take
  // turns. hitBy, the pairs of misses and hardThird are left alone: their shares stay relative to
  // the accepted placements.
  while (totalShots < suicideShots) {
    const std::unique_ptr<World> world = placement(test::placementSeed(++index));
    const test::LevelRun result = test::runLevel(*world, levels[round++ % 3], shots, SLICE);
    totalShots += result.shots;
    suicides += result.suicides;
    mismatches += result.mismatches;
    planSeconds.insert(planSeconds.end(), result.planSeconds.begin(), result.planSeconds.end());
    planCpuSeconds.insert(planCpuSeconds.end(), result.planCpuSeconds.begin(),
                          result.planCpuSeconds.end());
    longestCall = std::max(longestCall, result.longestCallSeconds);
    longestCallCpu = std::max(longestCallCpu, result.longestCallCpuSeconds);
    operations.insert(operations.end(), result.operations.begin(), result.operations.end());
    ticks.insert(ticks.end(), result.tickSeconds.begin(), result.tickSeconds.end());
    tickCpu.insert(tickCpu.end(), result.tickCpuSeconds.begin(), result.tickCpuSeconds.end());
  }
  std::vector<double> matchTicks;
  std::vector<double> matchTickCpu;
  timeMatchTicks(MATCHES, matchTicks, matchTickCpu);
  // The console must be back before the results are printed, and before discard goes out of scope,
  // or std::cout would keep a pointer to a dead buffer.
  std::cout.rdbuf(console);
  redirectCues(nullptr);

  std::cout << placements << " placements with a hitting aim (the first " << placements + rejected
            << " placements, " << rejected << " without one left out)" << std::endl;
  std::cout << "share that has hit by shot k:" << std::endl;
  std::cout << "level  ";
  for (int k = 1; k <= shots; ++k) {
    std::printf("%7d", k);
  }
  std::cout << std::endl;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    std::printf("%-7s", names[l]);
    for (int k = 1; k <= shots; ++k) {
      // Starting with 100.0 makes the division one of doubles: 25 hits in 40 placements print as
      // 62.5%. main() has made sure that placements is at least 1.
      std::printf("%6.1f%%", 100.0 * hitBy[l][static_cast<std::size_t>(k)] / placements);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  std::cout << "walking in: of consecutive misses at the target, the later landed nearer:"
            << std::endl;
  for (std::size_t l = 0; l < levels.size(); ++l) {
    // Without a single pair, as when shots is 1, the share prints as 0.0 instead of dividing by
    // zero.
    std::printf("%-7s%6.1f%% of %d\n", names[l],
                missPairs[l] > 0 ? 100.0 * nearerPairs[l] / missPairs[l] : 0.0, missPairs[l]);
  }
  // The exact comparison works because a hit is entered as 0 itself, not as a small distance.
  const auto hits = static_cast<std::size_t>(std::count(hardThird.begin(), hardThird.end(), 0.0));
  std::printf(
      "hard's third shots: %zu, %zu hits; distance from the target's centre: median %.2f, 90th "
      "percentile %.2f, maximum %.2f\n",
      hardThird.size(), hits, quantile(hardThird, 0.5), quantile(hardThird, 0.9),
      quantile(hardThird, 1.0));
  std::cout << "suicides: " << suicides << " in " << totalShots << " computer shots" << std::endl;
  std::cout << "planned outcome different from the World's: " << mismatches << std::endl;
  std::printf(
      "plan time over %zu plans: median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms\n",
      planSeconds.size(), 1e3 * quantile(planSeconds, 0.5), 1e3 * quantile(planSeconds, 0.99),
      1e3 * quantile(planSeconds, 1.0));
  std::printf("plan CPU time: median %.2f ms, 99th percentile %.2f ms, maximum %.2f ms\n",
              1e3 * quantile(planCpuSeconds, 0.5), 1e3 * quantile(planCpuSeconds, 0.99),
              1e3 * quantile(planCpuSeconds, 1.0));
  std::printf("longest call of plan() with %lld us slices: %.2f ms, %.2f ms of CPU\n",
              static_cast<long long>(SLICE.count()), 1e3 * longestCall, 1e3 * longestCallCpu);
  // Limits are in seconds, like the samples, and a value equal to the limit is not over it. The
  // count is a signed difference type, hence %td below.
  const auto over = [](const std::vector<double>& values, double limit) {
    return std::count_if(values.begin(), values.end(), [&](double v) { return v > limit; });
  };
  // The list holds pointers, so the sample vectors are not copied into it. The first two rows come
  // from the level runs, the last two from timeMatchTicks.
  for (const auto& [name, values] :
       {std::pair<const char*, const std::vector<double>*>{"wall", &ticks},
        std::pair<const char*, const std::vector<double>*>{"CPU", &tickCpu},
        std::pair<const char*, const std::vector<double>*>{"wall, whole matches", &matchTicks},
        std::pair<const char*, const std::vector<double>*>{"CPU, whole matches", &matchTickCpu}}) {
    std::printf(
        "planning ticks (%s) over %zu: median %.2f ms, 90th %.2f, 99th %.2f, 99.9th %.2f, maximum "
        "%.2f; over 2 ms %td, over 3 ms %td\n",
        name, values->size(), 1e3 * quantile(*values, 0.5), 1e3 * quantile(*values, 0.9),
        1e3 * quantile(*values, 0.99), 1e3 * quantile(*values, 0.999), 1e3 * quantile(*values, 1.0),
        over(*values, 2e-3), over(*values, 3e-3));
  }
  std::printf(
      "operations per plan (Fire included): median %.0f, 99th percentile %.0f, maximum %.0f\n",
      quantile(operations, 0.5), quantile(operations, 0.99), quantile(operations, 1.0));
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace brakkafell

int main(int argc, char** argv) {
  // atoi turns text that is no number into 0, which the check below refuses for the first two
  // arguments. For the third, 0 is valid and means no extra shots.
  const int placements = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int shots = argc > 2 ? std::atoi(argv[2]) : 8;
  const int suicideShots = argc > 3 ? std::atoi(argv[3]) : 10000;
  if (placements < 1 || shots < 1 || suicideShots < 0) {
    std::cout << "usage: computer_levels [placements [shots [suicide shots]]]" << std::endl;
    return 2;
  }
  return brakkafell::run(placements, shots, suicideShots);
}
