#pragma once

#include <chrono>
#include <optional>

#include "camera/CameraPose.h"

namespace brakkafell {

// A smooth move of the camera from one pose to another over a fixed time,
// easing in and out: the turn the shortest way round, the radius evenly in
// proportion (a zoom looks even), the look-at point along a straight line.
class CameraGlide {
 public:
  using Clock = std::chrono::steady_clock;

  // Well under a second: the eye follows it, and the player is not kept.
  static constexpr Clock::duration DURATION = std::chrono::milliseconds(450);

  CameraGlide() = default;
  CameraGlide(const CameraPose& first, const CameraPose& last, Clock::time_point begin);

  // The pose at now, and whether the glide still goes on after it.
  CameraPose at(Clock::time_point now) const;
  bool movingAt(Clock::time_point now) const;

 private:
  CameraPose from;
  CameraPose to;
  Clock::time_point start;
};

}  // namespace brakkafell
