#pragma once

#include <memory>

#include "combatants/Bullet.h"
#include "geometry/Constants.h"
#include "geometry/Vector.h"

namespace brakkafell {

// One player's piece: a coloured sphere with a barrel aimed by two angles
// (theta azimuth, phi from straight up), a shot power 0..23 and a life flag.
class Tank {
 public:
  // Radius of a tank's sphere, world units.
  static constexpr double TANK_RADIUS = 0.25;
  // Power that fills the power bar; powerUp works while power is below it.
  static constexpr double MAX_POWER = 22.5;
  // Starting shot power (truncated to 11).
  static constexpr double INITIAL_POWER = MAX_POWER / 2;
  // One aiming step of the barrel, radians.
  static constexpr double THETA_INCREMENT = PI / 96;
  static constexpr double PHI_INCREMENT = PI / 96;
  static constexpr double INITIAL_THETA = 0.0;
  static constexpr double INITIAL_PHI = 0.0;
  static constexpr double BARREL_LENGTH = 0.5;
  static constexpr double POWER_DIVISOR = 22.5;
  static constexpr double POWER_BAR_OFFSET = 1.0;
  static constexpr double POWER_BAR_HEIGHT = 0.5;
  static constexpr double POWER_BAR_RADIUS = 0.05;
  static constexpr double POWER_RED = 1.0;
  static constexpr double POWER_GREEN = 1.0;
  static constexpr double POWER_BLUE = 1.0;
  // The full turn angles wrap by: 2 * PI with the game's PI.
  static constexpr double FULL_TURN = 6.283185306;

  Tank();
  explicit Tank(const Vector& _loc);

  // The sphere (from the frame's lists) and the barrel; the power bar and its
  // bead.
  void draw(const draw::SphereLists& spheres) const;
  void drawBar(const draw::SphereLists& spheres) const;
  void setLoc(const Vector& newloc) { loc = newloc; }
  void setColor(const Vector& col) { color = col; }
  void setTheta(double _theta);
  void setPhi(double _phi);
  Vector getLoc() const { return loc; }
  Vector getColor() const { return color; }
  double getTheta() const { return theta; }
  double getPhi() const { return phi; }
  int getPower() const { return power; }
  double getRadius() const { return radius; }
  bool isAlive() const { return alive; }
  void die() { alive = false; }
  // Each plays "TURRET_MOVE" (not waiting), then turns and wraps the angle.
  void rotateTheta(double theta);
  void rotatePhi(double phi);
  // One step up or down within 0..23, with "POWER_UP" / "POWER_DOWN" only
  // when the power changes.
  void powerUp();
  void powerDown();
  // A new shell at the barrel's tip, moving along the aim at power / 22.5.
  std::unique_ptr<Bullet> launch() const;
  // The unit aim direction (cos theta sin phi, cos phi, sin theta sin phi).
  Vector aimDirection() const;
  // Wraps into 0..FULL_TURN in place and returns the result.
  static double normalizeAngle(double& angle);
  // The arithmetic of one turn and one power step, without the sound: the
  // angle plus change, wrapped; the power after powerUp / powerDown. A plan of
  // key presses reaches the very angles the keys will.
  static double turned(double angle, double change);
  static int raisedPower(int power);
  static int loweredPower(int power);
  // For a tank copied to try a shot on.
  void setPower(int _power) { power = _power; }

 private:
  double radius;
  Vector color;
  Vector loc;
  bool alive;
  double theta;
  double phi;
  int power;
};

}  // namespace brakkafell
