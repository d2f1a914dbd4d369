#include "computer/ShotTrial.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HeadlessGL.h"
#include "LevelRun.h"
#include "WorldProbe.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

// The steps a shell from this tank takes while its fuse lasts, as free
// flight would take them: where each starts and ends.
std::vector<StepPath> fuseSteps(const Tank& shooter) {
  const std::unique_ptr<Bullet> shell = shooter.launch();
  std::vector<StepPath> steps;
  for (;;) {
    shell->decrementLife();
    if (shell->getLife() < 0) {
      return steps;
    }
    steps.emplace_back(*shell);
    shell->move(1.0);
  }
}

class FreeFlight : public ::testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    Random::seed(1);
    world = WorldProbe::newSeeded(2, placementSeed(2));
    // Turned and tilted well off straight up, full power.
    Tank& red = world->getTank(0);
    for (int i = 0; i < 30; ++i) {
      world->perform(MatchOperation::DownPhi);
    }
    for (int i = 0; i < 23; ++i) {
      world->perform(MatchOperation::UpPower);
    }
    shooter = red;
    steps = fuseSteps(shooter);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(Bullet::INITIAL_LIFE));
  }

  HeadlessGL gl;
  std::unique_ptr<World> world;
  Tank shooter;
  std::vector<StepPath> steps;
};

// The fuse's last step still meets a tank; a tank just beyond it is never met.
TEST_F(FreeFlight, MeetsATankOnTheFusesLastStepAndNoneBeyond) {
  const StepPath& last = steps.back();
  world->getTank(1).setLoc(last.S + last.D * 0.5);
  EXPECT_EQ(ShotTrial(*world).flyFree(shooter, 1).seat, 1);

  world->getTank(1).setLoc(last.E + last.D * 0.5);
  EXPECT_EQ(ShotTrial(*world).flyFree(shooter, 1).seat, -1);
}

// How closely the path passes the watched tank is its closest pass over the
// whole flight, not where the flight ended.
TEST_F(FreeFlight, NearestIsTheClosestPassOverTheWholeFlight) {
  const StepPath& middle = steps[steps.size() / 3];
  // Beside the path, one unit across it, over the ground.
  const Vector across = Vector(-middle.D.z, 0, middle.D.x).normalize();
  world->getTank(1).setLoc(middle.S + middle.D * 0.5 + across);
  const ShotTrial::FreeFlight flight = ShotTrial(*world).flyFree(shooter, 1);
  EXPECT_EQ(flight.seat, -1);
  EXPECT_LE(flight.nearest, 1.0 + 1e-9);
  EXPECT_GT(flight.nearest, 0.9);
}

}  // namespace
}  // namespace brakkafell::test
