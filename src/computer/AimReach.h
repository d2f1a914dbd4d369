#pragma once

#include <array>
#include <vector>

#include "combatants/Tank.h"
#include "world/MatchOperation.h"

namespace brakkafell {

// An aim as key presses from where a tank's barrel and power stand: turns of
// the barrel (UpTheta for a positive count, DownTheta for a negative one; the
// same for phi) and the power to press to.
struct AimSteps {
  int theta;
  int phi;
  int power;
  bool operator==(const AimSteps& other) const {
    return theta == other.theta && phi == other.phi && power == other.power;
  }
};

// The aims a tank can reach by the six aiming keys, with the angles they
// reach computed as the keys compute them: one turn at a time, each added and
// wrapped (Tank::turned), so that an aim tried on a copy is the aim the keys
// will give, bit for bit.
class AimReach {
 public:
  // Half a turn of presses: any angle is reached within this many, one way
  // or the other.
  static constexpr int HALF_TURN_PRESSES = 96;
  static constexpr int FULL_TURN_PRESSES = 2 * HALF_TURN_PRESSES;
  // The highest power the keys reach: powerUp works while below 22.5.
  static constexpr int TOP_POWER = 23;

  explicit AimReach(const Tank& tank);

  // The angles after this many presses (counts beyond half a turn are taken
  // the short way round first, as shortest() does).
  double theta(int turns) const;
  double phi(int turns) const;
  // The power after pressing towards this one (within 0..23).
  int power(int target) const;
  // A copy of the tank aimed as these presses aim it.
  Tank aimed(const AimSteps& steps) const;
  // The presses in the order they are made: the barrel's azimuth, its
  // elevation, the power, then Fire.
  std::vector<MatchOperation> operations(const AimSteps& steps) const;
  // The count of presses the short way round (-95..96) for any count.
  static int shortest(int turns);
  // The presses that come nearest to an angle from where the barrel stands,
  // the short way round.
  int thetaTurnsTo(double angle) const;
  int phiTurnsTo(double angle) const;

  const Tank& getTank() const { return tank; }

 private:
  static std::array<double, FULL_TURN_PRESSES + 1> turnsFrom(double angle, double increment);
  static int turnsBetween(double from, double to, double increment);

  Tank tank;
  // Index HALF_TURN_PRESSES + n: the angle after n presses (n < 0: down).
  std::array<double, FULL_TURN_PRESSES + 1> thetas;
  std::array<double, FULL_TURN_PRESSES + 1> phis;
};

}  // namespace brakkafell
