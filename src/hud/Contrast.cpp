/*
 * Undoes the sRGB encoding of each channel, weighs the results into one luminance and compares
 * luminances to choose a legible text colour.
 */
#include "hud/Contrast.h"

#include <algorithm>
#include <cmath>

namespace brakkafell {

namespace {

double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(const Vector& rgb) {
  return 0.2126 * linear(rgb.x) + 0.7152 * linear(rgb.y) + 0.0722 * linear(rgb.z);
}

double contrastRatio(const Vector& a, const Vector& b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Vector textColourOn(const Vector& fill) {
  const Vector black(0.0, 0.0, 0.0);
  const Vector white(1.0, 1.0, 1.0);
  // Grey 0.5 has luminance about 0.214: black gives 5.28 and white 3.98, so black is chosen, as on
  // a tie.
  return contrastRatio(black, fill) >= contrastRatio(white, fill) ? black : white;
}

}  // namespace brakkafell
