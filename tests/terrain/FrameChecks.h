#pragma once

#include "geometry/Vector.h"

namespace brakkafell::test {

// A facet's world-to-frame matrix applied in double precision, as the shot
// code applies it.
inline Vector framePoint(const float* m, const Vector& p) {
  Vector q;
  for (int r = 0; r < 3; ++r) {
    q[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
  }
  return q;
}

inline Vector frameDirection(const float* m, const Vector& d) {
  Vector q;
  for (int r = 0; r < 3; ++r) {
    q[r] = m[r] * d.x + m[4 + r] * d.y + m[8 + r] * d.z;
  }
  return q;
}

}  // namespace brakkafell::test
