#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <memory>
#include <sstream>

#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "LevelRun.h"
#include "WorldProbe.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

constexpr int PLACEMENTS = 100;
constexpr int SHOTS = 8;

struct Curve {
  ComputerLevel level;
  const char* name;
  // Of the first PLACEMENTS placements with a hitting aim, how many the
  // level has hit by shot k (k = 1..SHOTS).
  std::array<int, SHOTS> hitBy;
  // Of the consecutive misses at the target, how many there were and in how
  // many the later landed nearer it: the shots walk in.
  int missPairs;
  int nearer;
};

void PrintTo(const Curve& curve, std::ostream* out) {
  *out << curve.name;
}

class LevelCurve : public ::testing::TestWithParam<Curve> {};

// The same match, the same shots: the curve is exact, not a statistic.
TEST_P(LevelCurve, OnTheFirstHundredPlacementsIsAsMeasured) {
  HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  CueRecorder cues;
  std::stringbuf discard;
  std::streambuf* console = std::cout.rdbuf(&discard);

  std::array<int, SHOTS> hitBy{};
  int accepted = 0;
  int suicides = 0;
  int mismatches = 0;
  int missPairs = 0;
  int nearer = 0;
  for (int index = 1; accepted < PLACEMENTS; ++index) {
    Random::seed(1);
    std::unique_ptr<World> world = WorldProbe::newSeeded(2, placementSeed(index));
    if (!hittingAimExists(*world, 0, 1)) {
      continue;
    }
    ++accepted;
    const LevelRun run = runLevel(*world, GetParam().level, SHOTS);
    suicides += run.suicides;
    mismatches += run.mismatches;
    const std::size_t misses = run.landings.size() - (run.firstHit > 0 ? 1 : 0);
    for (std::size_t i = 1; i < misses; ++i) {
      ++missPairs;
      nearer += run.landings[i] < run.landings[i - 1] ? 1 : 0;
    }
    for (int k = run.firstHit; k >= 1 && k <= SHOTS; ++k) {
      ++hitBy[static_cast<std::size_t>(k - 1)];
    }
    cues.clear();
  }
  std::cout.rdbuf(console);

  EXPECT_EQ(hitBy, GetParam().hitBy);
  EXPECT_EQ(missPairs, GetParam().missPairs);
  EXPECT_EQ(nearer, GetParam().nearer);
  EXPECT_EQ(suicides, 0);
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, LevelCurve,
    ::testing::Values(
        Curve{ComputerLevel::Easy, "easy", {5, 9, 16, 28, 35, 47, 57, 68}, 440, 381},
        Curve{ComputerLevel::Normal, "normal", {19, 41, 63, 80, 90, 96, 98, 100}, 132, 126},
        Curve{ComputerLevel::Hard, "hard", {39, 77, 95, 100, 100, 100, 100, 100}, 28, 28}),
    [](const ::testing::TestParamInfo<Curve>& test) { return test.param.name; });

}  // namespace
}  // namespace brakkafell::test
