#include "combatants/Tank.h"

#include <GL/gl.h>

#include <cmath>

#include "draw/Draw.h"
#include "draw/SphereLists.h"
#include "sound/SoundCue.h"

namespace brakkafell {

namespace {

// From the centre to the muzzle: BARREL_LENGTH plus BULLET_RADIUS, so the new
// shell just touches the barrel's tip.
constexpr double MUZZLE_REACH = 0.52;

// Wrapping subtracts or adds one turn at a time. Every angle the game makes is
// within one aiming step of 0..FULL_TURN and goes through these loops as they
// are. Beyond this many turns the loops would run for a long time (for ever on
// an infinity), so such angles are first reduced exactly with fmod; below it
// the loops run at most this many times.
constexpr double LOOPED_TURNS = 65536.0;
constexpr double LOOP_BOUND = LOOPED_TURNS * Tank::FULL_TURN;

double wrapped(double angle) {
  if (std::isinf(angle)) {
    // No direction to keep: back to the starting aim.
    return 0.0;
  }
  if (std::fabs(angle) > LOOP_BOUND) {
    angle = std::fmod(angle, Tank::FULL_TURN);
  }
  // A NaN fails both tests and comes out unchanged.
  while (angle > Tank::FULL_TURN) {
    angle -= Tank::FULL_TURN;
  }
  while (angle < 0) {
    angle += Tank::FULL_TURN;
  }
  return angle;
}

}  // namespace

Tank::Tank() : Tank(Vector()) {}

Tank::Tank(const Vector& _loc)
    : radius(TANK_RADIUS),
      color(COLORR, COLORG, COLORB),
      loc(_loc),
      alive(true),
      theta(INITIAL_THETA),
      phi(INITIAL_PHI),
      power(static_cast<int>(INITIAL_POWER)) {}

double Tank::normalizeAngle(double& angle) {
  angle = wrapped(angle);
  return angle;
}

void Tank::setTheta(double _theta) {
  theta = _theta;
  normalizeAngle(theta);
}

void Tank::setPhi(double _phi) {
  phi = _phi;
  normalizeAngle(phi);
}

double Tank::turned(double angle, double change) {
  angle += change;
  return normalizeAngle(angle);
}

int Tank::raisedPower(int power) {
  // Compared as a double with 22.5, so the top power is 23.
  return static_cast<double>(power) < MAX_POWER ? power + 1 : power;
}

int Tank::loweredPower(int power) {
  return power > 0 ? power - 1 : power;
}

void Tank::rotateTheta(double change) {
  playCue("TURRET_MOVE", CueMode::NotWaiting);
  theta = turned(theta, change);
}

void Tank::rotatePhi(double change) {
  playCue("TURRET_MOVE", CueMode::NotWaiting);
  phi = turned(phi, change);
}

void Tank::powerUp() {
  const int raised = raisedPower(power);
  if (raised != power) {
    playCue("POWER_UP", CueMode::NotWaiting);
    power = raised;
  }
}

void Tank::powerDown() {
  const int lowered = loweredPower(power);
  if (lowered != power) {
    playCue("POWER_DOWN", CueMode::NotWaiting);
    power = lowered;
  }
}

Vector Tank::aimDirection() const {
  return Vector(std::cos(theta) * std::sin(phi), std::cos(phi), std::sin(theta) * std::sin(phi));
}

std::unique_ptr<Bullet> Tank::launch() const {
  const Vector d = aimDirection();
  const Vector start = loc + d * (radius + MUZZLE_REACH);
  const Vector velocity = d * power / POWER_DIVISOR;
  return std::make_unique<Bullet>(start, velocity);
}

void Tank::draw(const draw::SphereLists& spheres) const {
  draw::color(color);
  spheres.draw(loc, radius);

  // The barrel stands on the sphere's surface and points along the aim.
  const Vector d = aimDirection();
  const Vector foot = loc + d * radius;
  const Vector tip = foot + d * BARREL_LENGTH;
  glBegin(GL_LINES);
  draw::vertex(foot);
  draw::vertex(tip);
  glEnd();
}

void Tank::drawBar(const draw::SphereLists& spheres) const {
  glColor3f(static_cast<float>(POWER_RED), static_cast<float>(POWER_GREEN),
            static_cast<float>(POWER_BLUE));
  glBegin(GL_LINES);
  draw::vertex(Vector(loc.x, loc.y + POWER_BAR_OFFSET, loc.z));
  draw::vertex(Vector(loc.x, loc.y + POWER_BAR_OFFSET + POWER_BAR_HEIGHT, loc.z));
  glEnd();

  // The bead marks the power as a fraction of the bar; at 23 it sits a little
  // above the top.
  const double bead = loc.y + POWER_BAR_OFFSET + (power / POWER_DIVISOR) * POWER_BAR_HEIGHT;
  spheres.draw(Vector(loc.x, bead, loc.z), POWER_BAR_RADIUS);
}

}  // namespace brakkafell
