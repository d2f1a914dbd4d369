#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

// Random play on the real terrain for every number of players: the books of
// the match must balance after every operation.
class WorldSoak : public ::testing::TestWithParam<int> {};

// A step with a shell in flight tests all 3872 facets; one with the player
// aiming costs next to nothing. The timer steps every millisecond while a
// player aims, so play is mostly idle steps with some aiming in between.
constexpr int FLIGHT_STEPS_PER_PLAYER_COUNT = 400;
constexpr int STEPS_PER_PLAYER_COUNT = 6000;

void expectBalancedBooks(const World& world, const std::string& when) {
  const int players = world.getNumPlayers();
  int alive = 0;
  int kills = 0;
  for (int seat = 0; seat < players; ++seat) {
    alive += world.getTank(seat).isAlive() ? 1 : 0;
    kills += world.getKills(seat);
  }
  ASSERT_EQ(world.getTanksLeft(), alive) << when;
  ASSERT_EQ(kills, players - alive) << when;
  ASSERT_GE(world.getCurrentPlayer(), 0) << when;
  ASSERT_LT(world.getCurrentPlayer(), players) << when;
  ASSERT_EQ(world.isBulletActive(), WorldProbe::holdsShell(world)) << when;
  ASSERT_EQ(world.isBulletActive(), world.getBullet() != nullptr) << when;
}

void aimOrPower(World& world, std::mt19937& random) {
  // Power goes down more often than up: weak shots land near by, strong ones
  // tend to leave the map and fly until their fuse runs out.
  void (World::*const operations[])() = {&World::upTheta,   &World::downTheta, &World::upPhi,
                                         &World::downPhi,   &World::upPower,   &World::downPower,
                                         &World::downPower, &World::downPower};
  const unsigned which = random() % 8;
  // Now and then a key held down for a while.
  const unsigned times = random() % 2 == 0 ? 1 + random() % 32 : 1;
  for (unsigned i = 0; i < times; ++i) {
    (world.*operations[which])();
  }
}

// Counts the flights' ends and the game overs among the recorded cues.
void tally(CueRecorder& cues, std::array<int, 4>& outcomes) {
  for (const CueRecorder::Cue& cue : cues.cues()) {
    outcomes[0] += cue.name == "TERRAIN_HIT" ? 1 : 0;
    outcomes[1] += cue.name == "TANK_HIT" ? 1 : 0;
    outcomes[2] += cue.name == "FUSE_OUT" ? 1 : 0;
    outcomes[3] += cue.name.rfind("PEACE", 0) == 0 ? 1 : 0;
  }
  cues.clear();
}

TEST_P(WorldSoak, RandomPlayKeepsTheBooksBalanced) {
  HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  ConsoleCapture console;
  CueRecorder cues;
  ExitRecorder exits;
  const int players = GetParam();
  std::mt19937 random(static_cast<unsigned>(players));

  int steps = 0;
  int flightSteps = 0;
  int matches = 0;
  int shots = 0;
  std::array<int, 4> outcomes{};
  while (steps < STEPS_PER_PLAYER_COUNT && flightSteps < FLIGHT_STEPS_PER_PLAYER_COUNT) {
    startOfRun();
    World world = WorldProbe::seeded(players, 1000u + static_cast<unsigned>(matches));
    ++matches;
    while (steps < STEPS_PER_PLAYER_COUNT && flightSteps < FLIGHT_STEPS_PER_PLAYER_COUNT) {
      if (world.getTanksLeft() <= 1) {
        world.step();
        ASSERT_EQ(exits.calls(), matches);
        ASSERT_EQ(exits.status(), 1);
        break;
      }
      const unsigned roll = random() % 1000;
      if (world.isBulletActive()) {
        if (roll < 900) {
          world.step();
          ++steps;
          ++flightSteps;
        } else if (roll < 980) {
          aimOrPower(world, random);
        } else {
          world.fire();  // ignored in flight
        }
      } else if (roll < 900) {
        world.step();
        ++steps;
      } else if (roll < 997) {
        aimOrPower(world, random);
      } else {
        world.fire();
        ++shots;
      }
      expectBalancedBooks(world,
                          "after step " + std::to_string(steps) + ", roll " + std::to_string(roll));
      if (HasFatalFailure()) {
        return;
      }
      if (cues.cues().size() > 1000) {
        tally(cues, outcomes);
      }
      if (console.text().size() > 100000) {
        console.clear();
      }
    }
  }
  tally(cues, outcomes);
  RecordProperty("steps", steps);
  RecordProperty("flightSteps", flightSteps);
  RecordProperty("matches", matches);
  RecordProperty("shots", shots);
  std::printf(
      "%d players: %d steps, %d in flight, %d shots (%d on the ground, %d on a tank, %d fuses "
      "out), "
      "%d matches, %d to the end\n",
      players, steps, flightSteps, shots, outcomes[0], outcomes[1], outcomes[2], matches,
      outcomes[3]);
}

INSTANTIATE_TEST_SUITE_P(Players, WorldSoak, ::testing::Range(2, 9),
                         [](const ::testing::TestParamInfo<int>& test) {
                           return std::to_string(test.param) + "Players";
                         });

}  // namespace
}  // namespace brakkafell::test
