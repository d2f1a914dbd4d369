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

// Fixed, so that every shot case starts from the same match.
constexpr std::uint32_t SEED = 1704067201;

struct AimCase {
  // The sign picks the direction and the size gives the number of key steps.
  int turnSteps;  // '6' (negative: '4')
  int tiltSteps;  // '8'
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
  for (int i = 0; i < c.tiltSteps; ++i) {
    tank.rotatePhi(Tank::PHI_INCREMENT);
  }
  for (int i = 0; i < std::abs(c.powerSteps); ++i) {
    c.powerSteps > 0 ? tank.powerUp() : tank.powerDown();
  }
  EXPECT_EQ(aimText(tank), c.text);
}

// The rows show one turn or tilt step to be 1.875 degrees: 3 steps make 5.625, shown as 5.6, and
// one step back from 0 wraps round to 358.125. Power starts at 11 and stops at both ends, so 20
// steps up give 23 and 20 down give 0. The degree sign is the single byte 0xB0.
INSTANTIATE_TEST_SUITE_P(
    Keys, AimText,
    testing::Values(AimCase{0, 0, 0, "Turn 0.0\xB0  Tilt 0.0\xB0  Power 11/23"},
                    AimCase{3, 16, -2, "Turn 5.6\xB0  Tilt 30.0\xB0  Power 9/23"},
                    AimCase{-1, 48, 20, "Turn 358.1\xB0  Tilt 90.0\xB0  Power 23/23"},
                    AimCase{96, 0, -20, "Turn 180.0\xB0  Tilt 0.0\xB0  Power 0/23"}));

struct ShotCase {
  const char* name;
  // Sets the shot going in the match.
  std::function<void(World&)> shoot;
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
  // Capturing starts after the match is set up and before the shot, so the first line caught
  // belongs to the shot.
  test::ConsoleCapture console;
  GetParam().shoot(*world);
  int steps = 0;
  // The limit of 500 steps keeps a shell that never ends from hanging the test; the assertion
  // after the loop then reports it.
  for (; steps < 500 && world->getBullet() != nullptr; ++steps) {
    // Looking on both sides of the step shows the watch the shell before the step that removes it,
    // and the match just after.
    watch.observe(*world);
    world->step();
    watch.observe(*world);
  }
  ASSERT_EQ(world->getBullet(), nullptr);
  const std::string text = console.text();
  const std::string line = text.substr(0, text.find('\n'));
  EXPECT_EQ(watch.outcome(), line);
  // Only player 0 has fired, so player 1 must have no shot on record.
  ASSERT_TRUE(watch.lastShot(0));
  EXPECT_FALSE(watch.lastShot(1));
  EXPECT_TRUE(watch.lastShot(0)->landing);
  // The size is cast to a signed type because steps - 3 is negative for a very short shot;
  // compared as unsigned it would become a huge number.
  EXPECT_GE(static_cast<int>(watch.lastShot(0)->path.size()), steps - 3);
}

INSTANTIATE_TEST_SUITE_P(
    Shots, ShotOutcome,
    testing::Values(ShotCase{"OnTheGround",
                             [](World& w) {
                               // This case goes through the tank controls and fire(); the other
                               // two put a shell straight into the match.
                               for (int i = 0; i < 24; ++i) {
                                 w.upPhi();
                               }
                               w.downPower();
                               w.upTheta();
                               w.fire();
                             }},
                    // Far beside the ground, falling for good.
                    ShotCase{"FuseOut",
                             [](World& w) {
                               WorldProbe::launch(w, Bullet(Vector(-40, 20, -40), Vector(0, 0, 0)));
                             }},
                    // Just above Green, coming down on it.
                    ShotCase{"OnGreen",
                             [](World& w) {
                               // Green's place is read from the match, so the shell starts 1.5
                               // above it wherever it stands.
                               const Vector green = w.getTank(1).getLoc();
                               WorldProbe::launch(
                                   w, Bullet(green + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
                             }}),
    [](const testing::TestParamInfo<ShotCase>& each) { return each.param.name; });

}  // namespace
}  // namespace brakkafell
