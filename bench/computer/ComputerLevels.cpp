// The computer's levels, measured: over seeded two-tank placements in which
// some aim the keys reach hits the target, the share of placements where each
// level has hit by its k-th shot; the suicides over the computer's shots; and
// how long its plans took. Run it on the optimised build:
//   cmake --preset bench && cmake --build --preset bench --target computer_levels
//   build/bench/bench/computer/computer_levels [placements [shots]]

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
#include "geometry/Random.h"
#include "sound/CueSink.h"
#include "sound/SoundCue.h"

namespace brakkafell {
namespace {

// Cues go nowhere: the measurement plays nothing.
class Silence : public CueSink {
 public:
  // Has to be overridden because run() hands this sink to redirectCues; both arguments are
  // dropped.
  void take(std::string_view, CueMode) override {}
};

// The plans are made in slices, as the game makes them between ticks.
constexpr std::chrono::microseconds SLICE(1000);

// A seed gives the same starting world on each call, because the shared random source is reset
// first. run() relies on this when it builds one placement again for the aim check and for each
// level.
std::unique_ptr<World> placement(std::uint32_t seed) {
  // The random source as a run of the game finds it, for the game's terrain.
  Random::seed(1);
  return WorldProbe::newSeeded(2, seed);
}

// Takes its values by copy, so sorting leaves the caller's order alone. The index is q times the
// count, rounded down and held to the last element: of 200 values, q 0.5 picks index 100, and q
// 1.0 gives 200, cut to 199, the maximum. An empty list gives 0.
double quantile(std::vector<double> values, double q) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t index =
      std::min(values.size() - 1, static_cast<std::size_t>(q * static_cast<double>(values.size())));
  return values[index];
}

// Returns 1 when there is no GL context and 0 after a full report. It works in two phases:
// accepted placements played by all three levels, which fill the hit table, then further runs that
// only add to the shot, suicide and timing figures.
int run(int placements, int shots, int suicideShots) {
  test::HeadlessGL gl;
  if (!gl.ok()) {
    std::cout << "no headless OpenGL context: " << gl.error() << std::endl;
    return 1;
  }
  Silence silence;
  // The sink is a local object, so the redirect has to be undone before this function returns.
  redirectCues(&silence);
  std::stringbuf discard;
  // From here to the restore below, anything written to std::cout is discarded. The old buffer is
  // kept because the report needs it again.
  std::streambuf* console = std::cout.rdbuf(&discard);

  const std::array<ComputerLevel, 3> levels{ComputerLevel::Easy, ComputerLevel::Normal,
                                            ComputerLevel::Hard};
  const std::array<const char*, 3> names{"easy", "normal", "hard"};
  std::array<std::vector<int>, 3> hitBy;
  for (auto& counts : hitBy) {
    // One slot more than there are shots, so that shot k is found at index k; slot 0 stays unused.
    counts.assign(static_cast<std::size_t>(shots) + 1, 0);
  }
  std::vector<double> planSeconds;
  std::vector<double> planCpuSeconds;
  double longestCall = 0;
  double longestCallCpu = 0;
  std::vector<double> operations;
  int totalShots = 0;
  int suicides = 0;
  int mismatches = 0;
  int accepted = 0;
  int rejected = 0;
  int index = 0;
  while (accepted < placements) {
    // The index also advances on rejected placements and carries on into the second loop, so no
    // index is used twice.
    const std::uint32_t seed = test::placementSeed(++index);
    {
      // This world serves the aim check alone and is destroyed at the end of the block; each level
      // run gets a newly built one.
      const std::unique_ptr<World> world = placement(seed);
      if (!test::hittingAimExists(*world, 0, 1)) {
        ++rejected;
        continue;
      }
    }
    ++accepted;
    // All levels play the same placements, so their shares can be compared directly.
    for (std::size_t l = 0; l < levels.size(); ++l) {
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
      // firstHit counts from 1, and a value of 0 or less adds nothing. The table is cumulative:
      // with 8 shots, a first hit on shot 3 raises slots 3 to 8, so a level's share can't fall as
      // k grows.
      if (result.firstHit > 0) {
        for (int k = result.firstHit; k <= shots; ++k) {
          ++hitBy[l][static_cast<std::size_t>(k)];
        }
      }
    }
  }
  // More shots for the suicide count, on placements of every kind.
  int round = 0;
  // Shots from the first phase count towards this goal, so the loop may not run at all. The goal
  // is tested between runs only, so the total can end above it. These runs stay out of hitBy,
  // whose shares are over accepted placements.
  while (totalShots < suicideShots) {
    const std::unique_ptr<World> world = placement(test::placementSeed(++index));
    // The levels take turns: easy, normal, hard, then easy again.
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
  }
  // Must happen before the report, which would otherwise be discarded, and before discard is
  // destroyed, which would leave std::cout pointing at a dead buffer.
  std::cout.rdbuf(console);
  redirectCues(nullptr);

  // Accepted plus rejected is the number of placements tried in the first phase.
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
      // The first loop ends with exactly this many accepted placements, so it is the right
      // divisor: 450 hits in 1000 placements print as 45.0%.
      std::printf("%6.1f%%", 100.0 * hitBy[l][static_cast<std::size_t>(k)] / placements);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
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
  std::printf(
      "operations per plan (Fire included): median %.0f, 99th percentile %.0f, maximum %.0f\n",
      quantile(operations, 0.5), quantile(operations, 0.99), quantile(operations, 1.0));
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace brakkafell

int main(int argc, char** argv) {
  // atoi turns text that isn't a number into 0, which the check below refuses for placements and
  // shots. For the third argument 0 is allowed and means no second phase.
  const int placements = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int shots = argc > 2 ? std::atoi(argv[2]) : 8;
  const int suicideShots = argc > 3 ? std::atoi(argv[3]) : 10000;
  if (placements < 1 || shots < 1 || suicideShots < 0) {
    std::cout << "usage: computer_levels [placements [shots [suicide shots]]]" << std::endl;
    return 2;
  }
  return brakkafell::run(placements, shots, suicideShots);
}
