#include "seats/ComputerTurns.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "GlutStandIn.h"
#include "ShellFixture.h"
#include "WorldProbe.h"
#include "geometry/Random.h"

namespace brakkafell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = ComputerTurns::Clock;

ComputerSeats seatsOf(const char* value) {
  ComputerSeats seats;
  EXPECT_EQ(ComputerSeats::parse(value, seats), std::nullopt);
  return seats;
}

// What the operations change on a tank: its aim and power.
struct Aim {
  double theta;
  double phi;
  int power;
  explicit Aim(const Tank& tank)
      : theta(tank.getTheta()), phi(tank.getPhi()), power(tank.getPower()) {}
  bool operator==(const Aim& o) const {
    return theta == o.theta && phi == o.phi && power == o.power;
  }
  bool operator!=(const Aim& o) const { return !(*this == o); }
};

// The aims a seat's tank passes through when the planned operations are
// performed on a copy of it, those that change nothing left out: the first is
// the aim the turn starts with, the last the aim it fires with.
std::vector<Aim> plannedAims(const World& world, int seat, ComputerLevel level) {
  ComputerPlayer twin(seat, level, world.getPlacementSeed());
  twin.beginTurn(world);
  while (!twin.plan(ComputerTurns::PLAN_SLICE)) {
  }
  Tank tank = world.getTank(seat);
  std::vector<Aim> aims = {Aim(tank)};
  for (const MatchOperation operation : twin.operations()) {
    switch (operation) {
      case MatchOperation::UpTheta:
        tank.rotateTheta(Tank::THETA_INCREMENT);
        break;
      case MatchOperation::DownTheta:
        tank.rotateTheta(-Tank::THETA_INCREMENT);
        break;
      case MatchOperation::UpPhi:
        tank.rotatePhi(Tank::PHI_INCREMENT);
        break;
      case MatchOperation::DownPhi:
        tank.rotatePhi(-Tank::PHI_INCREMENT);
        break;
      case MatchOperation::UpPower:
        tank.powerUp();
        break;
      case MatchOperation::DownPower:
        tank.powerDown();
        break;
      default:
        break;
    }
    if (Aim(tank) != aims.back()) {
      aims.push_back(Aim(tank));
    }
  }
  EXPECT_EQ(twin.operations().back(), MatchOperation::Fire);
  return aims;
}

// Ticks of a computer's turn on a three-player match (one shot never ends
// it), Red played by the computer at the hard level: what each tick did.
class ComputerTurn : public test::ShellWithWorld {
 protected:
  // Large enough that any waiting step of the driver is over after one tick.
  static constexpr milliseconds LONG_TICK{1000};
  // The longest a plan may take to get ready, in ticks of one slice.
  static constexpr int PLAN_TICKS = 20000;

  void SetUp() override {
    ShellWithWorld::SetUp();
    GameWorld = WorldProbe::newSeeded(3, SEED);
    WorldProbe::setExitHandler([](int) {});
    aims_ = plannedAims(world(), 0, ComputerLevel::Hard);
  }
  void TearDown() override {
    WorldProbe::setExitHandler(nullptr);
    ShellWithWorld::TearDown();
  }

  // One tick at now + by: true if it changed the aim or fired. Fails if it
  // did both or moved the aim by more than one planned step.
  bool tick(Clock::duration by, bool running = true, bool singleStep = false) {
    now_ += by;
    const bool wasActive = world().isBulletActive();
    if (const std::optional<MatchOperation> operation =
            turns_.nextOperation(world(), running, singleStep, now_)) {
      handed_.push_back(Handed{now_, *operation});
      GameShell::current().perform(*operation);
    }
    const Aim aim(world().getTank(0));
    const bool fired = !wasActive && world().isBulletActive();
    fires_ += fired ? 1 : 0;
    bool moved = false;
    if (aim != aims_[reached_]) {
      EXPECT_LT(reached_ + 1, aims_.size());
      EXPECT_TRUE(reached_ + 1 < aims_.size() && aim == aims_[reached_ + 1])
          << "more than one operation in a tick, or one not planned";
      ++reached_;
      moved = true;
    }
    EXPECT_FALSE(moved && fired) << "an operation and the shot in one tick";
    return moved || fired;
  }
  bool done() const { return reached_ + 1 == aims_.size() && fires_ > 0; }

  // What the driver handed over, and when.
  struct Handed {
    Clock::time_point at;
    MatchOperation operation;
  };

  ComputerTurns turns_{seatsOf("red:hard")};
  Clock::time_point now_ = Clock::time_point() + seconds(1000);
  std::vector<Handed> handed_;
  std::vector<Aim> aims_;
  std::size_t reached_ = 0;
  int fires_ = 0;
};

TEST_F(ComputerTurn, PerformsOneOperationPerTickAtMostAndFiresWithThePlannedAim) {
  // Ticks far apart: however late a tick comes, it performs one action.
  int ticks = 0;
  while (!done() && ticks < PLAN_TICKS) {
    tick(LONG_TICK);
    ++ticks;
  }
  ASSERT_TRUE(done()) << "reached aim " << reached_ << " of " << aims_.size() - 1 << " and fired "
                      << fires_ << " times in " << ticks << " ticks";
  EXPECT_EQ(Aim(world().getTank(0)), aims_.back());
  EXPECT_EQ(fires_, 1);
}

TEST_F(ComputerTurn, KeepsItsPaceAndFiresOnceInTheWholeTurn) {
  const milliseconds tickLength(10);
  Clock::time_point lastMove;
  bool movedOnce = false;
  int ticks = 0;
  while (fires_ == 0 && ticks < PLAN_TICKS + 1000) {
    const std::size_t before = reached_;
    tick(tickLength);
    ++ticks;
    if (reached_ != before) {
      if (movedOnce) {
        EXPECT_GE(now_ - lastMove, ComputerTurns::OPERATION_INTERVAL);
      }
      lastMove = now_;
      movedOnce = true;
    }
  }
  ASSERT_EQ(fires_, 1);
  if (movedOnce) {
    EXPECT_GE(now_ - lastMove, ComputerTurns::FIRE_DELAY);
  }
  // The World goes on to the end of the flight and the step after it (where a
  // person could fire again): the computer does not.
  while (world().getCurrentPlayer() == 0 && world().getTanksLeft() > 1 && ticks < 100000) {
    world().step();
    tick(tickLength);
    ++ticks;
  }
  EXPECT_EQ(fires_, 1);
}

TEST_F(ComputerTurn, PauseHoldsItAndEachSingleStepLetsItActOnce) {
  const std::uint32_t random = Random::state();
  test::ConsoleCapture console;
  // Paused: the plan may be made, nothing is performed, whatever the time.
  for (int i = 0; i < 200; ++i) {
    EXPECT_FALSE(tick(LONG_TICK, false));
  }
  // A single step acts at once, without waiting for the pace, once the plan
  // is ready; the clock hardly moves.
  int ticks = 0;
  while (!tick(Clock::duration(1), false, true) && ticks < PLAN_TICKS) {
    ++ticks;
  }
  ASSERT_LT(ticks, PLAN_TICKS) << "no action on single steps";
  // Paused again for long: that time does not count towards the pace, so a
  // tick just after resuming does nothing.
  for (int i = 0; i < 10; ++i) {
    EXPECT_FALSE(tick(LONG_TICK, false));
  }
  EXPECT_FALSE(tick(milliseconds(1), true));
  while (!done() && ticks < PLAN_TICKS) {
    tick(Clock::duration(1), false, true);
    ++ticks;
  }
  EXPECT_TRUE(done());
  EXPECT_EQ(fires_, 1);
  // Planning drew nothing from the game's random source and printed nothing.
  EXPECT_EQ(Random::state(), random);
  EXPECT_EQ(console.text(), "");
}

TEST_F(ComputerTurn, HandsAnOperationEvery50MillisecondsAndFiresHalfASecondAfterTheLast) {
  // Ticks a millisecond apart, as the window's.
  int ticks = 0;
  while (fires_ == 0 && ticks < PLAN_TICKS + 10000) {
    tick(milliseconds(1));
    ++ticks;
  }
  ASSERT_EQ(fires_, 1);
  ASSERT_GE(handed_.size(), 3u) << "a plan of at least two presses and the shot";
  EXPECT_EQ(handed_.back().operation, MatchOperation::Fire);
  for (std::size_t i = 1; i + 1 < handed_.size(); ++i) {
    EXPECT_EQ(handed_[i].at - handed_[i - 1].at, milliseconds(50)) << "operation " << i;
  }
  EXPECT_EQ(handed_.back().at - handed_[handed_.size() - 2].at, milliseconds(500));
}

TEST_F(ComputerTurn, HandsOverNothingMoreAfterItsShot) {
  while (fires_ == 0 && now_ < Clock::time_point() + seconds(1000 + PLAN_TICKS)) {
    tick(LONG_TICK);
  }
  ASSERT_EQ(fires_, 1);
  const std::size_t handed = handed_.size();
  // Through the flight, the step after it (where the shooter's controller
  // could fire again) and the turn passing, ticks long and short.
  // (A shot fired again in that window would start a flight of its own: the
  // steps are bounded so that the test ends either way.)
  for (int steps = 0; steps < 4 * Bullet::INITIAL_LIFE && world().getCurrentPlayer() == 0 &&
                      world().getTanksLeft() > 1;
       ++steps) {
    world().step();
    tick(LONG_TICK);
    tick(milliseconds(1));
  }
  for (int i = 0; i < 20; ++i) {
    tick(LONG_TICK);
  }
  EXPECT_EQ(handed_.size(), handed);
}

TEST_F(ComputerTurn, PlansWhilePausedSoThatTheFirstSingleStepActsAtOnce) {
  // Paused for as many ticks as the plan can need: it is made meanwhile.
  for (int i = 0; i < 2000; ++i) {
    EXPECT_FALSE(tick(milliseconds(1), false));
  }
  EXPECT_TRUE(tick(Clock::duration(1), false, true));
}

TEST_F(ComputerTurn, WaitsForTheTurnWhileAShellIsInFlight) {
  // A shell of the seat before is still in flight: the turn has not begun.
  WorldProbe::launch(world(), *world().getTank(0).launch());
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(tick(LONG_TICK));
  }
}

using ComputerControls = test::ShellWithWorld;

TEST_F(ComputerControls, AimPowerAndFireKeysDoNothingOnAComputersTurn) {
  GameShell::current().playComputerSeats(seatsOf("red"));
  const Aim aim(world().getTank(0));
  test::ConsoleCapture console;
  for (const unsigned char key : {'6', '4', '8', '2', '+', '-', ' '}) {
    keyboard(key, 0, 0);
  }
  EXPECT_EQ(Aim(world().getTank(0)), aim);
  EXPECT_FALSE(world().isBulletActive());
  EXPECT_TRUE(cues().cues().empty());
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(test::glutCalls().postRedisplay, 0);

  // The camera, pause and step keys work as always.
  keyboard('a', 0, 0);
  EXPECT_EQ(ShellProbe::camera().camX, OrbitCamera::INIT_CAM_X + OrbitCamera::CAM_INCREMENT);
  keyboard('p', 0, 0);
  keyboard('.', 0, 0);
  EXPECT_EQ(console.text(), "Paused.\nStepping...\n");
}

TEST_F(ComputerControls, APersonsKeysWorkBesideAComputerSeat) {
  GameShell::current().playComputerSeats(seatsOf("green"));
  keyboard('+', 0, 0);
  keyboard(' ', 0, 0);
  EXPECT_EQ(world().getTank(0).getPower(), 12);
  EXPECT_TRUE(world().isBulletActive());
}

TEST_F(ComputerControls, ASeatBeyondThePlayersPlaysNoPart) {
  ComputerTurns turns(seatsOf("blue:hard,pink"));
  const Aim aim(world().getTank(0));
  Clock::time_point now;
  for (int i = 0; i < 100; ++i) {
    now += seconds(1);
    EXPECT_FALSE(turns.nextOperation(world(), true, false, now));
  }
  EXPECT_FALSE(turns.drives(world().getCurrentPlayer()));
  EXPECT_EQ(Aim(world().getTank(0)), aim);
  EXPECT_FALSE(world().isBulletActive());
  EXPECT_TRUE(cues().cues().empty());
}

TEST_F(ComputerControls, TheGameLoopPlaysTheComputersTurn) {
  GameShell::current().playComputerSeats(seatsOf("red:easy"));
  const long long steps = GameShell::current().stepsTaken();
  const auto deadline = Clock::now() + seconds(30);
  while (!world().isBulletActive() && Clock::now() < deadline) {
    timeStep(1);
  }
  EXPECT_TRUE(world().isBulletActive());
  EXPECT_GT(GameShell::current().stepsTaken(), steps);
}

TEST_F(ComputerControls, TheTickThatFinishesThePlanHandsOverNothing) {
  GameWorld = WorldProbe::newSeeded(3, SEED);
  ComputerTurns turns(seatsOf("green"));
  Clock::time_point now = Clock::time_point() + seconds(1000);
  // Red's turn, a person's: the driver waits.
  EXPECT_FALSE(turns.nextOperation(world(), true, false, now));
  world().perform(MatchOperation::Fire);
  for (int i = 0; i < 4 * Bullet::INITIAL_LIFE && world().getCurrentPlayer() == 0; ++i) {
    world().step();
  }
  ASSERT_EQ(world().getCurrentPlayer(), 1);
  // With no enemy left standing the plan is ready at once: the tick that
  // makes it, a second after the last, still hands over nothing; the next
  // hands over the shot.
  world().getTank(0).die();
  world().getTank(2).die();
  now += seconds(1);
  EXPECT_FALSE(turns.nextOperation(world(), true, false, now));
  now += seconds(1);
  EXPECT_EQ(turns.nextOperation(world(), true, false, now), MatchOperation::Fire);
}

TEST(ComputerSeatNames, AreTheNamesTheMatchPrints) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  const World world = WorldProbe::seeded(World::MAX_PLAYERS, 1);
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    EXPECT_EQ(world.getColorName(seat), World::SEAT_NAMES[seat]);
  }
}

}  // namespace
}  // namespace brakkafell
