#include "combatants/Bullet.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include "geometry/Constants.h"

namespace brakkafell {

namespace {

constexpr int SPHERE_SLICES = 20;
constexpr int SPHERE_STACKS = 20;

// Row i of a column-major affine map applied to v: element i + 4j multiplies
// component j, summed in the order j = 0, 1, 2 from 0.0. Each float is widened
// before its product so the whole sum is in double precision.
double rowTimes(const float* tmatrix, int i, const Vector& v) {
  double sum = 0.0;
  for (int j = 0; j < 3; ++j) {
    sum += static_cast<double>(tmatrix[i + 4 * j]) * v[j];
  }
  return sum;
}

}  // namespace

Bullet::Bullet() : Bullet(Vector(), Vector()) {}

Bullet::Bullet(const Vector& _loc, const Vector& _vel)
    : loc(_loc),
      vel(_vel),
      accel(0.0, GRAVITY, 0.0),
      life(INITIAL_LIFE),
      color(COLORR, COLORG, COLORB),
      radius(BULLET_RADIUS) {}

void Bullet::draw() const {
  glColor3f(static_cast<float>(color.x), static_cast<float>(color.y), static_cast<float>(color.z));
  glPushMatrix();
  glTranslatef(static_cast<float>(loc.x), static_cast<float>(loc.y), static_cast<float>(loc.z));
  glutSolidSphere(radius, SPHERE_SLICES, SPHERE_STACKS);
  glPopMatrix();
}

Vector Bullet::getNextLoc(double time) const {
  return loc + vel * time;
}

Vector Bullet::move(double time) {
  // The position uses the velocity from the start of the step, so the shell
  // ends exactly where getNextLoc(time) said it would.
  for (int i = 0; i < 3; ++i) {
    loc[i] = vel[i] * time + loc[i];
  }
  for (int i = 0; i < 3; ++i) {
    vel[i] = accel[i] * time + vel[i];
  }
  return loc;
}

Vector Bullet::transformPosition(const float* tmatrix) const {
  Vector result;
  for (int i = 0; i < 3; ++i) {
    result[i] = rowTimes(tmatrix, i, loc) + static_cast<double>(tmatrix[12 + i]);
  }
  return result;
}

Vector Bullet::transformVelocity(const float* tmatrix) const {
  Vector result;
  for (int i = 0; i < 3; ++i) {
    result[i] = rowTimes(tmatrix, i, vel);
  }
  return result;
}

}  // namespace brakkafell
