#pragma once

#include "geometry/Vector.h"

namespace brakkafell {

namespace draw {
class SphereLists;
}

// The one shell in flight: a small yellow sphere moved in explicit steps under
// gravity, with a fuse counted in steps.
class Bullet {
 public:
  static constexpr int INITIAL_LIFE = 120;
  // Acceleration along y, world units per step per step.
  static constexpr double GRAVITY = -0.02;
  // Radius of the shell's sphere, world units.
  static constexpr double BULLET_RADIUS = 0.02;

  Bullet();
  Bullet(const Vector& _loc, const Vector& _vel);

  // The sphere, from the frame's lists.
  void draw(const draw::SphereLists& spheres) const;
  // Where move(time) would put the shell: loc + vel * time.
  Vector getNextLoc(double time) const;
  // Position first (with the old velocity), then velocity; returns the new loc.
  Vector move(double time);
  // loc and vel in the frame of a facet's column-major tmatrix (16 floats),
  // in double precision; the position includes the translation.
  Vector transformPosition(const float* tmatrix) const;
  Vector transformVelocity(const float* tmatrix) const;

  Vector getLoc() const { return loc; }
  Vector getVel() const { return vel; }
  void setLoc(const Vector& newloc) { loc = newloc; }
  void setVel(const Vector& newVel) { vel = newVel; }
  void setColor(const Vector& col) { color = col; }
  int getLife() const { return life; }
  void decrementLife() { --life; }
  Vector getAccel() const { return accel; }
  Vector getColor() const { return color; }
  double getRadius() const { return radius; }

 private:
  Vector loc;
  Vector vel;
  Vector accel;
  int life;
  Vector color;
  double radius;
};

}  // namespace brakkafell
