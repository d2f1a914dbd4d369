/*
 * Checks a tank's state, aiming, power keys, shell launch and drawing. Sounds are caught by a
 * CueRecorder, so a test can ask which cues an action gave, or keep those of its preparation
 * apart. Angles are checked against a plain turn-by-turn loop and against std::fmod, depending on
 * their size. The drawing tests run the draw call in GL's feedback mode and read the barrel and
 * the power bar back as world coordinates, while spheres are checked through the recorded GLUT
 * calls.
 */
#include "combatants/Tank.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "CueRecorder.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "draw/SphereLists.h"
#include "geometry/Constants.h"
#include "sound/SoundCue.h"

namespace brakkafell {
namespace {

using test::CueRecorder;

using Cue = CueRecorder::Cue;
using Cues = std::vector<Cue>;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// One turn as the tank counts it, cut to nine decimals and so slightly below 2 pi. The expected
// angles below depend on exactly this value.
const double TURN = 6.283185306;

void expectSame(const Vector& actual, const Vector& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

void expectNear(const Vector& actual, const Vector& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A tank at the given power, reached through the keys, with their cues dropped.
Tank tankAtPower(int power) {
  // Catches the cues of the key presses below and goes out of scope with them, so a recorder the
  // caller creates afterwards starts empty.
  CueRecorder quiet;
  Tank tank;
  // At most one of the two loops runs, starting from a new tank's 11. The power must lie in 0..23:
  // the keys stop at those ends, so a loop towards 24 would not finish.
  while (tank.getPower() < power) {
    tank.powerUp();
  }
  while (tank.getPower() > power) {
    tank.powerDown();
  }
  return tank;
}

TEST(Tank, StartsYellowAliveAimedStraightUpAtPowerEleven) {
  const Tank tank;
  expectSame(tank.getLoc(), Vector());
  expectSame(tank.getColor(), Vector(1, 1, 0));
  EXPECT_EQ(tank.getRadius(), 0.25);
  EXPECT_TRUE(tank.isAlive());
  EXPECT_EQ(tank.getTheta(), 0.0);
  EXPECT_EQ(tank.getPhi(), 0.0);
  EXPECT_EQ(tank.getPower(), 11);
  expectSame(tank.aimDirection(), Vector(0, 1, 0));

  const Tank placed(Vector(2, 3.5, -4));
  expectSame(placed.getLoc(), Vector(2, 3.5, -4));
  EXPECT_EQ(placed.getPower(), 11);
}

TEST(Tank, DieIsFinalAndKeepsEverythingElse) {
  CueRecorder quiet;
  Tank tank(Vector(1, 2, 3));
  tank.setTheta(1.5);
  tank.powerUp();
  // Called twice on purpose: a second death must change nothing.
  tank.die();
  tank.die();
  EXPECT_FALSE(tank.isAlive());
  expectSame(tank.getLoc(), Vector(1, 2, 3));
  EXPECT_EQ(tank.getTheta(), 1.5);
  EXPECT_EQ(tank.getPower(), 12);
}

// The direction is (sin phi cos theta, cos phi, sin phi sin theta): theta turns from +x towards
// +z, and phi tilts away from +y.
struct AimCase {
  double theta;
  double phi;
  Vector direction;
};

TEST(Tank, AimsByAzimuthAndAngleFromStraightUp) {
  const AimCase cases[] = {
      {0, 0, {0, 1, 0}},
      {2.0, 0, {0, 1, 0}},  // straight up whatever theta is
      {0, PI / 2, {1, 0, 0}},
      {PI / 2, PI / 2, {0, 0, 1}},
      {0, PI, {0, -1, 0}},
      {PI / 2, 3 * PI / 2, {0, 0, -1}},  // past straight down: opposite to theta
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.theta << ", " << c.phi);
    Tank tank;
    tank.setTheta(c.theta);
    tank.setPhi(c.phi);
    // Fractions of PI are not exact in a double, so components that should be 0 come out tiny
    // instead. The length does not suffer from that and is held to 1e-15.
    expectNear(tank.aimDirection(), c.direction, 1e-9);
    EXPECT_NEAR(tank.aimDirection().length(), 1.0, 1e-15);
  }
}

// The wrapping loops as they stand: one turn at a time.
double loopWrapped(double angle) {
  // The strict comparison leaves a full turn as it is. This is for finite angles of moderate size:
  // subtracting a turn from an infinity or from 1e300 changes nothing, and the loop would not end.
  while (angle > TURN) {
    angle -= TURN;
  }
  while (angle < 0) {
    angle += TURN;
  }
  return angle;
}

// Every way an angle gets wrapped must agree.
void expectWrapsTo(double angle, const std::function<void(double)>& check) {
  // normalizeAngle() changes its argument and also returns the result. Working on a copy lets both
  // be checked and keeps the original for the setters.
  double inPlace = angle;
  const double returned = Tank::normalizeAngle(inPlace);
  check(returned);
  check(inPlace);
  Tank tank;
  tank.setTheta(angle);
  check(tank.getTheta());
  tank.setPhi(angle);
  check(tank.getPhi());
}

struct WrapCase {
  double angle;
  double wrapped;
};

// For example, -13 needs three turns added: -13 + 18.849555918 = 5.849555918. Both ends of the
// range are possible results: TURN stays TURN, while -TURN becomes 0.
TEST(Tank, WrapsAnglesIntoTheClosedTurn) {
  const WrapCase cases[] = {
      {0.0, 0.0},
      {TURN, TURN},  // the full turn itself stays
      {-Tank::THETA_INCREMENT, 6.25046038253125},
      {-13.0, 5.849555918},
      {7.0, 7.0 - TURN},
      {3 * TURN + 0.5, 0.5},
      {-TURN, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    expectWrapsTo(c.angle, [&](double result) { EXPECT_NEAR(result, c.wrapped, 1e-12); });
  }
}

TEST(Tank, WrapsAnglesWithinManyTurnsExactlyAsTheTurnByTurnLoop) {
  // Far from 0 the repeated subtractions round at each turn; those angles
  // must still come out bit for bit as the loop gives them.
  const double angles[] = {-0.5,   6.3,      -13.0,     1000.25, -1000.25,           12345.678,
                           -98765, 400000.5, -400000.5, 4.1e5,   6.283185306 * 65536};
  // The last angle is 65536 turns, about 411775, and must still agree with the loop to the last
  // bit.
  for (const double angle : angles) {
    SCOPED_TRACE(angle);
    expectWrapsTo(angle, [&](double result) { EXPECT_EQ(result, loopWrapped(angle)); });
  }
  // Which differs from reducing exactly: so the loop really did run.
  EXPECT_NE(loopWrapped(400000.5), std::fmod(400000.5, TURN));
}

TEST(Tank, WrapsNonFiniteAndHugeAnglesPromptly) {
  // A NaN passes through, so a caller can still get one back, whereas both infinities become 0.
  expectWrapsTo(NaN, [](double result) { EXPECT_TRUE(std::isnan(result)); });
  expectWrapsTo(Inf, [](double result) { EXPECT_EQ(result, 0.0); });
  expectWrapsTo(-Inf, [](double result) { EXPECT_EQ(result, 0.0); });
  // Beyond the looped range: reduced exactly, into the same closed turn.
  const double huge[] = {1e6, -1e6, 1e300, -1e300, DBL_MAX, -DBL_MAX};
  for (const double angle : huge) {
    SCOPED_TRACE(angle);
    const double remainder = std::fmod(angle, TURN);
    // std::fmod takes the sign of the angle, so a negative remainder is lifted by one turn. 1e6
    // leaves about 5.926; -1e6 leaves about -5.926 and ends at about 0.357.
    const double expected = remainder < 0 ? remainder + TURN : remainder;
    expectWrapsTo(angle, [&](double result) {
      EXPECT_EQ(result, expected);
      EXPECT_GE(result, 0.0);
      EXPECT_LE(result, TURN);
    });
  }
}

TEST(Tank, TurnsTheBarrelWithATurretSoundEveryTime) {
  const Cues turret = {{"TURRET_MOVE", CueMode::NotWaiting}};
  CueRecorder recorder;
  Tank tank;

  tank.rotateTheta(-Tank::THETA_INCREMENT);
  // One step back from 0 falls below 0 and gains a turn: 6.283185306 - 0.03272492346875.
  EXPECT_EQ(tank.getTheta(), 6.25046038253125);
  EXPECT_EQ(recorder.cues(), turret);

  recorder.clear();
  tank.rotatePhi(-Tank::PHI_INCREMENT);
  EXPECT_EQ(tank.getPhi(), 6.25046038253125);
  EXPECT_EQ(recorder.cues(), turret);

  recorder.clear();
  // A turn by 0 leaves both angles alone but still sounds, once per call, hence the two cues
  // expected.
  tank.rotateTheta(0.0);
  tank.rotatePhi(0.0);
  EXPECT_EQ(tank.getTheta(), 6.25046038253125);
  EXPECT_EQ(tank.getPhi(), 6.25046038253125);
  EXPECT_EQ(recorder.cues(), Cues(2, turret[0]));
}

TEST(Tank, AFullCircleOfAimingStepsWrapsToJustAboveZero) {
  CueRecorder recorder;
  Tank tank;
  // An increment is a 192nd of TURN, but the rounded sum ends just above TURN and so wraps to
  // nearly 0. A sum at or just below TURN would have stayed there, near 6.28.
  for (int i = 0; i < 192; ++i) {
    tank.rotateTheta(Tank::THETA_INCREMENT);
    tank.rotatePhi(Tank::PHI_INCREMENT);
  }
  EXPECT_GT(tank.getTheta(), 0.0);
  EXPECT_LT(tank.getTheta(), 1e-12);
  EXPECT_EQ(tank.getPhi(), tank.getTheta());
  EXPECT_EQ(recorder.cues().size(), 384u);
}

// One key press: the power before it, the member function to call, and the power and cues expected
// after it. An empty list of cues marks a press stopped at a limit.
struct PowerCase {
  const char* name;
  int start;
  void (Tank::*key)();
  int result;
  Cues cues;
};

TEST(Tank, ChangesPowerWithinZeroToTwentyThreeWithASoundOnlyOnChange) {
  const PowerCase cases[] = {
      {"up from 11", 11, &Tank::powerUp, 12, {{"POWER_UP", CueMode::NotWaiting}}},
      {"up from 22", 22, &Tank::powerUp, 23, {{"POWER_UP", CueMode::NotWaiting}}},
      {"up at 23", 23, &Tank::powerUp, 23, {}},
      {"down from 23", 23, &Tank::powerDown, 22, {{"POWER_DOWN", CueMode::NotWaiting}}},
      {"down from 1", 1, &Tank::powerDown, 0, {{"POWER_DOWN", CueMode::NotWaiting}}},
      {"down at 0", 0, &Tank::powerDown, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tank tank = tankAtPower(c.start);
    ASSERT_EQ(tank.getPower(), c.start);
    // Created after the tank has reached its starting power, so it holds the cues of the tested
    // key alone.
    CueRecorder recorder;
    (tank.*c.key)();
    EXPECT_EQ(tank.getPower(), c.result);
    EXPECT_EQ(recorder.cues(), c.cues);
  }
}

// The arithmetic the keys do, without the keys' sounds: what a planner of key
// presses reaches is what the presses reach.
TEST(Tank, TurnAndPowerArithmeticIsTheKeysOwnAndSilent) {
  // The starts sit where wrapping matters: a third of a step above 0 drops below it when turned
  // back, and TURN or just under it passes the end when turned on. All lie within the closed turn,
  // so the setters store them unchanged.
  const double starts[] = {0.0,  Tank::THETA_INCREMENT / 3, 1.0, 3.141592653, TURN - 1e-12,
                           TURN, 6.25046038253125};
  for (const double start : starts) {
    for (const double change : {Tank::THETA_INCREMENT, -Tank::THETA_INCREMENT}) {
      Tank keyed;
      keyed.setTheta(start);
      keyed.setPhi(start);
      {
        CueRecorder quiet;
        keyed.rotateTheta(change);
        keyed.rotatePhi(change);
      }
      CueRecorder recorder;
      // Compared exactly, because a plan of many key presses would drift from the real aim if each
      // step differed by a rounding.
      EXPECT_EQ(Tank::turned(start, change), keyed.getTheta()) << start << " by " << change;
      EXPECT_EQ(Tank::turned(start, change), keyed.getPhi()) << start << " by " << change;
      EXPECT_TRUE(recorder.cues().empty());
    }
  }
  // Covers the whole range, so raising 23 and lowering 0 must leave them as they are, just as the
  // keys do.
  for (int power = 0; power <= 23; ++power) {
    Tank up = tankAtPower(power);
    Tank down = tankAtPower(power);
    {
      CueRecorder quiet;
      up.powerUp();
      down.powerDown();
    }
    CueRecorder recorder;
    EXPECT_EQ(Tank::raisedPower(power), up.getPower()) << power;
    EXPECT_EQ(Tank::loweredPower(power), down.getPower()) << power;
    Tank set;
    set.setPower(power);
    EXPECT_EQ(set.getPower(), power);
    EXPECT_TRUE(recorder.cues().empty());
  }
}

struct LaunchCase {
  const char* name;
  Vector loc;
  double theta;
  double phi;
  int power;
  Vector start;
  Vector velocity;
};

// The shell starts 0.77 from the tank's centre along the aim, 0.02 beyond the drawn barrel's end
// at 0.75. Its speed is power / 22.5, so 11 gives about 0.489 and the full 23 slightly more than
// 1.
TEST(Tank, LaunchesAShellFromTheBarrelsTipAlongTheAim) {
  const LaunchCase cases[] = {
      {"straight up", {0, 0, 0}, 0, 0, 11, {0, 0.77, 0}, {0, 0.48888888888888893, 0}},
      {"straight down", {0, 0, 0}, 0, PI, 11, {0, -0.77, 0}, {0, -0.48888888888888893, 0}},
      {"from a place", {2, 3, 4}, 0, 0, 11, {2, 3.77, 4}, {0, 0.48888888888888893, 0}},
      {"at rest", {0, 0, 0}, 0, 0, 0, {0, 0.77, 0}, {0, 0, 0}},
      {"full power along +z", {0, 0, 0}, PI / 2, PI / 2, 23, {0, 0, 0.77}, {0, 0, 23 / 22.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Tank tank = tankAtPower(c.power);
    tank.setLoc(c.loc);
    tank.setTheta(c.theta);
    tank.setPhi(c.phi);
    CueRecorder recorder;
    const std::unique_ptr<Bullet> shell = tank.launch();
    ASSERT_NE(shell, nullptr);
    expectNear(shell->getLoc(), c.start, 1e-9);
    expectNear(shell->getVel(), c.velocity, 1e-9);
    EXPECT_EQ(shell->getLife(), 120);
    // Launching makes no sound itself and, as the next check shows, does not use up the power.
    EXPECT_TRUE(recorder.cues().empty());
    EXPECT_EQ(tank.getPower(), c.power);
  }
  // The speed goes through Vector's division, times the reciprocal of 22.5.
  const std::unique_ptr<Bullet> shell = Tank().launch();
  // Straight up from the origin the aim is exactly (0, 1, 0), so the digits of the speed can be
  // checked without a tolerance.
  expectSame(shell->getLoc(), Vector(0, 0.77, 0));
  expectSame(shell->getVel(), Vector(0, 0.48888888888888893, 0));
}

// Lines drawn by a call, caught in GL's feedback mode so that their
// coordinates come back as numbers. An orthographic projection over -10..10
// and a 200-pixel viewport put world (x, y, z) at window
// (10 x + 100, 10 y + 100, 0.5 - z / 20).
struct Line {
  Vector from;
  Vector to;
  std::array<float, 4> color;
};

Vector toWorld(const float* v) {
  // Undoes the mapping above: window (130, 100, 0.65) comes back as world (3, 0, -3).
  return Vector((v[0] - 100.0) / 10.0, (v[1] - 100.0) / 10.0, (0.5 - v[2]) * 20.0);
}

// Sets its own viewport and matrices, leaving the model-view matrix as identity before draw()
// runs; callers rely on that when they read positions from it. Lines must lie within -10..10 on
// each axis, or GL clips them and returns other end points.
std::vector<Line> linesDrawnBy(const std::function<void()>& draw) {
  glViewport(0, 0, 200, 200);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-10, 10, -10, 10, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  std::vector<float> buffer(1 << 18);
  // GL needs the buffer before it enters feedback mode and writes to it until the mode is left, so
  // the vector must not be resized in between.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns how many values were written, or a negative number if they did
  // not fit. In that case the loop below does not run and the result is empty.
  const GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer overflowed";

  // Each vertex: x, y, z and RGBA.
  constexpr int VERTEX = 7;
  std::vector<Line> lines;
  for (GLint i = 0; i < used;) {
    const auto token = static_cast<GLint>(buffer[i++]);
    switch (token) {
      case GL_LINE_TOKEN:
      // GL uses the reset token where the line stipple starts afresh; the two vertices that follow
      // have the same layout for both tokens.
      case GL_LINE_RESET_TOKEN: {
        const float* a = &buffer[i];
        const float* b = &buffer[i + VERTEX];
        // The colour is taken from the first vertex only.
        lines.push_back({toWorld(a), toWorld(b), {a[3], a[4], a[5], a[6]}});
        i += 2 * VERTEX;
        break;
      }
      case GL_POLYGON_TOKEN:
        // A polygon stores its vertex count first, so a triangle takes 1 + 3 * 7 = 22 values. The
        // facets of spheres are passed over here.
        i += 1 + static_cast<GLint>(buffer[i]) * VERTEX;
        break;
      case GL_POINT_TOKEN:
      case GL_BITMAP_TOKEN:
      case GL_DRAW_PIXEL_TOKEN:
      case GL_COPY_PIXEL_TOKEN:
        i += VERTEX;
        break;
      case GL_PASS_THROUGH_TOKEN:
        i += 1;
        break;
      default:
        // The length of an unknown record is unknown too, so the reading cannot pick up again
        // behind it.
        ADD_FAILURE() << "unexpected feedback token " << token;
        return lines;
    }
  }
  return lines;
}

void expectSphere(const test::SphereCall& sphere, double radius, const Vector& at,
                  const std::array<float, 4>& color) {
  EXPECT_EQ(sphere.radius, radius);
  EXPECT_EQ(sphere.slices, 20);
  EXPECT_EQ(sphere.stacks, 20);
  // Elements 12 to 14 are the sphere's centre in the world only while the matrix around the draw
  // call is the identity. They are floats, so the expected values are narrowed to match.
  EXPECT_EQ(sphere.modelview[12], static_cast<float>(at.x));
  EXPECT_EQ(sphere.modelview[13], static_cast<float>(at.y));
  EXPECT_EQ(sphere.modelview[14], static_cast<float>(at.z));
  EXPECT_EQ(sphere.color, color);
}

const std::array<float, 4> YELLOW = {1, 1, 0, 1};
const std::array<float, 4> WHITE = {1, 1, 1, 1};

struct DrawCase {
  const char* name;
  double theta;
  double phi;
  Vector foot;  // relative to the tank's centre
  Vector tip;
};

// The barrel runs from the sphere's surface at 0.25 to 0.75 along the aim. In the last case phi is
// past straight down, so the barrel leans away from theta: 0.25 * sin(5 PI / 4) is about -0.1768,
// on y and z alike.
TEST(Tank, DrawsItsSphereAndABarrelAlongTheAim_GL) {
  const DrawCase cases[] = {
      {"straight up", 0, 0, {0, 0.25, 0}, {0, 0.75, 0}},
      {"along +x", 0, PI / 2, {0.25, 0, 0}, {0.75, 0, 0}},
      {"down and back along -z",
       PI / 2,
       5 * PI / 4,
       {0, -0.1767767, -0.1767767},
       {0, -0.5303301, -0.5303301}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessGL gl(16, 16);
    BRAKKAFELL_REQUIRE_GL(gl);
    // Needs the current GL context made just above, and must hold each radius the tank may draw.
    const draw::SphereLists spheres{Tank::TANK_RADIUS, Tank::POWER_BAR_RADIUS};
    test::resetGlutCalls();
    const Vector loc(1, 2, -3);
    Tank tank(loc);
    tank.setTheta(c.theta);
    tank.setPhi(c.phi);

    const std::vector<Line> lines = linesDrawnBy([&] { tank.draw(spheres); });

    ASSERT_EQ(test::glutCalls().spheres.size(), 1u);
    expectSphere(test::glutCalls().spheres[0], 0.25, loc, YELLOW);
    ASSERT_EQ(lines.size(), 1u);
    // The coordinates come back through floats, so they cannot match to the last bit.
    expectNear(lines[0].from, loc + c.foot, 1e-5);
    expectNear(lines[0].to, loc + c.tip, 1e-5);
    EXPECT_EQ(lines[0].color, YELLOW);
  }
}

TEST(Tank, DrawsTheBarrelInItsOwnColour_GL) {
  test::HeadlessGL gl(16, 16);
  BRAKKAFELL_REQUIRE_GL(gl);
  const draw::SphereLists spheres{Tank::TANK_RADIUS, Tank::POWER_BAR_RADIUS};
  test::resetGlutCalls();
  Tank tank(Vector(0.1, 0.2, 0.3));
  tank.setColor(Vector(0, 0.5, 1));
  const std::vector<Line> lines = linesDrawnBy([&] { tank.draw(spheres); });
  const std::array<float, 4> blue = {0, 0.5, 1, 1};
  ASSERT_EQ(test::glutCalls().spheres.size(), 1u);
  expectSphere(test::glutCalls().spheres[0], 0.25, Vector(0.1, 0.2, 0.3), blue);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].color, blue);
  // linesDrawnBy() loaded the identity, so finding it again shows that draw() undid its own
  // translation.
  std::array<float, 16> modelview{};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
  EXPECT_EQ(modelview, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
}

struct BarCase {
  int power;
  double bead;  // above the tank's centre
};

TEST(Tank, DrawsAWhitePowerBarWithABeadAtThePower_GL) {
  // The bead sits at 1 + power / 22.5 * 0.5: 1.0 for power 0, about 1.244 for 11 and about 1.511
  // for 23, slightly above the bar's upper end at 1.5.
  const BarCase cases[] = {{0, 1.0}, {11, 1.0 + (11 / 22.5) * 0.5}, {23, 1.0 + (23 / 22.5) * 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.power);
    test::HeadlessGL gl(16, 16);
    BRAKKAFELL_REQUIRE_GL(gl);
    const draw::SphereLists spheres{Tank::TANK_RADIUS, Tank::POWER_BAR_RADIUS};
    test::resetGlutCalls();
    Tank tank = tankAtPower(c.power);
    const Vector loc(-2, 0.5, 4.5);
    tank.setLoc(loc);
    tank.setColor(Vector(1, 0, 0));  // the bar ignores the tank's colour

    const std::vector<Line> lines = linesDrawnBy([&] { tank.drawBar(spheres); });

    // One line and one sphere in all: drawBar() must not draw the barrel or the tank's own sphere
    // along with the bar.
    ASSERT_EQ(lines.size(), 1u);
    expectNear(lines[0].from, loc + Vector(0, 1.0, 0), 1e-5);
    expectNear(lines[0].to, loc + Vector(0, 1.5, 0), 1e-5);
    EXPECT_EQ(lines[0].color, WHITE);
    ASSERT_EQ(test::glutCalls().spheres.size(), 1u);
    expectSphere(test::glutCalls().spheres[0], 0.05, loc + Vector(0, c.bead, 0), WHITE);
  }
}

}  // namespace
}  // namespace brakkafell
