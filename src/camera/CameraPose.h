#pragma once

#include <cmath>

#include "geometry/Vector.h"

namespace brakkafell {

// Where the orbit camera looks from: the look-at point, the eye radius away
// from it, raised by theta above it and turned by phi around the vertical
// axis, as the window places its camera.
struct CameraPose {
  double theta = 0;
  double phi = 0;
  double radius = 1;
  Vector lookAt;

  Vector eye() const {
    return lookAt + Vector(-radius * std::sin(phi) * std::cos(theta), radius * std::sin(theta),
                           radius * std::cos(phi) * std::cos(theta));
  }
};

}  // namespace brakkafell
