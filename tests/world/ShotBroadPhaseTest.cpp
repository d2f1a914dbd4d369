#include "world/ShotBroadPhase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "ShotSampler.h"
#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "combatants/Bullet.h"
#include "geometry/SegmentDistance.h"
#include "terrain/Terrain.h"
#include "terrain/Triangle.h"
#include "world/ShotContact.h"

namespace brakkafell::test {
namespace {

std::uint64_t bitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The same answer to the bit, NaN times (zero speed) included.
::testing::AssertionResult sameContact(const std::optional<double>& full,
                                       const std::optional<double>& culled) {
  if (full.has_value() != culled.has_value()) {
    return ::testing::AssertionFailure()
           << "full pass " << (full ? "found contact" : "found none") << ", culled pass "
           << (culled ? "found contact" : "found none");
  }
  if (full && bitsOf(*full) != bitsOf(*culled)) {
    return ::testing::AssertionFailure()
           << "times differ: full " << *full << ", culled " << *culled;
  }
  return ::testing::AssertionSuccess();
}

std::string describe(const Bullet& shell, int step) {
  std::ostringstream out;
  out.precision(17);
  const Vector S = shell.getLoc();
  const Vector U = shell.getVel();
  out << "step " << step << " from (" << S.x << ", " << S.y << ", " << S.z << ") by (" << U.x
      << ", " << U.y << ", " << U.z << ")";
  return out.str();
}

// ---- One facet, each rule and the parallel answer ----

struct LoneFacetCase {
  const char* name;
  Vector loc;
  Vector vel;
  bool mayTouch;
};

void PrintTo(const LoneFacetCase& c, std::ostream* out) {
  *out << c.name;
}

class LoneFacet : public IdentityFacet, public ::testing::WithParamInterface<LoneFacetCase> {};

// The identity facet's edge from corner 2 to corner 0 has 2A - B = (2, 0, 0).
TEST_P(LoneFacet, RulesOutOnlyWhatCannotTouch) {
  const LoneFacetCase& c = GetParam();
  const ShotBroadPhase broadPhase(facet.get(), 1);
  const Bullet shell(c.loc, c.vel);
  const StepPath path(shell);
  const ShotBroadPhase::Sweep sweep(path);

  EXPECT_EQ(broadPhase.facetMayTouch(0, sweep), c.mayTouch);
  EXPECT_EQ(broadPhase.blockMayTouch(0, sweep), c.mayTouch);
  const std::optional<double> full = facetContactTime(*facet, shell, path);
  if (full) {
    EXPECT_TRUE(c.mayTouch) << "a facet in contact must never be ruled out";
  }
  EXPECT_TRUE(sameContact(earliestFacetContact(facet.get(), 1, shell, path, nullptr),
                          earliestFacetContact(facet.get(), 1, shell, path, &broadPhase)));
}

const LoneFacetCase LONE_FACET_CASES[] = {
    {"FarAbove", {0.25, 5, 0.25}, {0.1, 0, 0}, false},
    {"DownOntoTheFace", {0.25, 0.5, 0.25}, {0, -0.6, 0}, true},
    {"FaceBeyondTheStep", {0.25, 0.5, 0.25}, {0, -0.4, 0}, false},
    {"SkimsAnEdge", {0.5, 0.01, -0.5}, {0, 0, 0.8}, true},
    {"PassesJustOutOfReach", {0.5, 0.05, -0.5}, {0, 0, 0.8}, false},
    // Exactly along edge 2-0, far beyond the facet, with S - D on 2A - B: the
    // segment routine's parallel answer names that point and the edge rule
    // reports contact, so the segment's own box must not decide alone.
    {"ParallelAnswerReachesBack", {2.5, 0.01, 0}, {0.5, 0, 0}, true},
    {"ParallelAnswerTooFar", {5, 0.01, 0}, {0.5, 0, 0}, false},
    {"AtRestOnACorner", {0, 0.01, 0}, {0, 0, 0}, true},
    {"AtRestAway", {3, 0.01, 3}, {0, 0, 0}, false},
    {"InfiniteVelocity", {3, 3, 3}, {std::numeric_limits<double>::infinity(), 0, 0}, true},
    {"NaNPosition", {std::numeric_limits<double>::quiet_NaN(), 3, 3}, {0.1, 0, 0}, true},
    {"BeyondThePathLimit", {3, 3, 3}, {0, -2e6, 0}, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, LoneFacet, ::testing::ValuesIn(LONE_FACET_CASES),
                         [](const ::testing::TestParamInfo<LoneFacetCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(LoneFacet, ParallelAnswerIsAContactAwayFromTheFacet) {
  // The case above is a real contact, not a conservative guess.
  const Bullet shell(Vector(2.5, 0.01, 0), Vector(0.5, 0, 0));
  const StepPath path(shell);
  double alpha = 0;
  double beta = 0;
  lineLineMinimumDistance(path.S, path.E, facet->getVertices()[2], facet->getVertices()[0], alpha,
                          beta);
  EXPECT_EQ(alpha, -1.0);
  EXPECT_EQ(beta, -1.0);
  EXPECT_TRUE(edgeContactTime(*facet, path).has_value());
  EXPECT_TRUE(earliestFacetContact(facet.get(), 1, shell, path, nullptr).has_value());
}

TEST_F(LoneFacet, FacetWithoutAFrameIsAlwaysExamined) {
  // Collinear corners keep the identity frame and an empty outline: nothing
  // bounds where the face rule could fire, so no path rules it out.
  const Triangle facets[] = {Triangle(Vector(0, 0, 0), Vector(1, 0, 0), Vector(2, 0, 0)),
                             Triangle()};
  const ShotBroadPhase broadPhase(facets, 2);
  const Bullet shell(Vector(50, 50, 50), Vector(0.1, 0, 0));
  const ShotBroadPhase::Sweep sweep{StepPath(shell)};
  EXPECT_TRUE(broadPhase.facetMayTouch(0, sweep));
  EXPECT_TRUE(broadPhase.facetMayTouch(1, sweep));
}

TEST_F(LoneFacet, OtherFacetsThanItsOwnGetTheFullPass) {
  // A broad phase built for one facet array says nothing about another.
  const Triangle near(Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0));
  const Triangle far(Vector(10, 0, 10), Vector(10, 0, 11), Vector(11, 0, 10));
  const ShotBroadPhase broadPhase(&far, 1);
  const Bullet shell(Vector(0.25, 0.5, 0.25), Vector(0, -0.6, 0));
  const StepPath path(shell);
  EXPECT_FALSE(broadPhase.covers(&near, 1));
  EXPECT_TRUE(earliestFacetContact(&near, 1, shell, path, &broadPhase).has_value());
}

// ---- The real terrain, seeded random shots ----

struct ShotFamily {
  ShotKind kind;
  int shots;
  // Steps with contact the family must produce, so that it tests something.
  int leastContacts;
};

void PrintTo(const ShotFamily& f, std::ostream* out) {
  *out << nameOf(f.kind);
}

class CulledPassOnTheTerrain : public ::testing::TestWithParam<ShotFamily> {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    startOfRun();
    terrain = std::make_unique<Terrain>();
    broadPhase = std::make_unique<ShotBroadPhase>(terrain->getGrid(), terrain->getGridSize());
  }

  HeadlessGL gl;
  std::unique_ptr<Terrain> terrain;
  std::unique_ptr<ShotBroadPhase> broadPhase;
};

// Every step of every shot through both passes: the same contact, the same
// time to the bit. Shells fly on through whatever they meet, so steps near
// and under the ground are compared as well as free flight.
TEST_P(CulledPassOnTheTerrain, FindsWhatTheFullPassFinds) {
  const ShotFamily& family = GetParam();
  const Triangle* facets = terrain->getGrid();
  const int count = terrain->getGridSize();
  ShotSampler sampler(*terrain, 0x5eed0000u + static_cast<unsigned>(family.kind));

  int steps = 0;
  int contacts = 0;
  for (int shot = 0; shot < family.shots; ++shot) {
    SampledShot sampled = sampler.next(family.kind);
    for (int step = 0; step < sampled.steps; ++step) {
      const Bullet& shell = sampled.shell;
      const StepPath path(shell);
      const std::optional<double> full = earliestFacetContact(facets, count, shell, path, nullptr);
      const std::optional<double> culled =
          earliestFacetContact(facets, count, shell, path, broadPhase.get());
      ASSERT_TRUE(sameContact(full, culled)) << "shot " << shot << ", " << describe(shell, step);
      ++steps;
      contacts += full ? 1 : 0;
      if (shell.getLoc().y < -2) {
        break;  // deep under the ground: nothing left to meet
      }
      ShotSampler::advance(sampled);
    }
  }
  std::cout << nameOf(family.kind) << ": " << family.shots << " shots, " << steps
            << " steps compared, " << contacts << " with contact" << std::endl;
  EXPECT_GE(contacts, family.leastContacts);
}

// Sized to keep each family to a few seconds under the sanitizers; the
// benchmark's checking mode (world_bench --check-boxes) runs many more.
const ShotFamily FAMILIES[] = {
    {ShotKind::Lobbed, 20, 5},     {ShotKind::SteepAndFast, 60, 30},
    {ShotKind::RimSlide, 40, 150}, {ShotKind::EdgeParallel, 300, 150},
    {ShotKind::AtRest, 200, 150},  {ShotKind::HighOverhead, 20, 0},
    {ShotKind::NotFinite, 100, 0},
};

INSTANTIATE_TEST_SUITE_P(Families, CulledPassOnTheTerrain, ::testing::ValuesIn(FAMILIES),
                         [](const ::testing::TestParamInfo<ShotFamily>& test) {
                           return std::string(nameOf(test.param.kind));
                         });

// Shots along an edge with S - D near 2A - B meet facets that their segment
// never comes near: the case a box around the segment alone would get wrong.
TEST_F(CulledPassOnTheTerrain, ParallelShotsMeetFacetsFarFromTheirPath) {
  const Triangle* facets = terrain->getGrid();
  const int count = terrain->getGridSize();
  ShotSampler sampler(*terrain, 0x9a7a11e1u);
  int farContacts = 0;
  for (int shot = 0; shot < 100; ++shot) {
    const SampledShot sampled = sampler.next(ShotKind::EdgeParallel);
    const StepPath path(sampled.shell);
    for (int f = 0; f < count; ++f) {
      if (!facetContactTime(facets[f], sampled.shell, path)) {
        continue;
      }
      // Farther than every reach from the segment's box in some axis.
      const std::array<Vector, 3>& v = facets[f].getVertices();
      bool far = false;
      for (int i = 0; i < 3; ++i) {
        const double lo = std::min({v[0][i], v[1][i], v[2][i]});
        const double hi = std::max({v[0][i], v[1][i], v[2][i]});
        const double pathLo = std::min(path.S[i], path.E[i]);
        const double pathHi = std::max(path.S[i], path.E[i]);
        far = far || pathLo > hi + 0.05 || pathHi < lo - 0.05;
      }
      farContacts += far ? 1 : 0;
    }
  }
  EXPECT_GT(farContacts, 0);
}

// ---- A facet soup ----

// The terrain's neighbours share corners, so a block's box hardly depends on
// any one facet. Here the facets are random, steep and obtuse, and the last
// of each block lies far from the rest of its block: shells dropped and aimed
// onto every facet must meet in the culled pass what they meet in the full.
TEST(CulledPassOnAFacetSoup, FindsWhatTheFullPassFinds) {
  HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  constexpr int BLOCK = ShotBroadPhase::BLOCK_SIZE;
  constexpr int COUNT = 3 * BLOCK + 10;
  std::mt19937_64 random(0x50c9u);
  const auto uniform = [&random](double lo, double hi) {
    const double unit = static_cast<double>(random() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * unit;
  };
  const auto point = [&uniform](const Vector& centre, double spread) {
    const double x = uniform(-spread, spread);
    const double y = uniform(-spread, spread);
    const double z = uniform(-spread, spread);
    return Vector(centre.x + x, centre.y + y, centre.z + z);
  };
  std::vector<Triangle> facets;
  facets.reserve(COUNT);
  for (int f = 0; f < COUNT; ++f) {
    const bool last = f % BLOCK == BLOCK - 1;
    const Vector centre = last ? Vector(40.0 + f, 30, -40) : point(Vector(5, 2, 5), 5);
    const Vector a = point(centre, 1.5);
    const Vector b = point(centre, 1.5);
    const Vector c = point(centre, 1.5);
    facets.emplace_back(a, b, c);
  }
  const ShotBroadPhase broadPhase(facets.data(), COUNT);
  ASSERT_EQ(broadPhase.blockCount(), 4);

  int steps = 0;
  int lastContacts = 0;
  for (int f = 0; f < COUNT; ++f) {
    const std::array<Vector, 3>& v = facets[f].getVertices();
    const Vector centroid((v[0].x + v[1].x + v[2].x) / 3, (v[0].y + v[1].y + v[2].y) / 3,
                          (v[0].z + v[1].z + v[2].z) / 3);
    // Dropped onto the middle of the facet, then aimed at each corner.
    std::vector<SampledShot> shots = {
        {Bullet(centroid + Vector(0, 0.6, 0), Vector(0, -0.05, 0)), true, 30}};
    for (const Vector& corner : v) {
      const Vector from = point(corner, 0.6);
      shots.push_back({Bullet(from, (corner - from) * 0.25), false, 8});
    }
    for (SampledShot& shot : shots) {
      bool met = false;
      for (int step = 0; step < shot.steps; ++step) {
        const StepPath path(shot.shell);
        const std::optional<double> full =
            earliestFacetContact(facets.data(), COUNT, shot.shell, path, nullptr);
        const std::optional<double> culled =
            earliestFacetContact(facets.data(), COUNT, shot.shell, path, &broadPhase);
        ASSERT_TRUE(sameContact(full, culled))
            << "facet " << f << ", " << describe(shot.shell, step);
        met = met || full.has_value();
        ++steps;
        ShotSampler::advance(shot);
      }
      if (f % BLOCK == BLOCK - 1 && met) {
        ++lastContacts;
      }
    }
  }
  std::cout << steps << " steps compared, " << lastContacts
            << " shots at the blocks' last facets met them" << std::endl;
  EXPECT_GE(lastContacts, 3);
}

// Whole matches on the real terrain: before every step of every flight the
// full pass, facets and tanks, says how the step must end, and the World's
// own (culled) detect must end it so.
TEST(WorldOnTheTerrain, EveryFlightStepEndsAsTheFullPassSays) {
  HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  ConsoleCapture console;
  CueRecorder cues;
  ExitRecorder exits;
  std::mt19937 random(2024);
  constexpr int FLIGHT_STEPS = 600;

  int flightSteps = 0;
  int matches = 0;
  std::array<int, 4> ends{};  // ground, tank, fuse, free flight
  while (flightSteps < FLIGHT_STEPS) {
    startOfRun();
    World world = WorldProbe::seeded(4, 500u + static_cast<unsigned>(matches));
    ++matches;
    const Triangle* facets = world.getTerrain().getGrid();
    const int count = world.getTerrain().getGridSize();
    while (world.getTanksLeft() > 1 && flightSteps < FLIGHT_STEPS) {
      // Aim anywhere, mostly with little power so that the shell comes down
      // on the map, and fire.
      const int turns = static_cast<int>(random() % 192);
      for (int i = 0; i < turns; ++i) {
        world.upTheta();
      }
      const int lifts = static_cast<int>(random() % 40);
      for (int i = 0; i < lifts; ++i) {
        world.upPhi();
      }
      for (int i = 0; i < 24; ++i) {
        world.downPower();
      }
      const int power = static_cast<int>(random() % 8);
      for (int i = 0; i < power; ++i) {
        world.upPower();
      }
      world.fire();
      // Now and then the next seat's tank stands where the flight will be a
      // few steps on, so that tanks and ground race for the shell.
      const int target = (world.getCurrentPlayer() + 1) % world.getNumPlayers();
      if (random() % 2 == 0 && world.getTank(target).isAlive()) {
        Bullet ahead = *world.getBullet();
        const int steps = 2 + static_cast<int>(random() % 16);
        for (int i = 0; i < steps; ++i) {
          ahead.move(1.0);
        }
        Vector spot = ahead.getLoc();
        for (int c = 0; c < 3; ++c) {
          spot[c] += (static_cast<double>(random() % 1000) / 1000 - 0.5) * 0.5;
        }
        world.getTank(target).setLoc(spot);
      }
      while (world.isBulletActive() && flightSteps < FLIGHT_STEPS) {
        const Bullet shell = *world.getBullet();
        if (shell.getLoc().y < -2) {
          // Fallen off the map; the seeded shots above compare such steps.
          world.step();
          continue;
        }
        const StepPath path(shell);
        std::vector<Tank> tanks;
        for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
          tanks.push_back(world.getTank(seat));
        }
        const std::optional<double> ground =
            earliestFacetContact(facets, count, shell, path, nullptr);
        const std::optional<TankContact> tank =
            nearestTankInReach(tanks, world.getNumPlayers(), path);
        const int left = world.getTanksLeft();
        const std::string when = "match " + std::to_string(matches) + ", " +
                                 describe(shell, Bullet::INITIAL_LIFE - shell.getLife());

        world.step();
        ++flightSteps;
        if (shell.getLife() - 1 < 0) {
          ASSERT_FALSE(world.isBulletActive()) << when;
          ASSERT_EQ(world.getTanksLeft(), left) << when;
          ++ends[2];
        } else if (ground && (!tank || *ground < tank->key)) {
          ASSERT_FALSE(world.isBulletActive()) << when;
          ASSERT_EQ(world.getTanksLeft(), left) << when;
          ++ends[0];
        } else if (tank) {
          ASSERT_FALSE(world.isBulletActive()) << when;
          ASSERT_EQ(world.getTanksLeft(), left - 1) << when;
          ASSERT_FALSE(world.getTank(tank->seat).isAlive()) << when;
          ++ends[1];
        } else {
          ASSERT_TRUE(world.isBulletActive()) << when;
          const Vector next = world.getBullet()->getLoc();
          const Vector expected = shell.getNextLoc(1.0);
          ASSERT_EQ(bitsOf(next.x), bitsOf(expected.x)) << when;
          ASSERT_EQ(bitsOf(next.y), bitsOf(expected.y)) << when;
          ASSERT_EQ(bitsOf(next.z), bitsOf(expected.z)) << when;
          ++ends[3];
        }
      }
      world.step();  // the turn passes, and past seats whose tanks are gone
      while (world.getTanksLeft() > 1 && !world.getTank(world.getCurrentPlayer()).isAlive()) {
        world.step();
      }
      console.clear();
      cues.clear();
    }
  }
  std::printf(
      "%d matches, %d flight steps: %d on the ground, %d on a tank, %d fuses out, %d free\n",
      matches, flightSteps, ends[0], ends[1], ends[2], ends[3]);
  EXPECT_GT(ends[0], 0);
  EXPECT_GT(ends[1], 0);
}

}  // namespace
}  // namespace brakkafell::test
