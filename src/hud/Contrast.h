#pragma once

#include "geometry/Vector.h"

namespace brakkafell {

// Colours as the window shows them: red, green, blue in 0..1, measured as
// the usual guidelines for legible text measure them.

// The relative luminance of an sRGB colour.
double relativeLuminance(const Vector& rgb);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black
// on white.
double contrastRatio(const Vector& a, const Vector& b);
// Black or white, whichever stands out more on the fill.
Vector textColourOn(const Vector& fill);

}  // namespace brakkafell
