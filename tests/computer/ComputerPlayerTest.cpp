#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "LevelRun.h"
#include "WorldProbe.h"
#include "computer/AimReach.h"
#include "computer/ComputerPlayer.h"
#include "computer/SeatRandom.h"
#include "computer/ShotTrial.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

using std::chrono::microseconds;

// The bytes of everything that makes up the match: tanks, kills, turn, the
// shell, the random source's state and the ground's facets.
class MatchBytes {
 public:
  explicit MatchBytes(const World& world) {
    add(Random::state());
    add(world.getPlacementSeed());
    add(world.getNumPlayers());
    add(world.getCurrentPlayer());
    add(world.getTanksLeft());
    add(world.isBulletActive());
    add(world.isShotTaken());
    // Only whether a shell exists goes in; its address would say nothing about the match.
    add(world.getBullet() != nullptr);
    for (int i = 0; i < world.getNumPlayers(); ++i) {
      const Tank& tank = world.getTank(i);
      add(tank.getLoc());
      add(tank.getColor());
      add(tank.getTheta());
      add(tank.getPhi());
      add(tank.getPower());
      add(tank.isAlive());
      add(tank.getRadius());
      add(world.getKills(i));
      bytes += world.getColorName(i);
    }
    for (int f = 0; f < world.getGridSize(); ++f) {
      const Triangle& facet = world.getGrid()[f];
      for (const Vector& corner : facet.getVertices()) {
        add(corner);
      }
      // Reads 16 floats straight from the returned pointer, so getTmatrix must point at a full 4 x
      // 4 matrix.
      bytes.append(reinterpret_cast<const char*>(facet.getTmatrix()), 16 * sizeof(float));
    }
  }
  bool operator==(const MatchBytes& other) const { return bytes == other.bytes; }

 private:
  // Takes the value's raw bytes, so T must be trivially copyable and free of padding. Comparison
  // is therefore stricter than ==: 0.0 and -0.0 count as different.
  template <typename T>
  void add(const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // Overload resolution prefers this to the template for a Vector, so vectors go in component by
  // component.
  void add(const Vector& v) {
    add(v.x);
    add(v.y);
    add(v.z);
  }
  std::string bytes;
};

// A match on the game's terrain placed from a seed, its console captured and
// its cues recorded.
class ComputerMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    // Game over would end the test program.
    WorldProbe::setExitHandler([](int) {});
  }
  // The handler is set through a static call and would outlive the fixture, so it is cleared after
  // each test.
  void TearDown() override { WorldProbe::setExitHandler(nullptr); }

  // Steps on to the next living seat's turn once the shell has ended.
  void passTurn() {
    stepUntilShellEnds(*world);
    // Needs the seat that startTurn stored before the shot. The count of tanks left ends the wait
    // once the match is decided, when there is no other living seat to wait for.
    while (world->getTanksLeft() > 1 && world->getCurrentPlayer() == turnOf) {
      world->step();
    }
    // The turn can stand at a seat whose tank is dead, so stepping goes on until the seat is a
    // living one.
    while (world->getTanksLeft() > 1 && !world->getTank(world->getCurrentPlayer()).isAlive()) {
      world->step();
    }
  }
  void startTurn() { turnOf = world->getCurrentPlayer(); }

  // Destroys the old world before building the next, so two never exist together. The game's
  // random source is reset in between, so the same players and seed start from the same random
  // state however many matches came before.
  void newMatch(int players, std::uint32_t seed) {
    world.reset();
    Random::seed(1);
    world = WorldProbe::newSeeded(players, seed);
  }

  // Declared ahead of the world: members are destroyed in reverse order, so the world goes while
  // the GL context still exists.
  HeadlessGL gl;
  ConsoleCapture console;
  CueRecorder cues;
  std::unique_ptr<World> world;
  int turnOf = 0;
};

// The levels, for tables of cases.
constexpr ComputerLevel LEVELS[] = {ComputerLevel::Easy, ComputerLevel::Normal,
                                    ComputerLevel::Hard};

TEST_F(ComputerMatch, PlanningChangesNothingInTheMatch) {
  struct Case {
    int players;
    std::uint32_t seed;
  };
  const Case cases[] = {{2, placementSeed(1)}, {3, placementSeed(2)}, {8, placementSeed(3)}};
  for (const Case& c : cases) {
    for (const ComputerLevel level : LEVELS) {
      newMatch(c.players, c.seed);
      // Some turns in, so that planning starts from a match in play.
      for (int turn = 0; turn < 3 && world->getTanksLeft() > 1; ++turn) {
        const int seat = world->getCurrentPlayer();
        ComputerPlayer computer(seat, level, world->getPlacementSeed());
        // Puts the game's source in a known state for this turn. It must come before the snapshot,
        // which includes that state, so a plan that drew from the game's source would show up as
        // changed bytes.
        Random::seed(0x5eed0000u + static_cast<std::uint32_t>(turn));
        const MatchBytes before(*world);
        // Emptied just before planning, so whatever the console, cues and GLUT records hold
        // afterwards came from the plan itself.
        console.clear();
        cues.clear();
        resetGlutCalls();

        computer.beginTurn(*world);
        // plan returns false while work remains, so one plan may be spread over several calls of
        // 500 microseconds.
        while (!computer.plan(microseconds(500))) {
        }

        SCOPED_TRACE(::testing::Message() << c.players << " players, turn " << turn);
        EXPECT_TRUE(MatchBytes(*world) == before);
        EXPECT_EQ(console.text(), "");
        EXPECT_TRUE(cues.cues().empty());
        EXPECT_EQ(glutCalls().postRedisplay, 0);
        EXPECT_TRUE(glutCalls().spheres.empty());

        // With the checks done the plan is played out, which gives the next turn moved barrels and
        // perhaps fewer tanks.
        startTurn();
        for (const MatchOperation operation : computer.operations()) {
          world->perform(operation);
        }
        passTurn();
      }
    }
  }
}

// What the console says a flight met, from its last line.
std::string outcomeOnConsole(const std::string& text) {
  // The whole text is searched, so the caller must clear the console before the shot. The first
  // phrase found in this order decides. Text with none of them comes back in full, so a failed
  // comparison shows what was printed.
  if (text.find("Whiff!") != std::string::npos) {
    return "ground";
  }
  if (text.find("has committed suicide!") != std::string::npos) {
    return "self";
  }
  if (text.find(" has killed ") != std::string::npos) {
    return "tank";
  }
  if (text.find("fuse ran out") != std::string::npos) {
    return "fuse";
  }
  return "nothing: " + text;
}

// Gives the same words as outcomeOnConsole so the two can be compared. A met tank is split by
// seat: for seat 2, an outcome at seat 2 is "self" and one at seat 5 is "tank". The bare "nothing"
// cannot equal the console's "nothing: ...", so a planned flight that meets nothing fails the
// comparison.
std::string plannedKind(const ShotTrial::Outcome& outcome, int seat) {
  switch (outcome.kind) {
    case StepMeeting::Kind::Ground:
      return "ground";
    case StepMeeting::Kind::Tank:
      return outcome.seat == seat ? "self" : "tank";
    case StepMeeting::Kind::FuseOut:
      return "fuse";
    case StepMeeting::Kind::Nothing:
      break;
  }
  return "nothing";
}

TEST_F(ComputerMatch, TheOperationsReachThePlannedAimAndTheShotMeetsWhatWasPlanned) {
  // Whole matches of computers, seat after seat, so that barrels start from
  // where earlier shots left them and tanks die on the way.
  struct Case {
    int players;
    std::uint32_t seed;
    ComputerLevel level;
  };
  const Case cases[] = {{2, placementSeed(4), ComputerLevel::Easy},
                        {4, placementSeed(5), ComputerLevel::Normal},
                        {8, placementSeed(6), ComputerLevel::Hard},
                        {8, placementSeed(7), ComputerLevel::Easy}};
  int shots = 0;
  int kills = 0;
  for (const Case& c : cases) {
    newMatch(c.players, c.seed);
    // One computer per seat is kept for the whole match, since each carries its target and its
    // count of shots from turn to turn.
    std::vector<ComputerPlayer> computers;
    for (int seat = 0; seat < c.players; ++seat) {
      computers.emplace_back(seat, c.level, world->getPlacementSeed());
    }
    // The cap of 40 turns bounds a match in which the computers keep missing.
    for (int turn = 0; turn < 40 && world->getTanksLeft() > 1; ++turn) {
      const int seat = world->getCurrentPlayer();
      startTurn();
      ComputerPlayer& computer = computers[static_cast<std::size_t>(seat)];
      computer.beginTurn(*world);
      while (!computer.plan(microseconds(2000))) {
      }
      const std::vector<MatchOperation>& operations = computer.operations();
      ASSERT_FALSE(operations.empty());
      EXPECT_EQ(operations.back(), MatchOperation::Fire);
      // Fire must be last and appear once; an earlier one would launch the shell before the aim
      // was complete.
      int fires = 0;
      for (const MatchOperation operation : operations) {
        fires += operation == MatchOperation::Fire;
      }
      EXPECT_EQ(fires, 1);

      cues.clear();
      // Performs everything but the closing Fire, so the aim can be checked before the shell
      // leaves. Writing i + 1 < size() avoids the unsigned wrap that size() - 1 would give on an
      // empty list.
      for (std::size_t i = 0; i + 1 < operations.size(); ++i) {
        world->perform(operations[i]);
      }
      // Every press changed the aim or the power: each played its cue.
      EXPECT_EQ(cues.cues().size(), operations.size() - 1);
      // Bit for bit: the angles compare equal only when every bit agrees
      // (they are never zero of either sign nor NaN here).
      const Tank& tank = world->getTank(seat);
      const Tank& planned = computer.plannedTank();
      EXPECT_EQ(tank.getTheta(), planned.getTheta());
      EXPECT_EQ(tank.getPhi(), planned.getPhi());
      EXPECT_EQ(tank.getPower(), planned.getPower());

      // Drops earlier text, so that the outcome is read from this flight alone.
      console.clear();
      world->perform(MatchOperation::Fire);
      int steps = 0;
      while (world->isBulletActive()) {
        world->step();
        ++steps;
      }
      ++shots;
      const ShotTrial::Outcome& outcome = computer.plannedOutcome();
      SCOPED_TRACE(::testing::Message() << c.players << " players, turn " << turn);
      EXPECT_EQ(outcomeOnConsole(console.text()), plannedKind(outcome, seat));
      // The world takes one step more than the trial counts: a planned flight of 120 steps keeps
      // the shell active for 121.
      EXPECT_EQ(steps, outcome.steps + 1);
      if (outcome.kind == StepMeeting::Kind::Tank) {
        EXPECT_FALSE(world->getTank(outcome.seat).isAlive());
        ++kills;
      }
      // Hitting its own tank must not even be planned, whatever the level.
      EXPECT_NE(plannedKind(outcome, seat), "self");
      passTurn();
    }
  }
  // Makes sure the tank branch above was really exercised; a run of misses alone would otherwise
  // pass.
  EXPECT_GT(kills, 10) << "in " << shots << " shots";
}

TEST_F(ComputerMatch, ThePlanDoesNotDependOnTheBudgets) {
  // The zero budget is the hard case: each call must still make progress, or the planning loop
  // would never end.
  const microseconds budgets[] = {microseconds(0), microseconds(50), microseconds(3000),
                                  microseconds(10000000)};
  for (const ComputerLevel level : LEVELS) {
    // plans[b][turn] holds the operations of one turn under budget b. The zero budget's plans, at
    // index 0, are what the others are compared with.
    std::vector<std::vector<MatchOperation>> plans[std::size(budgets)];
    for (std::size_t b = 0; b < std::size(budgets); ++b) {
      // Match and computers are rebuilt for each budget, so nothing but the budget differs between
      // the runs.
      newMatch(3, placementSeed(8));
      std::vector<ComputerPlayer> computers;
      for (int seat = 0; seat < 3; ++seat) {
        computers.emplace_back(seat, level, world->getPlacementSeed());
      }
      for (int turn = 0; turn < 9 && world->getTanksLeft() > 1; ++turn) {
        startTurn();
        ComputerPlayer& computer = computers[static_cast<std::size_t>(world->getCurrentPlayer())];
        computer.beginTurn(*world);
        while (!computer.plan(budgets[b])) {
        }
        plans[b].push_back(computer.operations());
        for (const MatchOperation operation : computer.operations()) {
          world->perform(operation);
        }
        passTurn();
      }
    }
    for (std::size_t b = 1; b < std::size(budgets); ++b) {
      EXPECT_EQ(plans[b], plans[0]) << "budget " << budgets[b].count() << " us";
    }
    // Guards against runs that end so early that there is little to compare.
    EXPECT_GE(plans[0].size(), 3u);
  }
}

TEST_F(ComputerMatch, WithNoAimThatHitsItFiresTheShotThatEndsNearestAndNeverStalls) {
  newMatch(2, placementSeed(9));
  // Green stands far beyond any shot's reach.
  const Vector away(60.0, 2.0, 7.0);
  world->getTank(1).setLoc(away);
  ComputerPlayer computer(0, ComputerLevel::Hard, world->getPlacementSeed());
  const Vector own = world->getTank(0).getLoc();
  for (int shot = 1; shot <= 3; ++shot) {
    computer.beginTurn(*world);
    while (!computer.plan(microseconds(1000))) {
    }
    EXPECT_EQ(computer.getTarget(), 1);
    EXPECT_FALSE(computer.foundHit());
    const ShotTrial::Outcome& outcome = computer.plannedOutcome();
    // The shot must gain more than 10 units: if the target is 60 away, the shell has to end less
    // than 50 from it. A shot fired at random or dropped beside the tank would fail.
    EXPECT_NE(plannedKind(outcome, 0), "self");
    // It ends well on the way to the target.
    EXPECT_LT(outcome.end.distance(away), own.distance(away) - 10.0) << "shot " << shot;
    for (const MatchOperation operation : computer.operations()) {
      world->perform(operation);
    }
    stepUntilShellEnds(*world);
  }
}

TEST_F(ComputerMatch, TargetsTheNearestEnemyAndMovesOnFromOneOutOfReach) {
  newMatch(3, placementSeed(10));
  const Vector own = world->getTank(0).getLoc();
  // Blue is nearest, buried under the Red tank (every other tank stands
  // farther than 1 from it); Green stands in reach.
  world->getTank(2).setLoc(Vector(own.x, own.y - 1.0, own.z));
  // Checks the setup itself, since the rest means nothing unless seat 2 is really the nearer
  // enemy.
  ASSERT_LT(own.distance(world->getTank(2).getLoc()), own.distance(world->getTank(1).getLoc()));
  ComputerPlayer computer(0, ComputerLevel::Hard, world->getPlacementSeed());
  computer.beginTurn(*world);
  while (!computer.plan(microseconds(1000))) {
  }
  EXPECT_EQ(computer.getTarget(), 2);
  EXPECT_EQ(computer.getShotAtTarget(), 1);
  EXPECT_FALSE(computer.foundHit());
  for (const MatchOperation operation : computer.operations()) {
    world->perform(operation);
  }
  stepUntilShellEnds(*world);

  // The first turn found no hit on seat 2, so the second must turn to seat 1, with the shot count
  // starting again at 1.
  computer.beginTurn(*world);
  while (!computer.plan(microseconds(1000))) {
  }
  EXPECT_EQ(computer.getTarget(), 1);
  EXPECT_EQ(computer.getShotAtTarget(), 1);
  EXPECT_TRUE(computer.foundHit());
}

TEST_F(ComputerMatch, KeepsItsTargetWhileItLivesAndCountsTheShotsAtIt) {
  newMatch(3, placementSeed(11));
  ComputerPlayer computer(0, ComputerLevel::Easy, world->getPlacementSeed());
  const Vector own = world->getTank(0).getLoc();
  // A tie goes to seat 1.
  const int nearest =
      own.distance(world->getTank(1).getLoc()) <= own.distance(world->getTank(2).getLoc()) ? 1 : 2;
  // The enemies are seats 1 and 2, which add up to 3, so subtracting one gives the other: 3 - 1 =
  // 2 and 3 - 2 = 1.
  const int other = 3 - nearest;
  // The operations are not performed here, so the count of shots is seen to rise with each planned
  // turn, not with a shell in flight.
  for (int shot = 1; shot <= 3; ++shot) {
    computer.beginTurn(*world);
    while (!computer.plan(microseconds(1000))) {
    }
    EXPECT_EQ(computer.getTarget(), nearest);
    EXPECT_EQ(computer.getShotAtTarget(), shot);
    // The other enemy comes nearer than the target: the target stays.
    world->getTank(other).setLoc(own + Vector(0.0, 1.05, 0.0));
  }
  // Killed directly, without a shot, so that the target's death is the one reason to change to the
  // other enemy.
  world->getTank(nearest).die();
  computer.beginTurn(*world);
  while (!computer.plan(microseconds(1000))) {
  }
  EXPECT_EQ(computer.getTarget(), other);
  EXPECT_EQ(computer.getShotAtTarget(), 1);
}

// Where the shell of this tank is after this many steps of its flight.
Vector alongTheFlight(const Tank& shooter, int steps) {
  const std::unique_ptr<Bullet> shell = shooter.launch();
  for (int i = 0; i < steps; ++i) {
    shell->decrementLife();
    shell->move(1.0);
  }
  return shell->getLoc();
}

TEST_F(ComputerMatch, TakesARememberedAimOnlyWhileItStillHitsTheTarget) {
  int checked = 0;
  for (int index = 20; index < 60 && checked < 3; ++index) {
    newMatch(3, placementSeed(index));
    ComputerPlayer computer(0, ComputerLevel::Hard, world->getPlacementSeed());
    computer.beginTurn(*world);
    while (!computer.plan(microseconds(2000))) {
    }
    const int target = computer.getTarget();
    const std::optional<Tank> found = computer.foundAim();
    const ShotTrial::Outcome& shot = computer.plannedOutcome();
    if (!found || (shot.kind == StepMeeting::Kind::Tank && shot.seat != 0)) {
      continue;
    }
    for (const MatchOperation operation : computer.operations()) {
      world->perform(operation);
    }
    stepUntilShellEnds(*world);
    // The other enemy now stands in the path of the aim it found.
    const int other = 3 - target;
    const ShotTrial::Outcome exact = ShotTrial(*world).fire(*found);
    ASSERT_EQ(exact.seat, target);
    world->getTank(other).setLoc(alongTheFlight(*found, exact.steps / 2));
    ASSERT_EQ(ShotTrial(*world).fire(*found).seat, other);

    computer.beginTurn(*world);
    while (!computer.plan(microseconds(2000))) {
    }
    SCOPED_TRACE(::testing::Message() << "placement " << index);
    EXPECT_EQ(computer.getTarget(), target);
    ASSERT_TRUE(computer.foundAim());
    const ShotTrial::Outcome again = ShotTrial(*world).fire(*computer.foundAim());
    EXPECT_EQ(again.kind, StepMeeting::Kind::Tank);
    EXPECT_EQ(again.seat, target);
    ++checked;
  }
  EXPECT_EQ(checked, 3);
}

TEST_F(ComputerMatch, WithTheTargetOutOfReachItPrefersAShotThatKillsAnotherEnemy) {
  newMatch(3, placementSeed(9));
  const Vector own = world->getTank(0).getLoc();
  // Blue is nearest, buried under Red; Green stands beyond any shot's reach.
  // The first turn finds Blue out of reach, so the second aims at Green.
  world->getTank(2).setLoc(Vector(own.x, own.y - 1.0, own.z));
  const Vector green(60.0, 2.0, 7.0);
  world->getTank(1).setLoc(green);
  ComputerPlayer first(0, ComputerLevel::Hard, world->getPlacementSeed());
  first.beginTurn(*world);
  while (!first.plan(microseconds(2000))) {
  }
  ASSERT_EQ(first.getTarget(), 2);
  const auto second = [&] {
    ComputerPlayer computer = first;
    computer.beginTurn(*world);
    while (!computer.plan(microseconds(2000))) {
    }
    EXPECT_EQ(computer.getTarget(), 1);
    EXPECT_FALSE(computer.foundHit());
    return std::make_pair(computer.plannedTank(), computer.plannedOutcome());
  };
  const auto [nearest, landing] = second();
  ASSERT_NE(landing.kind, StepMeeting::Kind::Tank);
  const double nearestEnd = landing.end.distance(green);
  // Blue where a shot turned a little off the nearest one ends (its fuse
  // runs out past its closest pass to Green, as the nearest one's does),
  // farther from Green than the nearest ends: the shot that kills Blue is
  // taken.
  int tried = 0;
  int kills = 0;
  for (const int change : {1, -1, 2, -2}) {
    Tank other = nearest;
    other.rotateTheta(change * Tank::THETA_INCREMENT);
    const ShotTrial::Outcome flight = ShotTrial(*world).fire(other);
    if (flight.kind == StepMeeting::Kind::Tank || flight.end.distance(green) <= nearestEnd) {
      continue;
    }
    ++tried;
    world->getTank(2).setLoc(flight.end);
    const auto [aimed, outcome] = second();
    kills += outcome.kind == StepMeeting::Kind::Tank && outcome.seat == 2 ? 1 : 0;
  }
  EXPECT_GE(tried, 2);
  EXPECT_GE(kills, 1);
}

TEST_F(ComputerMatch, WhenNoShotItTriedSparesItselfItDoesNotFireStraightUp) {
  newMatch(2, placementSeed(14));
  const Vector own = world->getTank(0).getLoc();
  // Green deep under Red: no search direction reaches it, nothing is tried.
  world->getTank(1).setLoc(own + Vector(0.0, -30.0, 0.0));
  ComputerPlayer computer(0, ComputerLevel::Normal, world->getPlacementSeed());
  computer.beginTurn(*world);
  while (!computer.plan(microseconds(2000))) {
  }
  EXPECT_NE(plannedKind(computer.plannedOutcome(), 0), "self");
  EXPECT_GT(computer.plannedTank().getPhi(), 1.0);
  for (const MatchOperation operation : computer.operations()) {
    world->perform(operation);
  }
  stepUntilShellEnds(*world);
  EXPECT_TRUE(world->getTank(0).isAlive());
}

// Green on Red's shoulder: only a short lob reaches it, and most aims a few
// presses off it fall back on Red.
void onTheShoulder(World& world) {
  world.getTank(1).setLoc(world.getTank(0).getLoc() + Vector(0.5, 0.2, 0.15));
}

// The first shot's error as an easy seat draws it from its own generator:
// presses of theta, phi and power, each three uniforms summed, centred and
// scaled by the level's spread of 2.5 presses.
AimSteps drawnError(SeatRandom& random, const AimSteps& exact) {
  const auto presses = [&] {
    const double sum = random.uniform() + random.uniform() + random.uniform();
    return static_cast<int>(std::floor((sum - 1.5) * 2 * 2.5 + 0.5));
  };
  const int theta = presses();
  const int phi = presses();
  const int power = presses();
  return AimSteps{exact.theta + theta, exact.phi + phi,
                  std::clamp(exact.power + power, 0, AimReach::TOP_POWER)};
}

bool sameAim(const Tank& a, const Tank& b) {
  return a.getTheta() == b.getTheta() && a.getPhi() == b.getPhi() && a.getPower() == b.getPower();
}

TEST_F(ComputerMatch, RedrawsAFirstShotThatWouldDestroyItselfEightTimesThenTakesTheExactAim) {
  // Seeds of the seat's generator found by a search: the first draws of
  // the error all give shots that destroy the shooter, this many of them.
  struct Case {
    std::uint32_t seed;
    int suicidal;
  };
  const Case cases[] = {{7002, 7}, {5065, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "seed " << c.seed);
    newMatch(2, placementSeed(2));
    onTheShoulder(*world);
    ComputerPlayer computer(0, ComputerLevel::Easy, c.seed);
    computer.beginTurn(*world);
    while (!computer.plan(microseconds(2000))) {
    }
    ASSERT_TRUE(computer.foundAim());
    const AimReach reach(world->getTank(0));
    const Tank found = *computer.foundAim();
    const AimSteps exact{reach.thetaTurnsTo(found.getTheta()), reach.phiTurnsTo(found.getPhi()),
                         found.getPower()};
    ASSERT_TRUE(sameAim(reach.aimed(exact), found));
    SeatRandom random(c.seed, 0);
    const ShotTrial trial(*world);
    for (int draw = 0; draw < c.suicidal; ++draw) {
      ASSERT_EQ(plannedKind(trial.fire(reach.aimed(drawnError(random, exact))), 0), "self")
          << "draw " << draw + 1;
    }
    const AimSteps spare = drawnError(random, exact);
    ASSERT_FALSE(spare == exact);
    ASSERT_NE(plannedKind(trial.fire(reach.aimed(spare)), 0), "self");
    // The eighth draw is still taken; after eight the exact aim is.
    EXPECT_TRUE(sameAim(computer.plannedTank(), reach.aimed(c.suicidal < 8 ? spare : exact)));
    EXPECT_NE(plannedKind(computer.plannedOutcome(), 0), "self");
  }
}

TEST_F(ComputerMatch, WalksInOnTheTargetWithoutEverTakingAShotThatDestroysItself) {
  // Green on Red's shoulder: many of the aims between Red's barrel and the
  // one found land on Red, nearer Green than the last shot did; in three of
  // these matches such an aim would be the one nearest where Red means to
  // land.
  int walks = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    newMatch(2, placementSeed(2));
    onTheShoulder(*world);
    ComputerPlayer computer(0, ComputerLevel::Easy, seed);
    for (int shot = 1; shot <= 4 && world->getTanksLeft() == 2; ++shot) {
      computer.beginTurn(*world);
      while (!computer.plan(microseconds(2000))) {
      }
      if (shot > 1) {
        EXPECT_NE(plannedKind(computer.plannedOutcome(), 0), "self")
            << "seed " << seed << ", shot " << shot;
        ++walks;
      }
      for (const MatchOperation operation : computer.operations()) {
        world->perform(operation);
      }
      stepUntilShellEnds(*world);
      WorldProbe::setCurrentPlayer(*world, 0);
    }
  }
  EXPECT_GE(walks, 20);
}

TEST_F(ComputerMatch, OfTwoEnemiesEquallyNearItTargetsTheLowerSeat) {
  newMatch(3, placementSeed(15));
  // Whole numbers: both distances come out exactly 3.
  world->getTank(0).setLoc(Vector(10.0, 1.0, 10.0));
  world->getTank(1).setLoc(Vector(13.0, 1.0, 10.0));
  world->getTank(2).setLoc(Vector(7.0, 1.0, 10.0));
  ComputerPlayer computer(0, ComputerLevel::Normal, world->getPlacementSeed());
  computer.beginTurn(*world);
  while (!computer.plan(microseconds(2000))) {
  }
  EXPECT_EQ(computer.getTarget(), 1);
}

TEST_F(ComputerMatch, SearchesAnewOnceAnotherTankHasGone) {
  const auto same = [](const Tank& a, const Tank& b) {
    return a.getTheta() == b.getTheta() && a.getPhi() == b.getPhi() && a.getPower() == b.getPower();
  };
  const auto planned = [&](ComputerPlayer& computer) {
    computer.beginTurn(*world);
    while (!computer.plan(microseconds(2000))) {
    }
  };
  int checked = 0;
  for (int index = 20; index < 80 && checked < 2; ++index) {
    newMatch(3, placementSeed(index));
    const std::uint32_t seed = world->getPlacementSeed();
    ComputerPlayer look(0, ComputerLevel::Easy, seed);
    planned(look);
    const std::optional<Tank> best = look.foundAim();
    if (!best || look.getTarget() != 1) {
      continue;
    }
    // Blue stands in the way of the aim it would keep: it keeps another.
    const ShotTrial::Outcome exact = ShotTrial(*world).fire(*best);
    world->getTank(2).setLoc(alongTheFlight(*best, exact.steps / 2));
    ComputerPlayer computer(0, ComputerLevel::Easy, seed);
    planned(computer);
    const ShotTrial::Outcome& shot = computer.plannedOutcome();
    if (!computer.foundAim() || same(*computer.foundAim(), *best) ||
        shot.kind == StepMeeting::Kind::Tank) {
      continue;
    }
    for (const MatchOperation operation : computer.operations()) {
      world->perform(operation);
    }
    stepUntilShellEnds(*world);
    // Blue gone, the aim it kept still hits, but the search is made again:
    // it keeps what a search from here keeps.
    world->getTank(2).die();
    planned(computer);
    ComputerPlayer fresh(0, ComputerLevel::Easy, seed);
    planned(fresh);
    SCOPED_TRACE(::testing::Message() << "placement " << index);
    ASSERT_TRUE(computer.foundAim());
    ASSERT_TRUE(fresh.foundAim());
    EXPECT_TRUE(same(*computer.foundAim(), *fresh.foundAim()));
    ++checked;
  }
  EXPECT_EQ(checked, 2);
}

}  // namespace
}  // namespace brakkafell::test
