#pragma once

#include "geometry/Vector.h"

namespace brakkafell {

// Nearest-point parameters along segments. The parameter t of the segment from
// P to Q names P + (Q - P) t. Neither function returns a distance: callers
// build the points and measure. All tests against 0 and 1 are exact.

// The parameter in [0, 1] of the point of start..end nearest to v
// (0 for a segment of zero length; a NaN parameter becomes 1).
double linePointMinimumDistance(const Vector& start, const Vector& end, const Vector& v);

// Writes alpha (on start1..end1) and beta (on start2..end2) for the pair of
// points the correction rules below pick. Exactly parallel segments give
// (-1, -1), outside both segments: callers must expect it.
void lineLineMinimumDistance(const Vector& start1, const Vector& end1, const Vector& start2,
                             const Vector& end2, double& alpha, double& beta);

}  // namespace brakkafell
