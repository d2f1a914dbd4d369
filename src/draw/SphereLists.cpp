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
