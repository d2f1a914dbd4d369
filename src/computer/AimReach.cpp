/*
 * Converts counts of key presses into the angles and power they lead to, and back into a list of
 * operations. The constructor copies the tank and tabulates both angles for half a turn each way,
 * so a tank that turns or changes power afterwards needs a new object. Because aimed() and
 * operations() fold turns and limit power through the same helpers, a trial shot and the pressed
 * keys end at the same aim.
 */
#include "computer/AimReach.h"

#include <algorithm>
#include <cmath>

namespace brakkafell {

AimReach::AimReach(const Tank& _tank)
    : tank(_tank),
      thetas(turnsFrom(_tank.getTheta(), Tank::THETA_INCREMENT)),
      phis(turnsFrom(_tank.getPhi(), Tank::PHI_INCREMENT)) {}

std::array<double, AimReach::FULL_TURN_PRESSES + 1> AimReach::turnsFrom(double angle,
                                                                        double increment) {
  std::array<double, FULL_TURN_PRESSES + 1> table{};
  table[HALF_TURN_PRESSES] = angle;
  double up = angle;
  double down = angle;
  for (int n = 1; n <= HALF_TURN_PRESSES; ++n) {
    // Exactly what World::upTheta and World::downTheta hand the tank.
    up = Tank::turned(up, increment);
    down = Tank::turned(down, -increment);
    table[HALF_TURN_PRESSES + n] = up;
    table[HALF_TURN_PRESSES - n] = down;
  }
  return table;
}

int AimReach::shortest(int turns) {
  // The remainder keeps the sign of turns, so a full turn is added before the second one: -97
  // gives 95, and 97 gives 97, then -95 below. Exactly half a turn, either way, becomes 96.
  int n = ((turns % FULL_TURN_PRESSES) + FULL_TURN_PRESSES) % FULL_TURN_PRESSES;
  if (n > HALF_TURN_PRESSES) {
    n -= FULL_TURN_PRESSES;
  }
  return n;
}

double AimReach::theta(int turns) const {
  return thetas[HALF_TURN_PRESSES + shortest(turns)];
}

double AimReach::phi(int turns) const {
  return phis[HALF_TURN_PRESSES + shortest(turns)];
}

int AimReach::power(int target) const {
  int p = tank.getPower();
  // The second test ends the loop at the top power; a target of 30 would otherwise never be
  // reached.
  while (p < target && Tank::raisedPower(p) != p) {
    p = Tank::raisedPower(p);
  }
  while (p > target && Tank::loweredPower(p) != p) {
    p = Tank::loweredPower(p);
  }
  return p;
}

Tank AimReach::aimed(const AimSteps& steps) const {
  Tank copy = tank;
  // The reached angles lie within 0..FULL_TURN, where setting wraps nothing.
  copy.setTheta(theta(steps.theta));
  copy.setPhi(phi(steps.phi));
  copy.setPower(power(steps.power));
  return copy;
}

std::vector<MatchOperation> AimReach::operations(const AimSteps& steps) const {
  std::vector<MatchOperation> operations;
  const int thetaTurns = shortest(steps.theta);
  const int phiTurns = shortest(steps.phi);
  // A count of zero inserts nothing, so the direction picked for it has no effect.
  operations.insert(operations.end(), static_cast<std::size_t>(std::abs(thetaTurns)),
                    thetaTurns > 0 ? MatchOperation::UpTheta : MatchOperation::DownTheta);
  operations.insert(operations.end(), static_cast<std::size_t>(std::abs(phiTurns)),
                    phiTurns > 0 ? MatchOperation::UpPhi : MatchOperation::DownPhi);
  const int powerChange = power(steps.power) - tank.getPower();
  operations.insert(operations.end(), static_cast<std::size_t>(std::abs(powerChange)),
                    powerChange > 0 ? MatchOperation::UpPower : MatchOperation::DownPower);
  operations.push_back(MatchOperation::Fire);
  return operations;
}

int AimReach::turnsBetween(double from, double to, double increment) {
  // Rounds to the nearest whole press: from 0 to 1.5 * PI is 144 presses, folded to -48.
  return shortest(static_cast<int>(std::lround((to - from) / increment)));
}

int AimReach::thetaTurnsTo(double angle) const {
  return turnsBetween(tank.getTheta(), angle, Tank::THETA_INCREMENT);
}

int AimReach::phiTurnsTo(double angle) const {
  return turnsBetween(tank.getPhi(), angle, Tank::PHI_INCREMENT);
}

}  // namespace brakkafell
