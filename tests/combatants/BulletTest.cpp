/*
 * Checks a shell's flight, its fuse, its change into a facet's frame and its drawing. The flight
 * tests drive move() one time unit at a time and hold it against getNextLoc() and a closed
 * formula. The transform test runs hand-built column-major 4 x 4 matrices through one table of
 * cases. Comparisons are exact where the arithmetic can be repeated bit for bit; a tolerance
 * appears where rounding adds up over many steps or a colour passes through GL. The drawing test
 * alone needs a GL context.
 */
#include "combatants/Bullet.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "draw/SphereLists.h"
#include "geometry/Constants.h"

namespace brakkafell {
namespace {

using Matrix = std::array<float, 16>;

// Any sum or product that touches this becomes NaN, which compares unequal to everything, so a
// single forbidden read shows up in the result.
const float NaNf = std::numeric_limits<float>::quiet_NaN();

// Compares with == and no tolerance: a result rounded differently fails, and so does a NaN.
void expectSame(const Vector& actual, const Vector& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

Matrix identity() {
  return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TEST(Bullet, StartsWithAFullFuseUnderGravityInYellow) {
  const Bullet shell(Vector(1, 2, 3), Vector(0.1, 0.2, 0));
  expectSame(shell.getLoc(), Vector(1, 2, 3));
  expectSame(shell.getVel(), Vector(0.1, 0.2, 0));
  EXPECT_EQ(shell.getLife(), 120);
  expectSame(shell.getAccel(), Vector(0, -0.02, 0));
  expectSame(shell.getColor(), Vector(1, 1, 0));
  EXPECT_EQ(shell.getRadius(), 0.02);

  const Bullet resting;
  expectSame(resting.getLoc(), Vector());
  expectSame(resting.getVel(), Vector());
  EXPECT_EQ(resting.getLife(), 120);
  expectSame(resting.getAccel(), Vector(0, Bullet::GRAVITY, 0));
}

TEST(Bullet, MoveEndsWhereGetNextLocPredictedAndThenGainsGravity) {
  Bullet shell(Vector(0.3, 7.1, 2.9), Vector(0.13, 0.41, -0.07));
  for (int step = 0; step < 120; ++step) {
    // The prediction has to be taken before move(), which changes both the location and the
    // velocity it rests on.
    const Vector predicted = shell.getNextLoc(1.0);
    const Vector before = shell.getVel();
    const Vector returned = shell.move(1.0);
    expectSame(returned, predicted);
    expectSame(shell.getLoc(), predicted);
    // The step uses the old velocity for the location and adds gravity afterwards. Adding gravity
    // first would put each location 0.02 lower than predicted.
    expectSame(shell.getVel(), Vector(before.x, -0.02 + before.y, before.z));
  }
}

// Gravity is scaled by the time as well, so a step of 0 must leave the velocity alone too.
TEST(Bullet, MoveByZeroTimeChangesNothing) {
  Bullet shell(Vector(1, 2, 3), Vector(0.1, 0.2, 0));
  expectSame(shell.move(0.0), Vector(1, 2, 3));
  expectSame(shell.getVel(), Vector(0.1, 0.2, 0));
}

struct FlightCase {
  int steps;
  Vector loc;
  Vector vel;
};

// For n = 10 the formula gives y = 5 + 10 * 0.1 - 0.01 * 10 * 9 = 5.1 and a vertical velocity of
// 0.1 - 0.2 = -0.1.
TEST(Bullet, FollowsTheBallisticCurveStepByStep) {
  // From (0, 5, 0) at (0, 0.1, 0): p + n u + (0, -0.01 n (n - 1), 0), u + (0, -0.02 n, 0).
  const FlightCase cases[] = {
      {0, {0, 5, 0}, {0, 0.1, 0}},         {1, {0, 5.1, 0}, {0, 0.08, 0}},
      {2, {0, 5.18, 0}, {0, 0.06, 0}},     {10, {0, 5.1, 0}, {0, -0.1, 0}},
      {120, {0, -125.8, 0}, {0, -2.3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    Bullet shell(Vector(0, 5, 0), Vector(0, 0.1, 0));
    for (int i = 0; i < c.steps; ++i) {
      shell.move(1.0);
    }
    // With no sideways velocity x and z must stay exactly 0, while y gathers rounding from up to
    // 120 additions and gets a tolerance.
    EXPECT_EQ(shell.getLoc().x, 0.0);
    EXPECT_NEAR(shell.getLoc().y, c.loc.y, 1e-12);
    EXPECT_EQ(shell.getLoc().z, 0.0);
    EXPECT_NEAR(shell.getVel().y, c.vel.y, 1e-12);
  }
}

TEST(Bullet, FuseCountsDownPastZero) {
  Bullet shell;
  for (int i = 0; i < 120; ++i) {
    shell.decrementLife();
  }
  EXPECT_EQ(shell.getLife(), 0);
  // The counter has no floor: one more call after 120 gives -1, so code that watches the fuse
  // cannot count on it resting at 0.
  shell.decrementLife();
  EXPECT_EQ(shell.getLife(), -1);
}

TEST(Bullet, SettersReplaceLocationVelocityAndColour) {
  Bullet shell;
  shell.setLoc(Vector(4, 5, 6));
  shell.setVel(Vector(-1, 0.5, 2));
  shell.setColor(Vector(0, 0, 1));
  expectSame(shell.getLoc(), Vector(4, 5, 6));
  expectSame(shell.getVel(), Vector(-1, 0.5, 2));
  expectSame(shell.getColor(), Vector(0, 0, 1));
}

struct TransformCase {
  const char* name;
  Matrix tmatrix;
  Vector loc;
  Vector vel;
  Vector position;  // expected transformPosition
  Vector velocity;  // expected transformVelocity
};

// In column-major order elements 12 to 14 are the last column, which holds the shift.
Matrix translated(float a, float b, float c) {
  Matrix m = identity();
  m[12] = a;
  m[13] = b;
  m[14] = c;
  return m;
}

// A quarter turn about z, column-major: x goes to y, y to -x. Read row-major
// it would be the opposite turn.
Matrix quarterTurnAboutZ() {
  return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The turn applies first and the shift after it: (1, 2, 3) turns to (-2, 1, 3) and then moves to
// (8, 21, 33). A velocity takes the turn without the shift and stays (-2, 1, 3).
Matrix quarterTurnThenShift() {
  Matrix m = quarterTurnAboutZ();
  m[12] = 10;
  m[13] = 20;
  m[14] = 30;
  return m;
}

// The bottom row is never read: an affine map, whatever it holds.
Matrix withPoisonedBottomRow() {
  Matrix m = translated(1, 2, 3);
  m[3] = m[7] = m[11] = m[15] = NaNf;
  return m;
}

TEST(Bullet, TransformsIntoAFacetFrameReadColumnMajor) {
  const TransformCase cases[] = {
      {"identity", identity(), {1, 2, 3}, {0.1, 0.2, -0.3}, {1, 2, 3}, {0.1, 0.2, -0.3}},
      {"translation",
       translated(4, -5, 0.5f),
       {1, 2, 3},
       {0.1, 0.2, -0.3},
       {5, -3, 3.5},
       {0.1, 0.2, -0.3}},
      {"quarter turn, x", quarterTurnAboutZ(), {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}},
      {"quarter turn, y", quarterTurnAboutZ(), {0, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {-1, 0, 0}},
      {"quarter turn and shift",
       quarterTurnThenShift(),
       {1, 2, 3},
       {1, 2, 3},
       {8, 21, 33},
       {-2, 1, 3}},
      {"bottom row unread", withPoisonedBottomRow(), {1, 2, 3}, {4, 5, 6}, {2, 4, 6}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bullet shell(c.loc, c.vel);
    expectSame(shell.transformPosition(c.tmatrix.data()), c.position);
    expectSame(shell.transformVelocity(c.tmatrix.data()), c.velocity);
  }
}

TEST(Bullet, TransformsInDoublePrecision) {
  // 0.1f widened is 0.100000001490116...; the products and sums must keep
  // those digits rather than round to float.
  Matrix m = identity();
  // Elements 0, 4 and 12 are the factor of x, the factor of y and the shift in the first row, so
  // the new x alone exercises all three.
  m[0] = 0.1f;
  m[4] = 0.1f;
  m[12] = 0.1f;
  const Bullet shell(Vector(3, 1e-9, 0), Vector(3, 1e-9, 0));
  const double tenth = static_cast<double>(0.1f);
  // Written in the order the sum must be taken, since the comparison is bit for bit. The 1e-9 term
  // adds about 1e-10, which a double keeps beside 0.3 and a float would lose.
  const double expected = (0.0 + tenth * 3.0) + tenth * 1e-9 + tenth * 0.0;
  EXPECT_EQ(shell.transformVelocity(m.data()).x, expected);
  EXPECT_EQ(shell.transformPosition(m.data()).x, expected + tenth);
  EXPECT_NE(shell.transformVelocity(m.data()).x, static_cast<double>(0.1f * 3.0f));
}

TEST(Bullet, DrawsItsSphereAtItsLocationInItsColour) {
  test::HeadlessGL gl(16, 16);
  BRAKKAFELL_REQUIRE_GL(gl);
  const draw::SphereLists lists{Bullet::BULLET_RADIUS};
  // Cleared after the lists are built, so that nothing recorded while building them counts towards
  // the one sphere expected below.
  test::resetGlutCalls();
  Bullet shell(Vector(0.1, -2.25, 7.3), Vector(1, 1, 1));
  shell.setColor(Vector(0.25, 0.5, 0.1));
  shell.draw(lists);

  const auto& spheres = test::glutCalls().spheres;
  ASSERT_EQ(spheres.size(), 1u);
  const auto& sphere = spheres[0];
  EXPECT_EQ(sphere.radius, 0.02);
  EXPECT_EQ(sphere.slices, 20);
  EXPECT_EQ(sphere.stacks, 20);
  // GL hands the matrix back as floats, so 0.1 is compared as 0.1f.
  EXPECT_EQ(sphere.modelview[12], 0.1f);
  EXPECT_EQ(sphere.modelview[13], -2.25f);
  EXPECT_EQ(sphere.modelview[14], 7.3f);
  EXPECT_FLOAT_EQ(sphere.color[0], 0.25f);
  EXPECT_FLOAT_EQ(sphere.color[1], 0.5f);
  EXPECT_FLOAT_EQ(sphere.color[2], 0.1f);

  // The model-view matrix is left as it was found.
  std::array<float, 16> after{};
  glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
  EXPECT_EQ(after, identity());
}

}  // namespace
}  // namespace brakkafell
