#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "geometry/Vector.h"

namespace brakkafell::draw {

// The solid spheres a frame draws (tanks, power bead, shell), each size
// tessellated once into a display list of the current GL context instead of
// anew for every sphere of every frame. The lists hold exactly what
// solidSphere sends, so the pictures are the same pixel for pixel; a sphere
// wholly in view is drawn with its far half culled, one wholly out of view
// not at all, which leaves every pixel as it was. The lists must be destroyed
// with their context current, or with no context current at all (then they
// are left to the context's end).
class SphereLists {
 public:
  // One list for each radius, of 20 slices and 20 stacks; needs a current
  // context. Compiling draws nothing.
  explicit SphereLists(std::initializer_list<double> radii);
  ~SphereLists();
  SphereLists(const SphereLists&) = delete;
  SphereLists& operator=(const SphereLists&) = delete;

  // The sphere of this radius around centre in the current colour, as
  // solidSphere draws it; the model-view matrix is left as it was, and face
  // culling off. A radius without a list of its own is tessellated on the
  // spot.
  void draw(const Vector& centre, double radius) const;

 private:
  // Whether a side of the view (near, far, left, ...) passes through the
  // sphere of this radius around the model-view matrix's origin.
  static bool cutByTheView(double radius);

  // Radius and list name.
  std::vector<std::pair<double, std::uint32_t>> lists;
};

}  // namespace brakkafell::draw
