// The in-window display's lines and what it follows of the match.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "hud/Hud.h"
#include "hud/HudText.h"
#include "hud/ShotWatch.h"

namespace brakkafell {
namespace {

// Fixed, so that every shot case starts from the same match.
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

// Where a shot's landing point must be.
enum class Landing { OnTheGround, WhereTheFuseRanOut, OnGreen, OnRed };

struct ShotCase {
  const char* name;
  // Sets the shot going in the match.
  std::function<void(World&)> shoot;
  Landing landing;
  // What the window tells of it, with Red, the shooter, named, and how many
  // of Red's kills were Red itself.
  const char* shown;
  int redSuicides;
};

// The ground's height under (x, z): the plane of the facet below it.
double groundHeight(const Terrain& terrain, double x, double z) {
  const Triangle* facets = terrain.getGrid();
  for (int i = 0; i < terrain.getGridSize(); ++i) {
    const std::array<Vector, 3>& v = facets[i].getVertices();
    const auto side = [x, z](const Vector& a, const Vector& b) {
      return (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
    };
    const double s0 = side(v[0], v[1]);
    const double s1 = side(v[1], v[2]);
    const double s2 = side(v[2], v[0]);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) {
      const Vector n = (v[1] - v[0]).cross(v[2] - v[0]);
      return v[0].y - (n.x * (x - v[0].x) + n.z * (z - v[0].z)) / n.y;
    }
  }
  return -1e9;
}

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
  ASSERT_TRUE(watch.lastShot(0));
  EXPECT_FALSE(watch.lastShot(1));
  const Shot& shot = *watch.lastShot(0);
  ASSERT_TRUE(shot.landing);
  EXPECT_GE(static_cast<int>(shot.path.size()), steps - 3);
  const Vector& at = *shot.landing;
  switch (GetParam().landing) {
    case Landing::OnTheGround: {
      // Where the shell met the ground, within its radius above it: not
      // where the last step would have taken it, under the ground.
      const double above = at.y - groundHeight(world->getTerrain(), at.x, at.z);
      EXPECT_GE(above, -1e-9);
      EXPECT_LE(above, 3 * Bullet::BULLET_RADIUS);
      break;
    }
    case Landing::WhereTheFuseRanOut:
      EXPECT_EQ(at, shot.path.back());
      break;
    case Landing::OnGreen:
      EXPECT_EQ(at, world->getTank(1).getLoc());
      break;
    case Landing::OnRed:
      EXPECT_EQ(at, world->getTank(0).getLoc());
      break;
  }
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
                             Landing::OnTheGround, "Red: Whiff!", 0},
                    // Far beside the ground, falling for good.
                    ShotCase{"FuseOut",
                             [](World& w) {
                               WorldProbe::launch(w, Bullet(Vector(-40, 20, -40), Vector(0, 0, 0)));
                             },
                             Landing::WhereTheFuseRanOut, "Red: Bullet's fuse ran out of time.", 0},
                    // Just above Green, coming down on it.
                    ShotCase{"OnGreen",
                             [](World& w) {
                               const Vector green = w.getTank(1).getLoc();
                               WorldProbe::launch(
                                   w, Bullet(green + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
                             },
                             Landing::OnGreen, "Red has killed Green!", 0},
                    // Red's own shell coming down on Red: the console's
                    // suicide line, not a kill's.
                    ShotCase{"OnItsShooter",
                             [](World& w) {
                               const Vector red = w.getTank(0).getLoc();
                               WorldProbe::launch(
                                   w, Bullet(red + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
                             },
                             Landing::OnRed, "Red has committed suicide!", 1}),
    [](const testing::TestParamInfo<ShotCase>& each) { return each.param.name; });

// The console counts a tank that shot itself among its shooter's kills; the
// window tells the suicide apart.
TEST(HudKillsText, CountsOneKillOtherNumbersAndASuicide) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::CueRecorder cues;
  test::ConsoleCapture console;
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  EXPECT_EQ(killsText(*world, 0, 0), "Red: 0 kills");
  const Vector green = world->getTank(1).getLoc();
  WorldProbe::launch(*world, Bullet(green + Vector(0, 1.5, 0), Vector(0, -0.1, 0)));
  for (int i = 0; i < 500 && world->getBullet() != nullptr; ++i) {
    world->step();
  }
  EXPECT_EQ(killsText(*world, 0, 0), "Red: 1 kill");
  EXPECT_EQ(killsText(*world, 0, 1), "Red: 0 kills, shot itself");
  EXPECT_EQ(winnerText(*world), "Red is the winner!");
}

// Under the controls panel, opaque and drawn last, nothing of the picture is
// drawn: its place is marked nearest in depth before the ground comes, so
// the ground is not textured there for nothing. Beside the panel the ground
// is drawn as ever.
TEST(HudPicture, NothingOfThePictureIsDrawnWhereAPlateWillCoverIt) {
  constexpr int SIZE = 400;
  test::HeadlessGL gl(SIZE, SIZE);
  BRAKKAFELL_REQUIRE_GL(gl);
  test::CueRecorder cues;
  std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
  Hud hud;
  ASSERT_TRUE(hud.controlsShown());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(7.5, 18, 7.6, 7.5, 0, 7.5, 0, 1, 0);  // the plateau from above, filling the view
  glEnable(GL_DEPTH_TEST);
  glClearColor(0.65f, 0.75f, 1.0f, 0.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const std::uint32_t cleared = test::HeadlessGL::currentPicture(SIZE, SIZE).depth[0];
  hud.beginPicture(*world, false, false, false);
  world->display();
  hud.endPicture();
  const test::HeadlessGL::Picture picture = test::HeadlessGL::currentPicture(SIZE, SIZE);
  const auto depth = [&](int x, int y) {
    return picture.depth[static_cast<std::size_t>(y) * SIZE + x];
  };
  // The middle of the window: in the panel. Near the left edge, half way
  // up: the ground beside it.
  EXPECT_EQ(depth(SIZE / 2, SIZE / 2), 0u);
  EXPECT_GT(depth(20, SIZE / 2), 0u);
  EXPECT_LT(depth(20, SIZE / 2), cleared);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace brakkafell
