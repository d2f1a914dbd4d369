#include "geometry/SegmentDistance.h"

namespace brakkafell {

double linePointMinimumDistance(const Vector& start, const Vector& end, const Vector& v) {
  // Project v - start onto d and clamp: s = d.w / |d|^2.
  const Vector d = end - start;
  const double length = d.length();
  if (length == 0.0) {
    return 0.0;
  }
  const Vector w = v - start;
  double s = d.dot(w) / (length * length);
  if (s < 0) {
    s = 0.0;
  } else if (!(s <= 1)) {  // above 1, or NaN
    s = 1.0;
  }
  return s;
}

namespace {

enum class Range { Below, Inside, Above };

// NaN counts as inside: no comparison with it holds.
Range classify(double t) {
  if (t < 0) {
    return Range::Below;
  }
  if (t > 1) {
    return Range::Above;
  }
  return Range::Inside;
}

}  // namespace

void lineLineMinimumDistance(const Vector& start1, const Vector& end1, const Vector& start2,
                             const Vector& end2, double& alpha, double& beta) {
  // Nearest points of the lines P1 + d1 alpha and P2 + d2 beta make the joining
  // vector perpendicular to both directions:
  //   a alpha - b beta = e,   b alpha - c beta = f
  // with a = d1.d1, b = d1.d2, c = d2.d2, r = P2 - P1, e = r.d1, f = r.d2.
  // Eliminating alpha = (b beta + e) / a gives beta = (f - e b / a) / (b^2 / a - c).
  // Parameters outside [0, 1] are then corrected by the table below, which
  // clamps and reprojects but is not always the true nearest pair.
  const Vector d1 = end1 - start1;
  const Vector d2 = end2 - start2;

  const double a = d1.dot(d1);
  if (a == 0.0) {  // first segment is a point
    alpha = 0.0;
    beta = linePointMinimumDistance(start2, end2, start1);
    return;
  }
  const double c = d2.dot(d2);
  if (c == 0.0) {  // second segment is a point
    alpha = linePointMinimumDistance(start1, end1, start2);
    beta = 0.0;
    return;
  }
  const double b = d2.dot(d1);
  if (c * a == b * b) {  // parallel, exactly as computed
    alpha = -1.0;
    beta = -1.0;
    return;
  }

  const Vector r = start2 - start1;
  const double e = r.dot(d1);
  const double f = r.dot(d2);
  const double q = 1.0 / a;
  beta = (f - (q * e) * b) / ((b * b) * q - c);
  alpha = (beta * b + e) * q;

  const Range alphaRange = classify(alpha);
  const Range betaRange = classify(beta);

  if (alphaRange == Range::Inside) {
    if (betaRange == Range::Below) {
      alpha = linePointMinimumDistance(start1, end1, start2);
      beta = 0.0;
    } else if (betaRange == Range::Above) {
      alpha = linePointMinimumDistance(start1, end1, end2);
      beta = 1.0;
    }
    return;
  }

  if (alphaRange == Range::Below) {
    switch (betaRange) {
      case Range::Inside:
        alpha = 0.0;
        beta = linePointMinimumDistance(start2, end2, start1);
        return;
      case Range::Above:
        alpha = 0.0;
        beta = 1.0;
        return;
      case Range::Below:
        // Rule A: the point lying farther before its start is clamped.
        if ((d1 * alpha).length() > (d2 * beta).length()) {
          alpha = 0.0;
          beta = linePointMinimumDistance(start2, end2, start1);
        } else {
          beta = 0.0;
          alpha = linePointMinimumDistance(start1, end1, start2);
        }
        return;
    }
  }

  // alpha above 1.
  switch (betaRange) {
    case Range::Inside:
      alpha = 1.0;
      beta = linePointMinimumDistance(start2, end2, end1);
      return;
    case Range::Below:
      alpha = 1.0;
      beta = 0.0;
      return;
    case Range::Above:
      // Rule B: the point lying farther beyond its end is clamped.
      if ((start1 + d1 * alpha - end1).length() > (start2 + d2 * beta - end2).length()) {
        alpha = 1.0;
        beta = linePointMinimumDistance(start2, end2, end1);
      } else {
        beta = 1.0;
        alpha = linePointMinimumDistance(start1, end1, end2);
      }
      return;
  }
}

}  // namespace brakkafell
