#include <GL/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GlutStandIn.h"
#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "geometry/Constants.h"

namespace brakkafell::test {
namespace {

using WorldControls = OneFacetMatch;

std::vector<double> sphereRadii() {
  std::vector<double> radii;
  for (const SphereCall& call : glutCalls().spheres) {
    radii.push_back(call.radius);
  }
  return radii;
}

TEST_F(WorldControls, AimAndPowerActOnTheCurrentTankOnly) {
  struct Case {
    const char* name;
    void (World::*operation)();
    double theta;
    double phi;
    int power;
  };
  const Case cases[] = {
      {"upTheta", &World::upTheta, Tank::THETA_INCREMENT, 0.0, 11},
      {"downTheta", &World::downTheta, 6.25046038253125, 0.0, 11},
      {"upPhi", &World::upPhi, 0.0, Tank::PHI_INCREMENT, 11},
      {"downPhi", &World::downPhi, 0.0, 6.25046038253125, 11},
      {"upPower", &World::upPower, 0.0, 0.0, 12},
      {"downPower", &World::downPower, 0.0, 0.0, 10},
  };
  // Seat 1 is the current player, and a dead one: the controls act all the same.
  WorldProbe::launch(*world, Bullet(Vector(0.25, 0.5, 0.25), Vector(0, -0.6, 0)));
  world->step();
  world->step();
  ASSERT_EQ(world->getCurrentPlayer(), 1);
  world->getTank(1).die();

  for (const Case& c : cases) {
    Tank& current = world->getTank(1);
    current.setTheta(0.0);
    current.setPhi(0.0);
    while (current.getPower() < 11)
      current.powerUp();
    while (current.getPower() > 11)
      current.powerDown();

    (world.get()->*c.operation)();
    EXPECT_DOUBLE_EQ(current.getTheta(), c.theta) << c.name;
    EXPECT_DOUBLE_EQ(current.getPhi(), c.phi) << c.name;
    EXPECT_EQ(current.getPower(), c.power) << c.name;
    for (int seat : {0, 2}) {
      const Tank& other = world->getTank(seat);
      EXPECT_EQ(other.getTheta(), 0.0) << c.name;
      EXPECT_EQ(other.getPhi(), 0.0) << c.name;
      EXPECT_EQ(other.getPower(), 11) << c.name;
    }
  }
}

TEST_F(WorldControls, FireLaunchesOneShellFromTheCurrentTank) {
  world->getTank(0).setLoc(Vector(3, 4, 5));
  world->fire();
  ASSERT_TRUE(world->isBulletActive());
  EXPECT_TRUE(world->isShotTaken());
  const Bullet* shell = world->getBullet();
  EXPECT_EQ(shell->getLoc().x, 3.0);
  EXPECT_DOUBLE_EQ(shell->getLoc().y, 4.77);
  EXPECT_EQ(shell->getLoc().z, 5.0);
  EXPECT_EQ(shell->getVel().y, 0.48888888888888893);

  // A second press during the flight changes nothing.
  world->step();
  const Vector flown = shell->getLoc();
  world->fire();
  EXPECT_EQ(world->getBullet(), shell);
  EXPECT_EQ(world->getBullet()->getLoc().y, flown.y);
  EXPECT_EQ(world->getBullet()->getLife(), Bullet::INITIAL_LIFE - 1);
}

TEST_F(WorldControls, DisplayDrawsShellLivingTanksAndTheCurrentBar) {
  world->display();
  // Three tanks, then the bead of Red's power bar.
  EXPECT_EQ(sphereRadii(), (std::vector<double>{0.25, 0.25, 0.25, 0.05}));
  const Vector red = world->getTank(0).getLoc();
  EXPECT_FLOAT_EQ(glutCalls().spheres.back().modelview[12], static_cast<float>(red.x));
  EXPECT_FLOAT_EQ(glutCalls().spheres.back().modelview[14], static_cast<float>(red.z));
  EXPECT_EQ(glutCalls().postRedisplay, 1);

  // With a shell in flight and Red destroyed: the shell first, no Red tank,
  // Red's bar all the same.
  resetGlutCalls();
  world->fire();
  world->getTank(0).die();
  world->display();
  EXPECT_EQ(sphereRadii(), (std::vector<double>{0.02, 0.25, 0.25, 0.05}));
  const Vector green = world->getTank(1).getLoc();
  EXPECT_FLOAT_EQ(glutCalls().spheres[1].modelview[12], static_cast<float>(green.x));
  EXPECT_FLOAT_EQ(glutCalls().spheres.back().modelview[12], static_cast<float>(red.x));
  EXPECT_EQ(glutCalls().postRedisplay, 1);
}

// A match compiles its three sizes of sphere (tank, bead, shell) once, beside
// the terrain's list; frames of two and of eight players, with and without a
// shell in flight, draw every sphere from those lists and make no list.
TEST_F(WorldControls, FramesDrawTheSpheresFromListsCompiledWithTheMatch) {
  for (const int players : {2, 8}) {
    SCOPED_TRACE(players);
    world.reset();
    ASSERT_EQ(HeadlessGL::displayLists(), 0);
    newMatch(players);
    world->getTank(0).setLoc(Vector(5, 5, 5));  // the shell flies clear of everything
    world->getTank(0).setPhi(0.5);
    EXPECT_EQ(HeadlessGL::displayLists(), 4);
    constexpr int FRAMES = 10;
    for (int frame = 0; frame < 2 * FRAMES; ++frame) {
      if (frame == FRAMES) {
        world->fire();
      }
      world->display();
      world->step();
    }
    ASSERT_TRUE(world->isBulletActive());
    EXPECT_EQ(HeadlessGL::displayLists(), 4);
    EXPECT_EQ(glutCalls().compiledSpheres, 0);
    // Every tank and the bead each frame, the shell in the second half.
    EXPECT_EQ(glutCalls().spheres.size(),
              static_cast<std::size_t>(2 * FRAMES * (players + 1) + FRAMES));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WorldControls, DisplayDrawsTheTerrain) {
  // The real terrain fills the view from above; with nothing else drawn the
  // middle of the picture is no longer the clear colour.
  glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, 44.0 / 3, 0.0, 44.0 / 3, -20.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);  // look down the y axis: x right, z up
  world->display();
  glFinish();
  const auto middle = gl.pixel(gl.width() / 2, gl.height() / 2);
  EXPECT_FALSE(middle[0] == 255 && middle[1] == 0 && middle[2] == 255);
}

}  // namespace
}  // namespace brakkafell::test
