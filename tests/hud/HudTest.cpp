// The in-window display's lines and what it follows of the match.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "hud/HudText.h"
#include "hud/ShotWatch.h"

namespace brakkafell {
namespace {

constexpr std::uint32_t SEED = 1704067201;

struct AimCase {
  int turnSteps;  // '6' (negative: '4')
  int tiltSteps;  // '8' (negative: '2')
  int powerSteps;
  const char* text;
};

class AimText : public testing::TestWithParam<AimCase> {};

TEST_P(AimText, ShowsTheDegreesAndPowerTheKeysSet) {
  test::CueRecorder cues;
  Tank tank;
  const AimCase& c = GetParam();
  for (int i = 0; i < std::abs(c.turnSteps); ++i) {
    tank.rotateTheta(c.turnSteps > 0 ? Tank::THETA_INCREMENT : -Tank::THETA_INCREMENT);
  }
  for (int i = 0; i < std::abs(c.tiltSteps); ++i) {
    tank.rotatePhi(c.tiltSteps > 0 ? Tank::PHI_INCREMENT : -Tank::PHI_INCREMENT);
  }
  for (int i = 0; i < std::abs(c.powerSteps); ++i) {
    c.powerSteps > 0 ? tank.powerUp() : tank.powerDown();
  }
  EXPECT_EQ(aimText(tank), c.text);
}

// The tilt is told as degrees above the ground the way the barrel faces:
// 90 at the start (straight up), "over the top" once 2 has leaned it past
// straight up towards its back, negative below the horizon.
INSTANTIATE_TEST_SUITE_P(
    Keys, AimText,
    testing::Values(
        AimCase{0, 0, 0, "Turn 0.0\u00B0  Tilt 90.0\u00B0 straight up  Power 11/23"},
        AimCase{3, 16, -2, "Turn 5.6\u00B0  Tilt 60.0\u00B0  Power 9/23"},
        AimCase{-1, 48, 20, "Turn 358.1\u00B0  Tilt 0.0\u00B0  Power 23/23"},
        AimCase{96, 0, -20, "Turn 180.0\u00B0  Tilt 90.0\u00B0 straight up  Power 0/23"},
        AimCase{0, -12, 0, "Turn 0.0\u00B0  Tilt 67.5\u00B0 over the top  Power 11/23"},
        AimCase{0, 56, 0, "Turn 0.0\u00B0  Tilt -15.0\u00B0  Power 11/23"},
        AimCase{0, -60, 0, "Turn 0.0\u00B0  Tilt -22.5\u00B0 over the top  Power 11/23"}));

struct ShotCase {
  const char* name;
  // Sets the shot going in the match.
  std::function<void(World&)> shoot;
  // What the window tells of it, with Red, the shooter, named.
  const char* shown;
  int redSuicides;
};

class ShotOutcome : public testing::TestWithParam<ShotCase> {};

// The outcome the display shows is the line the console wrote, and the trail
// holds every place the shell was.
TEST_P(ShotOutcome, IsTheConsolesLine) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::CueRecorder cues;
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  ShotWatch watch;
  test::ConsoleCapture console;
  GetParam().shoot(*world);
  int steps = 0;
  for (; steps < 500 && world->getBullet() != nullptr; ++steps) {
    watch.observe(*world);
    world->step();
    watch.observe(*world);
  }
  ASSERT_EQ(world->getBullet(), nullptr);
  const std::string text = console.text();
  const std::string line = text.substr(0, text.find('\n'));
  EXPECT_EQ(watch.outcome(), line);
  EXPECT_EQ(watch.outcomeShooter(), 0);
  EXPECT_EQ(outcomeText(*world, watch.outcomeShooter(), watch.outcome()), GetParam().shown);
  EXPECT_EQ(watch.suicides(0), GetParam().redSuicides);
  EXPECT_EQ(watch.suicides(1), 0);
  // The console counts a suicide among the kills; the window tells it.
  EXPECT_EQ(killsText(*world, 0, watch.suicides(0)),
            GetParam().redSuicides > 0 ? "Red: 0 kills, shot itself"
                                       : "Red: " + std::to_string(world->getKills(0)) +
                                             (world->getKills(0) == 1 ? " kill" : " kills"));
  ASSERT_TRUE(watch.lastShot(0));
  EXPECT_FALSE(watch.lastShot(1));
  EXPECT_TRUE(watch.lastShot(0)->landing);
  EXPECT_GE(static_cast<int>(watch.lastShot(0)->path.size()), steps - 3);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, ShotOutcome,
    testing::Values(ShotCase{"OnTheGround",
                             [](World& w) {
                               for (int i = 0; i < 24; ++i) {
                                 w.upPhi();
                               }
                               w.downPower();
                               w.upTheta();
                               w.fire();
                             },
                             "Red: Whiff!", 0},
                    // Far beside the ground, falling for good.
                    ShotCase{"FuseOut",
                             [](World& w) {
                               WorldProbe::launch(w, Bullet(Vector(-40, 20, -40), Vector(0, 0, 0)));
                             },
                             "Red: Bullet's fuse ran out of time.", 0},
                    // Just above Green, coming down on it.
                    ShotCase{"OnGreen",
                             [](World& w) {
                               const Vector green = w.getTank(1).getLoc();
                               WorldProbe::launch(
                                   w, Bullet(green + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
                             },
                             "Red has killed Green!", 0},
                    // Fired with the starting aim: straight up and back down.
                    ShotCase{"OnRedItself", [](World& w) { w.fire(); },
                             "Red has committed suicide!", 1}),
    [](const testing::TestParamInfo<ShotCase>& each) { return each.param.name; });

}  // namespace
}  // namespace brakkafell
