#include "camera/TurnView.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "camera/CameraGlide.h"
#include "geometry/Constants.h"

namespace brakkafell {
namespace {

constexpr double TANK_MIDDLE = 0.1;

Vector middleOf(const Tank& tank) {
  return tank.getLoc() + Vector(0.0, TANK_MIDDLE, 0.0);
}

Vector barrelTip(const Tank& tank) {
  return tank.getLoc() + tank.aimDirection() * Tank::BARREL_LENGTH;
}

// Where GL itself puts the point under the window's projection and the
// pose's camera: inside the 400 x 400 picture and in front of the eye.
bool inGlPicture(const CameraPose& pose, const Vector& point) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const Vector eye = pose.eye();
  gluLookAt(eye.x, eye.y, eye.z, pose.lookAt.x, pose.lookAt.y, pose.lookAt.z, 0, 1, 0);
  std::array<GLdouble, 16> m{};
  std::array<GLdouble, 16> p{};
  std::array<GLint, 4> v{};
  glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
  glGetDoublev(GL_PROJECTION_MATRIX, p.data());
  glGetIntegerv(GL_VIEWPORT, v.data());
  GLdouble x = 0;
  GLdouble y = 0;
  GLdouble z = 0;
  gluProject(point.x, point.y, point.z, m.data(), p.data(), v.data(), &x, &y, &z);
  return z > 0 && z < 1 && x >= 0 && x < v[2] && y >= 0 && y < v[3];
}

// Every player count, twenty placements each, every seat's turn: with the
// barrel as it starts (straight up) and turned and tilted towards the field.
class TurnViewOverPlacements : public testing::TestWithParam<int> {
 protected:
  test::HeadlessGL gl;
};

TEST_P(TurnViewOverPlacements, ShowsTheTankItsBarrelAndItsLikelyTargetNearEnough) {
  BRAKKAFELL_REQUIRE_GL(gl);
  const int players = GetParam();
  for (std::uint32_t seed = 1704067200; seed < 1704067220; ++seed) {
    std::unique_ptr<World> world = WorldProbe::newSeeded(players, seed);
    for (int seat = 0; seat < players; ++seat) {
      WorldProbe::setCurrentPlayer(*world, seat);
      for (const bool aimed : {false, true}) {
        if (aimed) {
          world->getTank(seat).setTheta(seat * 0.9);
          world->getTank(seat).setPhi(PI / 4);
        }
        const CameraPose pose = TurnView::frame(*world);
        const Tank& tank = world->getTank(seat);
        const int target = TurnView::likelyTarget(*world, seat);
        ASSERT_GE(target, 0);
        SCOPED_TRACE(testing::Message() << players << " players, seed " << seed << ", seat " << seat
                                        << (aimed ? ", aimed" : ", straight up"));
        EXPECT_TRUE(TurnView::shows(pose, middleOf(tank), 0.05));
        EXPECT_TRUE(TurnView::shows(pose, barrelTip(tank), 0.05));
        EXPECT_TRUE(inGlPicture(pose, middleOf(tank)));
        EXPECT_TRUE(inGlPicture(pose, barrelTip(tank)));
        EXPECT_TRUE(inGlPicture(
            pose, tank.getLoc() + Vector(0, Tank::POWER_BAR_OFFSET + Tank::POWER_BAR_HEIGHT, 0)));
        EXPECT_TRUE(TurnView::shows(pose, world->getTank(target).getLoc(), 0.05));
        // Nothing of the ground between the eye and the tank's top or its
        // barrel's tip.
        EXPECT_FALSE(
            TurnView::hidden(*world, pose.eye(), tank.getLoc() + Vector(0, tank.getRadius(), 0)));
        EXPECT_FALSE(TurnView::hidden(*world, pose.eye(), barrelTip(tank)));
        EXPECT_LE((pose.eye() - tank.getLoc()).length(), TurnView::BARREL_DISTANCE);
        // Looking down on the field, never from below it nor straight down.
        EXPECT_GT(pose.theta, 0.1);
        EXPECT_LT(pose.theta, 1.3);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Players, TurnViewOverPlacements,
                         testing::Range(2, World::MAX_PLAYERS + 1));

class LikelyTarget : public testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    world = WorldProbe::newSeeded(4, 1704067201);
    // Red at the middle, Green near to the east, Blue far to the north,
    // Pink far to the west.
    world->getTank(0).setLoc(Vector(7, 0, 7));
    world->getTank(1).setLoc(Vector(9, 0, 7));
    world->getTank(2).setLoc(Vector(7, 0, 1));
    world->getTank(3).setLoc(Vector(1, 0, 7));
  }
  test::HeadlessGL gl;
  std::unique_ptr<World> world;
};

TEST_F(LikelyTarget, IsTheNearestEnemyWhileTheBarrelPointsStraightUp) {
  EXPECT_EQ(TurnView::likelyTarget(*world, 0), 1);
}

TEST_F(LikelyTarget, IsTheEnemyTheBarrelPointsNearestToHoweverFar) {
  Tank& red = world->getTank(0);
  red.setPhi(PI / 4);
  // Turn PI: along -x, towards Pink.
  red.setTheta(PI);
  EXPECT_EQ(TurnView::likelyTarget(*world, 0), 3);
  // Turn 3 PI / 2 a little off: along -z, towards Blue.
  red.setTheta(3 * PI / 2 + 0.2);
  EXPECT_EQ(TurnView::likelyTarget(*world, 0), 2);
}

TEST_F(LikelyTarget, LeavesOutTheDeadAndIsNoneWhenNoEnemyIsLeft) {
  world->getTank(1).die();
  EXPECT_EQ(TurnView::likelyTarget(*world, 0), 2);
  world->getTank(2).die();
  world->getTank(3).die();
  EXPECT_EQ(TurnView::likelyTarget(*world, 0), -1);
}

TEST(CameraGlide, EasesFromOnePoseToTheOtherTheShortWayRoundWellUnderASecond) {
  using Clock = CameraGlide::Clock;
  EXPECT_LT(CameraGlide::DURATION, std::chrono::milliseconds(600));
  CameraPose from;
  from.theta = 0.5;
  from.phi = 0.1;
  from.radius = 2;
  from.lookAt = Vector(0, 0, 0);
  CameraPose to;
  to.theta = 0.3;
  to.phi = 2 * PI - 0.1;
  to.radius = 8;
  to.lookAt = Vector(4, 2, 0);
  const Clock::time_point start = Clock::time_point() + std::chrono::hours(1);
  const CameraGlide glide(from, to, start);
  EXPECT_DOUBLE_EQ(glide.at(start).phi, 0.1);
  EXPECT_DOUBLE_EQ(glide.at(start).radius, 2);
  double last = 0.1;
  for (int ms = 25; ms <= 450; ms += 25) {
    const CameraPose pose = glide.at(start + std::chrono::milliseconds(ms));
    // Backwards through 0, never the long way up through PI.
    EXPECT_LE(pose.phi, last + 1e-12);
    EXPECT_GT(pose.phi, -0.2 - 1e-9);
    last = pose.phi;
  }
  const CameraPose end = glide.at(start + CameraGlide::DURATION);
  EXPECT_NEAR(end.phi, -0.1, 1e-12);
  EXPECT_NEAR(end.radius, 8, 1e-12);
  EXPECT_NEAR(end.lookAt.x, 4, 1e-12);
  EXPECT_NEAR(end.theta, 0.3, 1e-12);
  // Half-way in time, half-way in proportion: a zoom looks even.
  EXPECT_NEAR(glide.at(start + CameraGlide::DURATION / 2).radius, 4, 1e-9);
  EXPECT_TRUE(glide.movingAt(start + CameraGlide::DURATION / 2));
  EXPECT_FALSE(glide.movingAt(start + CameraGlide::DURATION));
}

}  // namespace
}  // namespace brakkafell
