#pragma once

#include <optional>

#include "geometry/Vector.h"
#include "hud/Plate.h"

namespace brakkafell {

// Drawing in window pixels over the frame: from beginPixels, the origin at
// the viewport's bottom left, nothing depth tested or textured, the colour,
// points and lines free to change; endPixels puts the frame's matrices and
// state back.
void beginPixels();
void endPixels();

// Where a marker points: at its point when that is in the picture, else
// from the window's edge the way to it.
struct HudMarker {
  double tipX;
  double tipY;
  // The way the marker points, a unit vector in window pixels.
  double dx;
  double dy;
  bool atEdge;
};

// Where a marker of a world point goes under the camera in force: on the
// point itself, pointing down, while it is in the picture's field (the
// window's pixels the display's bands leave free); otherwise where the way
// from the field's middle towards it (mirrored when it is behind the eye)
// meets the field's edge less inset, pushed out by size, pointing on. Empty
// when the point cannot be projected.
std::optional<HudMarker> markerTowards(const Vector& point, const Box& field, double inset,
                                       double size);

}  // namespace brakkafell
