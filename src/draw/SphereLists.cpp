#include "draw/SphereLists.h"

#include <GL/gl.h>

#include <type_traits>

#include "draw/Draw.h"

namespace brakkafell::draw {

static_assert(std::is_same<std::uint32_t, GLuint>::value, "list names are GLuint");

SphereLists::SphereLists(std::initializer_list<double> radii) {
  for (const double radius : radii) {
    const GLuint list = glGenLists(1);
    // Only the sphere itself: its place is the model-view matrix at the call.
    // Its far half is left out before it reaches the rasterizer: a closed
    // sphere of one colour covers every pixel of its far half with a nearer
    // facet of the same colour, so the picture (colour and depth) stays the
    // same and half the facets cost nothing. Nothing else the game draws
    // culls.
    glNewList(list, GL_COMPILE);
    glEnable(GL_CULL_FACE);
    solidSphereAtOrigin(radius);
    glDisable(GL_CULL_FACE);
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

void SphereLists::draw(const Vector& centre, double radius) const {
  for (const auto& [listRadius, list] : lists) {
    if (listRadius == radius) {
      glPushMatrix();
      translate(centre);
      glCallList(list);
      glPopMatrix();
      return;
    }
  }
  solidSphere(centre, radius);
}

}  // namespace brakkafell::draw
