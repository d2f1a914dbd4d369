#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

using Cue = CueRecorder::Cue;
constexpr CueMode WAIT = CueMode::Waiting;

// One pass of the collision test against the identity facet, with tanks put
// where the case says (others stay parked far away).
struct PassCase {
  const char* name;
  Vector loc;
  Vector vel;
  std::vector<std::pair<int, Vector>> tanks;  // seat, centre
  std::vector<int> deadSeats;
  // What the pass writes: "" for free flight.
  std::string message;
  // The seat that dies, if any.
  std::optional<int> victim;
};

void PrintTo(const PassCase& c, std::ostream* out) {
  *out << c.name;
}

class WorldDetectPass : public OneFacetMatch, public ::testing::WithParamInterface<PassCase> {};

TEST_P(WorldDetectPass, EndsTheFlightAsTheGeometrySays) {
  const PassCase& c = GetParam();
  for (const auto& [seat, loc] : c.tanks) {
    world->getTank(seat).setLoc(loc);
  }
  for (int seat : c.deadSeats) {
    world->getTank(seat).die();
  }
  Random::seed(stateBeforeDraw(0));

  detectShell(c.loc, c.vel);

  EXPECT_EQ(console.text(), c.message.empty() ? "" : c.message + "\n");
  for (int seat = 0; seat < world->getNumPlayers(); ++seat) {
    const bool dead = (c.victim && *c.victim == seat) ||
                      std::find(c.deadSeats.begin(), c.deadSeats.end(), seat) != c.deadSeats.end();
    EXPECT_EQ(world->getTank(seat).isAlive(), !dead) << "seat " << seat;
  }
  if (c.message.empty()) {
    // Free flight: the shell is at the end of the path, one gravity step faster.
    ASSERT_TRUE(world->isBulletActive());
    const Bullet* shell = world->getBullet();
    EXPECT_EQ(shell->getLoc().x, c.loc.x + c.vel.x);
    EXPECT_EQ(shell->getLoc().y, c.loc.y + c.vel.y);
    EXPECT_EQ(shell->getLoc().z, c.loc.z + c.vel.z);
    EXPECT_EQ(shell->getVel().y, -0.02 + c.vel.y);
    EXPECT_TRUE(cues.cues().empty());
  } else if (c.victim) {
    EXPECT_FALSE(world->isBulletActive());
    EXPECT_FALSE(world->holdsShellForTesting());
    EXPECT_EQ(world->getKills(0), 1);
    EXPECT_EQ(world->getTanksLeft(), 2);
    EXPECT_EQ(cues.cues(), (std::vector<Cue>{{"TANK_HIT", WAIT}, {"CONGRATS1", WAIT}}));
  } else {
    EXPECT_FALSE(world->isBulletActive());
    EXPECT_FALSE(world->holdsShellForTesting());
    EXPECT_EQ(world->getKills(0), 0);
    EXPECT_EQ(world->getTanksLeft(), 3);
    EXPECT_EQ(cues.cues(), (std::vector<Cue>{{"TERRAIN_HIT", WAIT}}));
  }
}

const PassCase PASS_CASES[] = {
    // Face contact at t = (0.5 - 0.0201) / 0.6, inside this step, and at
    // t = 1.19975, beyond it.
    {"FaceContactInTheStep", {0.25, 0.5, 0.25}, {0, -0.6, 0}, {}, {}, "Whiff!", {}},
    {"FaceContactBeyondTheStep", {0.25, 0.5, 0.25}, {0, -0.4, 0}, {}, {}, "", {}},
    // Face contact sooner than 0.0001 into the step does not count: a shell
    // that reaches the clearance that early passes through.
    {"FaceContactTooSoon", {0.25, 0.020105, 0.25}, {0, -0.1, 0}, {}, {}, "", {}},
    // No face test for a shell rising through the facet from below.
    {"RisingFromBelow", {0.25, -0.5, 0.25}, {0, 0.6, 0}, {}, {}, "", {}},
    // Skimming the edge from corner 2 to corner 0 at a height of 0.019 and 0.021.
    {"EdgeWithinReach", {0.5, 0.019, -0.5}, {0, 0, 0.8}, {}, {}, "Whiff!", {}},
    {"EdgeOutOfReach", {0.5, 0.021, -0.5}, {0, 0, 0.8}, {}, {}, "", {}},
    // Passing exactly 0.02 above corner 2: within a corner's reach (at most
    // 0.02), though not within an edge's (below 0.02).
    {"CornerAtExactlyTheReach", {1, 0.02, -0.5}, {0, 0, 1}, {}, {}, "Whiff!", {}},
    {"EdgeAtExactlyTheReach", {0.5, 0.02, -0.5}, {0, 0, 1}, {}, {}, "", {}},
    // Sliding along that edge's direction, 0.01 above it: the parallel pair
    // (-1, -1) stands for points far apart.
    {"ParallelSlide", {0.2, 0.01, 0}, {0.1, 0, 0}, {}, {}, "", {}},
    // The same pair taken at its word: the points it stands for, S - D and
    // 2 corner 2 - corner 0 = (2, 0, 0), lie 0.01 apart, so a shell sliding
    // toward -x beyond the facet's corner meets it.
    {"ParallelPairTakenAtItsWord", {2.1, 0.01, 0}, {0.1, 0, 0}, {}, {}, "Whiff!", {}},
    // A path that misses a tank's centre by 0.27 hits it; by 0.28 it does not.
    {"TankWithinReach",
     {0, 0.2, 0},
     {1, 0, 0},
     {{1, {0.5, 0.47, 0}}},
     {},
     "Red has killed Green!",
     1},
    {"TankOutOfReach", {0, 0.2, 0}, {1, 0, 0}, {{1, {0.5, 0.48, 0}}}, {}, "", {}},
    // The reach is the two radii and the tolerance, 0.2701: a miss by
    // 0.27005 still hits.
    {"TankJustBeyondTheRadii",
     {0, 0.2, 0},
     {1, 0, 0},
     {{1, {0.5, 0.47005, 0}}},
     {},
     "Red has killed Green!",
     1},
    // Of two tanks within reach, the one passed more closely.
    {"NearerPassingTank",
     {0, 0.2, 0},
     {1, 0, 0},
     {{1, {0.5, 0.45, 0}}, {2, {0.6, 0.3, 0}}},
     {},
     "Red has killed Blue!",
     2},
    // Two tanks missed by the same distance: the lower seat, though the
    // path reaches the other first.
    {"TieToTheLowerSeat",
     {0, 0.2, 0},
     {1, 0, 0},
     {{1, {0.7, 0.45, 0}}, {2, {0.3, 0.45, 0}}},
     {},
     "Red has killed Green!",
     1},
    // A dead tank is never hit, even straight through its centre.
    {"DeadTankIgnored", {0, 0.2, 0}, {1, 0, 0}, {{1, {0.5, 0.2, 0}}}, {1}, "", {}},
    // Facet at t = 0.1332 against a tank keyed 0.2 / 0.6; then a tank keyed
    // 0.05 / 0.6.
    {"TerrainBeforeTank",
     {0.25, 0.1, 0.25},
     {0, -0.6, 0},
     {{1, {0.45, 0.05, 0.25}}},
     {},
     "Whiff!",
     {}},
    {"TankBeforeTerrain",
     {0.25, 0.1, 0.25},
     {0, -0.6, 0},
     {{1, {0.30, 0.05, 0.25}}},
     {},
     "Red has killed Green!",
     1},
    // Edge contact at alpha = 0.125 is backed off by 0.02 / 0.8 to 0.1: it
    // beats a tank keyed 0.11 and loses to one keyed 0.09.
    {"EdgeTimeBackedOffBeatsLaterTank",
     {0.5, 0.01, -0.1},
     {0, 0, 0.8},
     {{1, {0.588, 0.01, 0.2}}},
     {},
     "Whiff!",
     {}},
    {"EdgeTimeBackedOffLosesToEarlierTank",
     {0.5, 0.01, -0.1},
     {0, 0, 0.8},
     {{1, {0.572, 0.01, 0.2}}},
     {},
     "Red has killed Green!",
     1},
    // A contact backed off to before the step's start is floored at 0.0001,
    // not 0, so a tank passed within 0.00005 (keyed 0.00005) comes first:
    // for an edge alone (leaving edge 2-0 from its middle) and for a corner
    // (leaving corner 2).
    {"EdgeTimeFlooredLosesToATankOnThePath",
     {0.5, 0.01, 0},
     {0, 0, -1},
     {{1, {0.50005, 0.01, -0.5}}},
     {},
     "Red has killed Green!",
     1},
    {"CornerTimeFlooredLosesToATankOnThePath",
     {1, 0.01, 0},
     {0, 0, -1},
     {{1, {1.00005, 0.01, -0.5}}},
     {},
     "Red has killed Green!",
     1},
    // Passing 0.02 above corner 2 at half a step: the corner backs off by
    // 0.0201 / 0.5 to a time of 0.4598, just before a tank keyed 0.4599.
    {"CornerTimeBackedOffBeatsLaterTank",
     {1, 0.02, -0.25},
     {0, 0, 0.5},
     {{1, {1.22995, 0.02, 0}}},
     {},
     "Whiff!",
     {}},
    // Crossing edge 0-1 early (time about 0.067) and passing corner 2 late
    // (about 0.9): the corner's time replaces the edge's, so a tank keyed 0.2
    // comes first.
    {"VertexTimeReplacesEdgeTime",
     {-0.1, 0.01, 0.05},
     {1.2, 0, -0.05},
     {{1, {0.5, 0.25, 0.025}}},
     {},
     "Red has killed Green!",
     1},
    // The shooter's own tank.
    {"Suicide", {0, 0.2, 0}, {1, 0, 0}, {{0, {0.5, 0.3, 0}}}, {}, "Red has committed suicide!", 0},
    // A shell at rest, 0.01 above edge 2-0: every time and key divides by
    // zero, and reach alone decides. A tank within reach beats the facet.
    {"AtRestOverAnEdge", {0.5, 0.01, 0}, {0, 0, 0}, {}, {}, "Whiff!", {}},
    {"AtRestOverAnEdgeNearATank",
     {0.5, 0.01, 0},
     {0, 0, 0},
     {{1, {0.5, 0.2, 0}}},
     {},
     "Red has killed Green!",
     1},
    {"AtRestInTheOpen", {0.25, 0.5, 0.25}, {0, 0, 0}, {}, {}, "", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, WorldDetectPass, ::testing::ValuesIn(PASS_CASES),
                         [](const ::testing::TestParamInfo<PassCase>& test) {
                           return std::string(test.param.name);
                         });

TEST_F(OneFacetMatch, NextEdgeIsComparedWithTheBackedOffTime) {
  // A sliver whose long edges 0-1 and 2-0 lie 0.015 apart where the shell
  // crosses them, 0.01 above: edge 0-1 (tested first) at alpha 0.115 leaves
  // best = 0.095, and edge 2-0 at 0.1 is not below that, so the contact time
  // stays 0.095 and a tank keyed 0.0875 comes first.
  const Triangle sliver(Vector(0, 0, 0), Vector(1, 0, 0.03), Vector(1, 0, 0));
  world->useFacetsForTesting(&sliver, 1);
  world->getTank(1).setLoc(Vector(0.5875, 0.01, 0.2));
  detectShell({0.5, 0.01, -0.1}, {0, 0, 1});
  EXPECT_EQ(console.text(), "Red has killed Green!\n");
}

TEST_F(OneFacetMatch, FacetTimeEqualToTheTankKeyGoesToTheTank) {
  // Falling one unit a step from a height where the face time comes out at
  // exactly 0.25, past a tank whose centre is 0.25 to the side of the start:
  // its key is 0.25 / 1 too, and an equal key beats the facet.
  double height = 0.2701;
  while ((0.0201 - height) / -1.0 < 0.25) {
    height = std::nextafter(height, 1.0);
  }
  while ((0.0201 - height) / -1.0 > 0.25) {
    height = std::nextafter(height, 0.0);
  }
  ASSERT_EQ((0.0201 - height) / -1.0, 0.25);
  world->getTank(1).setLoc(Vector(0.5, height, 0.25));
  detectShell({0.25, height, 0.25}, {0, -1, 0});
  EXPECT_EQ(console.text(), "Red has killed Green!\n");
}

TEST_F(OneFacetMatch, KillPlaysTheHitThenWritesThenKillsThenDeletesThenCheers) {
  world->getTank(2).setLoc(Vector(0.5, 0.3, 0));
  Random::seed(stateBeforeDraw(0));
  std::vector<std::string> seen;
  onCue = [&](const Cue& cue) {
    if (cue.name == "TANK_HIT") {
      EXPECT_EQ(console.text(), "");
      EXPECT_TRUE(world->getTank(2).isAlive());
      EXPECT_EQ(world->getKills(0), 0);
      EXPECT_TRUE(world->holdsShellForTesting());
    } else {
      EXPECT_EQ(console.flushes(), std::vector<std::string>{"Red has killed Blue!\n"});
      EXPECT_FALSE(world->getTank(2).isAlive());
      EXPECT_EQ(world->getKills(0), 1);
      EXPECT_EQ(world->getTanksLeft(), 2);
      EXPECT_FALSE(world->isBulletActive());
      EXPECT_FALSE(world->holdsShellForTesting());
    }
    seen.push_back(cue.name);
  };
  detectShell({0, 0.2, 0}, {1, 0, 0});
  EXPECT_EQ(seen, (std::vector<std::string>{"TANK_HIT", "CONGRATS1"}));
}

TEST_F(OneFacetMatch, TerrainContactWritesThenDeletesThenSounds) {
  std::vector<std::string> seen;
  onCue = [&](const Cue& cue) {
    EXPECT_EQ(console.flushes(), std::vector<std::string>{"Whiff!\n"});
    EXPECT_FALSE(world->isBulletActive());
    EXPECT_FALSE(world->holdsShellForTesting());
    seen.push_back(cue.name);
  };
  detectShell({0.25, 0.5, 0.25}, {0, -0.6, 0});
  EXPECT_EQ(seen, std::vector<std::string>{"TERRAIN_HIT"});
}

TEST_F(OneFacetMatch, CheerIsChosenByTheNextDraw) {
  Random::seed(stateBeforeDraw(12345));
  ASSERT_EQ(Random::draw(), 12345);
  const std::pair<int, const char*> cheers[] = {
      {0, "CONGRATS1"},     {8191, "CONGRATS1"},  {8192, "CONGRATS2"},  {16383, "CONGRATS2"},
      {16384, "CONGRATS3"}, {24575, "CONGRATS3"}, {24576, "CONGRATS4"}, {32767, "CONGRATS4"},
  };
  // Eight kills in one match: seats 1 to 7 in turn, then the shooter itself.
  newMatch(8);
  int seat = 1;
  for (const auto& [draw, cheer] : cheers) {
    world->getTank(seat % 8).setLoc(Vector(0.5, 0.3, 0));
    Random::seed(stateBeforeDraw(draw));
    detectShell({0, 0.2, 0}, {1, 0, 0});
    EXPECT_EQ(cues.cues(), (std::vector<Cue>{{"TANK_HIT", WAIT}, {cheer, WAIT}}))
        << "draw " << draw;
    EXPECT_FALSE(world->getTank(seat % 8).isAlive());
    cues.clear();
    ++seat;
  }
}

TEST_F(OneFacetMatch, FuseRunsOutInTheHundredAndTwentyFirstStep) {
  // High above everything, falling freely.
  world->launchForTesting(Bullet(Vector(50, 1000, 50), Vector(0.01, 0, 0)));
  for (int i = 0; i < Bullet::INITIAL_LIFE; ++i) {
    world->step();
  }
  ASSERT_TRUE(world->isBulletActive());
  EXPECT_EQ(world->getBullet()->getLife(), 0);
  EXPECT_NEAR(world->getBullet()->getLoc().x, 51.2, 1e-9);
  EXPECT_EQ(console.text(), "");

  onCue = [&](const Cue&) { EXPECT_EQ(console.text(), ""); };
  world->step();
  EXPECT_EQ(console.flushes(), std::vector<std::string>{"Bullet's fuse ran out of time.\n"});
  EXPECT_EQ(cues.cues(), (std::vector<Cue>{{"FUSE_OUT", WAIT}}));
  EXPECT_FALSE(world->isBulletActive());
  EXPECT_FALSE(world->holdsShellForTesting());
}

TEST_F(OneFacetMatch, FuseIsTestedBeforeAnyContact) {
  Bullet shell(Vector(0.25, 0.5, 0.25), Vector(0, -0.6, 0));
  for (int i = 0; i <= Bullet::INITIAL_LIFE; ++i) {
    shell.decrementLife();
  }
  world->launchForTesting(shell);
  world->detect();
  EXPECT_EQ(console.text(), "Bullet's fuse ran out of time.\n");
  EXPECT_EQ(cueNames(), std::vector<std::string>{"FUSE_OUT"});
}

}  // namespace
}  // namespace brakkafell::test
