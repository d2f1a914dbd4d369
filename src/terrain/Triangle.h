#pragma once

#include <array>

#include "geometry/Vector.h"

namespace brakkafell {

// One flat facet of the ground, with a local frame of its own: tmatrix carries
// world coordinates into a frame where the facet lies in y = 0, corner 0 at the
// origin, corner 2 on +x and corner 1 at positive z. The shot test works in
// that frame. The frame is computed on GL's model-view stack, so building from
// corners (and translate) needs a current context in GL_MODELVIEW mode.
class Triangle {
 public:
  // An empty facet, only to be assigned to.
  Triangle();
  // Builds the facet P0 = _v1, P1 = _v2, P2 = _v3 and standardizes it.
  Triangle(const Vector& _v1, const Vector& _v2, const Vector& _v3);
  Triangle(const Triangle& src) = default;
  Triangle& operator=(const Triangle& src) = default;
  ~Triangle() = default;

  void setColor(Vector col);
  // Moves the corners by tvec and standardizes again (the normal is kept).
  void translate(Vector tvec);
  // Writes the corners and the standardized corners to standard output.
  void print() const;
  // Untextured, in color on the normal's side and white on the other.
  void draw() const;
  // Textured (x / 15, z / 15) and shaded by height (grey y / 8).
  void textureDraw() const;
  // Recomputes tmatrix and stdVertices from the corners; skipped for corners
  // that collinear accepts. A turn whose angle is undefined (P2 on P0, or P1 on
  // the line of the edge) is left out, so the frame stays a rigid motion.
  void standardize();

  const Vector& getNormal() const { return normal; }
  const Vector& getColor() const { return color; }
  const std::array<Vector, 3>& getVertices() const { return vertices; }
  const std::array<Vector, 3>& getStdVertices() const { return stdVertices; }
  // World-to-frame transform, column-major as GL returns it.
  const float* getTmatrix() const { return tmatrix.data(); }

 private:
  Vector normal;
  Vector color;
  std::array<Vector, 3> vertices;
  std::array<Vector, 3> stdVertices;
  // Identity until the first standardization; a facet that standardize skips
  // keeps it.
  std::array<float, 16> tmatrix{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace brakkafell
