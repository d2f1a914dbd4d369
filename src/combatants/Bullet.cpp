#include "combatants/Bullet.h"

#include "draw/Draw.h"
#include "draw/SphereLists.h"

namespace brakkafell {

namespace {

// Row i of a column-major affine map applied to v: element i + 4j multiplies
// component j, summed in the order j = 0, 1, 2 from 0.0. Each float is widened
// before its product so the whole sum is in double precision.
double rowTimes(const float* tmatrix, int i, const Vector& v) {
  double sum = 0.0;
  sum += static_cast<double>(tmatrix[i]) * v.x;
  sum += static_cast<double>(tmatrix[i + 4]) * v.y;
  sum += static_cast<double>(tmatrix[i + 8]) * v.z;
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

void Bullet::draw(const draw::SphereLists& spheres) const {
  draw::color(color);
  spheres.draw(loc, radius);
}

Vector Bullet::getNextLoc(double time) const {
  return loc + vel * time;
}

Vector Bullet::move(double time) {
  // The position uses the velocity from the start of the step, so the shell
  // ends exactly where getNextLoc(time) said it would.
  loc.x = vel.x * time + loc.x;
  loc.y = vel.y * time + loc.y;
  loc.z = vel.z * time + loc.z;
  vel.x = accel.x * time + vel.x;
  vel.y = accel.y * time + vel.y;
  vel.z = accel.z * time + vel.z;
  return loc;
}

Vector Bullet::transformPosition(const float* tmatrix) const {
  return Vector(rowTimes(tmatrix, 0, loc) + static_cast<double>(tmatrix[12]),
                rowTimes(tmatrix, 1, loc) + static_cast<double>(tmatrix[13]),
                rowTimes(tmatrix, 2, loc) + static_cast<double>(tmatrix[14]));
}

Vector Bullet::transformVelocity(const float* tmatrix) const {
  return Vector(rowTimes(tmatrix, 0, vel), rowTimes(tmatrix, 1, vel), rowTimes(tmatrix, 2, vel));
}

}  // namespace brakkafell
