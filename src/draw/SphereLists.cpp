#include "draw/SphereLists.h"

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <type_traits>

#include "draw/Draw.h"

namespace brakkafell::draw {

static_assert(std::is_same<std::uint32_t, GLuint>::value, "list names are GLuint");

namespace {

// How far a sphere must clear a side of the view before it counts as wholly
// on one side: a hundredth of its radius and a little more, well beyond the
// single-precision rounding of the matrices and of the facets' corners.
constexpr double CLEARANCE_SHARE = 0.01;
constexpr double CLEARANCE = 1e-4;

}  // namespace

SphereLists::SphereLists(std::initializer_list<double> radii) {
  for (const double radius : radii) {
    const GLuint list = glGenLists(1);
    // Only the sphere itself: its place is the model-view matrix at the call.
    glNewList(list, GL_COMPILE);
    solidSphereAtOrigin(radius);
    glEndList();
    lists.emplace_back(radius, list);
  }
}

SphereLists::~SphereLists() {
  // As the terrain's list: at the game's exit no context is current any more
  // (an unset GL_VERSION says so), and there is nothing left to delete.
  if (glGetString(GL_VERSION) == nullptr) {
    return;
  }
  for (const auto& [radius, list] : lists) {
    glDeleteLists(list, 1);
  }
}

bool SphereLists::cutByTheView(double radius) {
  // The six sides of the view in the sphere's own coordinates (its centre at
  // the origin): from the rows of projection x model-view, w + x, w - x, ...
  // A side's plane a x + b y + c z + d = 0 has the view where it is
  // positive, and d / |(a, b, c)| is the centre's distance from it.
  std::array<GLfloat, 16> modelview{};
  std::array<GLfloat, 16> projection{};
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview.data());
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  std::array<std::array<double, 4>, 4> rows{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 4; ++k) {
        rows[r][c] += static_cast<double>(projection[k * 4 + r]) * modelview[c * 4 + k];
      }
    }
  }
  const double clearance = radius * (1.0 + CLEARANCE_SHARE) + CLEARANCE;
  for (int axis = 0; axis < 3; ++axis) {
    for (const double sign : {1.0, -1.0}) {
      std::array<double, 4> side{};
      for (int c = 0; c < 4; ++c) {
        side[c] = rows[3][c] + sign * rows[axis][c];
      }
      const double normal = std::sqrt(side[0] * side[0] + side[1] * side[1] + side[2] * side[2]);
      if (!(normal > 0.0) || std::abs(side[3] / normal) <= clearance) {
        return true;
      }
    }
  }
  return false;
}

void SphereLists::draw(const Vector& centre, double radius) const {
  for (const auto& [listRadius, list] : lists) {
    if (listRadius != radius) {
      continue;
    }
    glPushMatrix();
    translate(centre);
    // Wholly inside the view, every pixel of the far half lies behind a
    // facet of the near half in the same colour: culling the far half leaves
    // the picture (colour and depth) as it was; wholly outside, nothing shows
    // either way. A sphere cut by a side of the view (the near plane shows
    // its inside) is drawn whole.
    if (cutByTheView(radius)) {
      glCallList(list);
    } else {
      glCullFace(GL_BACK);
      glEnable(GL_CULL_FACE);
      glCallList(list);
      glDisable(GL_CULL_FACE);
    }
    glPopMatrix();
    return;
  }
  solidSphere(centre, radius);
}

}  // namespace brakkafell::draw
