#pragma once

#include "geometry/Vector.h"

// The few GL calls everything drawn shares, in the single precision GL is
// given. Colours are Vectors of red, green, blue in 0..1.
namespace brakkafell {

// The colour a new facet, tank or shell is drawn in: yellow.
constexpr double COLORR = 1.0;
constexpr double COLORG = 1.0;
constexpr double COLORB = 0.0;

namespace draw {

// Sets the current colour.
void color(const Vector& rgb);
// One vertex of the primitive being drawn.
void vertex(const Vector& v);
// Moves the model-view matrix by v, in single precision.
void translate(const Vector& v);
// A solid sphere of 20 slices and 20 stacks around the origin of the
// model-view matrix, in the current colour.
void solidSphereAtOrigin(double radius);
// The same sphere around centre; the model-view matrix is left as it was.
void solidSphere(const Vector& centre, double radius);

}  // namespace draw

}  // namespace brakkafell
