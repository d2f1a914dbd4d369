/*
 * Blends two camera poses by the clock alone: the constructor fixes the turn's direction once, and
 * at() keeps no progress between calls.
 */
#include "camera/CameraGlide.h"

#include <algorithm>
#include <cmath>

#include "geometry/Constants.h"

namespace brakkafell {

CameraGlide::CameraGlide(const CameraPose& first, const CameraPose& last, Clock::time_point begin)
    : from(first), to(last), start(begin) {
  // The turn the shortest way round.
  const double fullTurn = 2 * PI;
  // Whole turns drop out here, so one correction below is enough: from 0.1 to 6.2 gives 6.1, then
  // about -0.18.
  double turn = std::fmod(last.phi - first.phi, fullTurn);
  if (turn > PI) {
    turn -= fullTurn;
  } else if (turn < -PI) {
    turn += fullTurn;
  }
  to.phi = first.phi + turn;
}

CameraPose CameraGlide::at(Clock::time_point now) const {
  const double t = std::clamp(
      std::chrono::duration<double>(now - start) / std::chrono::duration<double>(DURATION), 0.0,
      1.0);
  // Smooth at both ends: no jolt as it starts or stops.
  const double s = t * t * (3.0 - 2.0 * t);
  CameraPose pose;
  pose.theta = from.theta + (to.theta - from.theta) * s;
  pose.phi = from.phi + (to.phi - from.phi) * s;
  // Needs both radii above zero; from 4 to 16 the halfway radius is 8, not 10.
  pose.radius = from.radius * std::pow(to.radius / from.radius, s);
  pose.lookAt = from.lookAt + (to.lookAt - from.lookAt) * s;
  return pose;
}

bool CameraGlide::movingAt(Clock::time_point now) const {
  // Also true before the start; false from exactly DURATION on, when at() has reached the last
  // pose.
  return now - start < DURATION;
}

}  // namespace brakkafell
