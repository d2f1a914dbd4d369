#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

const std::array<Vector, 8> SEAT_COLORS = {
    Vector(1.0, 0.0, 0.0), Vector(0.25, 1.0, 0.25), Vector(0.0, 0.0, 1.0), Vector(1.0, 0.0, 1.0),
    Vector(0.5, 0.0, 1.0), Vector(0.0, 1.0, 1.0),   Vector(1.0, 1.0, 0.0), Vector(1.0, 0.5, 0.0)};
const std::array<Vector, 8> DEFAULT_PLACES = {Vector(0, 0, 0), Vector(2, 0, 0), Vector(4, 0, 0),
                                              Vector(4, 0, 2), Vector(4, 0, 4), Vector(2, 0, 4),
                                              Vector(0, 0, 4), Vector(0, 0, 2)};
const char* const SEAT_NAMES[] = {"Red",    "Green", "Blue",   "Pink",
                                  "Purple", "Cyan",  "Yellow", "Orange"};
const std::string FALLBACK =
    "Reverting to default solution.  Random solution deemed impossible.\n"
    "If a random solution is still desired, restart game and try again.\n";

void expectSame(const Vector& actual, const Vector& expected, const std::string& what) {
  EXPECT_EQ(actual.x, expected.x) << what;
  EXPECT_EQ(actual.y, expected.y) << what;
  EXPECT_EQ(actual.z, expected.z) << what;
}

TEST(WorldSnap, SnapsOntoTheGridOfThirds) {
  const std::pair<double, double> cases[] = {
      {0.0, 1.0},
      {0.2, 1.0},
      {0.5, 0.6666666666666667},
      {0.9, 0.33333333333333337},
      {7.0, 8.0},
      {13.95, 13.333333333333334},
      {14.0, 15.0},
      // Its own output on a boundary stays itself.
      {1.6666666666666667, 1.6666666666666667},
  };
  for (const auto& [loc, snapped] : cases) {
    EXPECT_EQ(World::snap(loc), snapped) << loc;
  }
}

TEST(WorldSnap, HeightIndexTruncatesTheProduct) {
  const std::pair<double, int> cases[] = {
      {0.33333333333333337, 1},
      {0.6666666666666667, 2},
      {1.0, 2},
      {1.3333333333333335, 4},
      {2.0, 5},
      {14.0, 41},
  };
  for (const auto& [coord, index] : cases) {
    EXPECT_EQ(World::heightIndex(coord), index) << coord;
  }
}

// The next placement candidate drawn from the random source, as placement
// draws it: x first.
Vector nextCandidate(const double* heights) {
  const double x = World::snap(Random::draw() * Random::UNIT * 14.0);
  const double z = World::snap(Random::draw() * Random::UNIT * 14.0);
  return Vector(x, heights[World::heightIndex(z) * 45 + World::heightIndex(x)], z);
}

// Well inside the upper bound of placement.
bool inBounds(const Vector& candidate) {
  return candidate.x < 14.3 && candidate.z < 14.3;
}

// The first seed from which the draws pass the test, or 0 if none does.
template <typename Test>
std::uint32_t firstSeedWhere(Test passes) {
  for (std::uint32_t seed = 1; seed < 200000; ++seed) {
    Random::seed(seed);
    if (passes()) {
      return seed;
    }
  }
  return 0;
}

class WorldPlacement : public ::testing::Test {
 protected:
  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }

  HeadlessGL gl;
  ConsoleCapture console;
};

TEST_F(WorldPlacement, StandsTanksApartOnTheGridAtTheirMapHeights) {
  std::set<double> grid;
  for (int ip = 0; ip < 14; ++ip) {
    for (int k = 1; k <= 3; ++k) {
      grid.insert(k * World::GRID_STEP + ip);
    }
  }
  for (int players : {2, 5, 8}) {
    for (std::uint32_t seed : {1u, 1704067200u, 4000000000u}) {
      startOfRun();
      const World world = WorldProbe::seeded(players, seed);
      const double* map = world.getTerrain().getMap();
      const std::string what = std::to_string(players) + " players, seed " + std::to_string(seed);
      for (int i = 0; i < players; ++i) {
        const Tank& tank = world.getTank(i);
        const Vector loc = tank.getLoc();
        EXPECT_EQ(grid.count(loc.x), 1u) << what << ", x " << loc.x;
        EXPECT_EQ(grid.count(loc.z), 1u) << what << ", z " << loc.z;
        EXPECT_EQ(loc.y, map[World::heightIndex(loc.z) * 45 + World::heightIndex(loc.x)]) << what;
        for (int j = 0; j < i; ++j) {
          EXPECT_GT(loc.distance(world.getTank(j).getLoc()), 1.0) << what;
        }
        expectSame(tank.getColor(), SEAT_COLORS[i], what);
        EXPECT_EQ(world.getColorName(i), SEAT_NAMES[i]);
        EXPECT_EQ(world.getKills(i), 0);
        EXPECT_TRUE(tank.isAlive());
        EXPECT_EQ(tank.getPower(), 11);
      }
      EXPECT_EQ(world.getTanksLeft(), players);
      EXPECT_EQ(world.getCurrentPlayer(), 0);
      EXPECT_FALSE(world.isBulletActive());
      EXPECT_FALSE(world.isShotTaken());
    }
  }
  // Construction writes nothing.
  EXPECT_EQ(console.text(), "");
}

TEST_F(WorldPlacement, FirstTankTakesTheFirstTwoDrawsOfTheSeed) {
  startOfRun();
  const World world = WorldProbe::seeded(2, 12345u);
  Random::seed(12345u);
  expectSame(world.getTank(0).getLoc(), nextCandidate(world.getTerrain().getMap()), "tank 0");
}

TEST_F(WorldPlacement, SameSeedSamePlaces) {
  // Two runs of the game: each starts the random source afresh.
  startOfRun();
  const World first = WorldProbe::seeded(6, 99u);
  startOfRun();
  const World second = WorldProbe::seeded(6, 99u);
  for (int i = 0; i < 6; ++i) {
    expectSame(second.getTank(i).getLoc(), first.getTank(i).getLoc(), "tank " + std::to_string(i));
  }
}

TEST_F(WorldPlacement, GameSeedsWithTheClock) {
  startOfRun();
  const std::time_t before = std::time(nullptr);
  const World game(4);
  const std::time_t after = std::time(nullptr);
  bool matched = false;
  for (std::time_t t = before; t <= after && !matched; ++t) {
    startOfRun();
    const World replay = WorldProbe::seeded(4, static_cast<std::uint32_t>(t));
    matched = true;
    for (int i = 0; i < 4; ++i) {
      const Vector replayed = replay.getTank(i).getLoc();
      const Vector played = game.getTank(i).getLoc();
      matched =
          matched && replayed.x == played.x && replayed.y == played.y && replayed.z == played.z;
    }
  }
  EXPECT_TRUE(matched);
}

TEST_F(WorldPlacement, RejectsACandidateAtExactlyTheCloseness) {
  // On flat ground, find a seed whose second candidate lies exactly 1.0 from
  // the first and whose third would be accepted.
  const std::vector<double> flat(45 * 45, 0.0);
  Vector first, tooClose, accepted;
  const std::uint32_t seed = firstSeedWhere([&] {
    first = nextCandidate(flat.data());
    tooClose = nextCandidate(flat.data());
    accepted = nextCandidate(flat.data());
    return inBounds(first) && inBounds(tooClose) && inBounds(accepted) &&
           tooClose.distance(first) == 1.0 && accepted.distance(first) > 1.0;
  });
  ASSERT_NE(seed, 0u);

  const World world = WorldProbe::seeded(2, seed, World::ATTEMPT_BUDGET, flat.data());
  expectSame(world.getTank(0).getLoc(), first, "tank 0");
  expectSame(world.getTank(1).getLoc(), accepted, "tank 1");
}

TEST_F(WorldPlacement, MeasuresClosenessWithTheHeights) {
  // On a chequered map of heights 0 and 2, find a seed whose second
  // candidate lies within 1.0 of the first across the ground but farther in
  // three dimensions: it is accepted.
  std::vector<double> chequered(45 * 45);
  for (int k = 0; k < 45 * 45; ++k) {
    chequered[k] = (k / 45 + k % 45) % 2 == 0 ? 0.0 : 2.0;
  }
  const auto across = [](const Vector& a, const Vector& b) {
    return Vector(a.x, 0, a.z).distance(Vector(b.x, 0, b.z));
  };
  Vector first, second;
  const std::uint32_t seed = firstSeedWhere([&] {
    first = nextCandidate(chequered.data());
    second = nextCandidate(chequered.data());
    return inBounds(first) && inBounds(second) && across(first, second) <= 1.0 &&
           second.distance(first) > 1.0;
  });
  ASSERT_NE(seed, 0u);

  const World world = WorldProbe::seeded(2, seed, World::ATTEMPT_BUDGET, chequered.data());
  expectSame(world.getTank(0).getLoc(), first, "tank 0");
  expectSame(world.getTank(1).getLoc(), second, "tank 1");
}

TEST_F(WorldPlacement, SpentBudgetSendsEveryTankToItsDefaultPlace) {
  // Seed 7 places four tanks at their first attempts, so a budget of four is
  // just enough; any less and the attempt past the budget reverts, even when
  // it would have been accepted, and the tanks placed before it move too.
  {
    startOfRun();
    const World world = WorldProbe::seeded(4, 7u, 4);
    ASSERT_EQ(console.text(), "") << "seed 7 no longer places four tanks in four attempts";
    for (int i = 0; i < 4; ++i) {
      EXPECT_NE(world.getTank(i).getLoc(), DEFAULT_PLACES[i]);
    }
  }
  for (int budget : {3, 2, 0}) {
    console.clear();
    startOfRun();
    const World world = WorldProbe::seeded(4, 7u, budget);
    // The two lines go out with one flush.
    EXPECT_EQ(console.flushes(), std::vector<std::string>{FALLBACK}) << "budget " << budget;
    EXPECT_EQ(console.unflushed(), "");
    for (int i = 0; i < 4; ++i) {
      const std::string what = "budget " + std::to_string(budget) + ", tank " + std::to_string(i);
      expectSame(world.getTank(i).getLoc(), DEFAULT_PLACES[i], what);
      expectSame(world.getTank(i).getColor(), SEAT_COLORS[i], what);
      EXPECT_EQ(world.getKills(i), 0) << what;
      EXPECT_TRUE(world.getTank(i).isAlive()) << what;
    }
    EXPECT_EQ(world.getTanksLeft(), 4);
  }
}

TEST_F(WorldPlacement, TheHardestSeedOfAllTakesEighteenAttemptsForEightTanks) {
  // tools/placement-search tried every seed on this terrain: none needs more
  // than 18 of the 1000 attempts, so the game itself never falls back. This
  // is the first seed that needs 18: eight tanks in 18 attempts, not in 17.
  constexpr std::uint32_t HARDEST = 264674503u;
  startOfRun();
  {
    const World world = WorldProbe::seeded(8, HARDEST, 18);
    EXPECT_EQ(console.text(), "");
  }
  startOfRun();
  const World world = WorldProbe::seeded(8, HARDEST, 17);
  EXPECT_EQ(console.flushes(), std::vector<std::string>{FALLBACK});
}

TEST_F(WorldPlacement, DefaultPlacesOfAllEightSeats) {
  const World world = WorldProbe::seeded(8, 7u, 0);
  for (int i = 0; i < 8; ++i) {
    expectSame(world.getTank(i).getLoc(), DEFAULT_PLACES[i], SEAT_NAMES[i]);
    expectSame(world.getTank(i).getColor(), SEAT_COLORS[i], SEAT_NAMES[i]);
  }
}

}  // namespace
}  // namespace brakkafell::test
