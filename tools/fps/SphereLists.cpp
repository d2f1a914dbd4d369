#include "SphereLists.h"

#include <GL/freeglut.h>
#include <dlfcn.h>

#include <array>

namespace {

using SolidSphere = void (*)(double, GLint, GLint);

struct SphereList {
  double radius;
  GLint slices;
  GLint stacks;
  GLuint list;
};

bool fromLists = false;
// The game draws spheres of three sizes (tank, bead, shell); a few spare.
std::array<SphereList, 8> lists{};
int listCount = 0;

SolidSphere freeglutSphere() {
  static const auto real = reinterpret_cast<SolidSphere>(dlsym(RTLD_NEXT, "glutSolidSphere"));
  return real;
}

}  // namespace

void drawSpheresFromLists(bool on) {
  fromLists = on;
}

// Defined in the tool itself, so the game's calls (linked statically from the
// library) land here rather than in freeglut.
extern "C" void glutSolidSphere(double radius, GLint slices, GLint stacks) {
  if (!fromLists) {
    freeglutSphere()(radius, slices, stacks);
    return;
  }
  for (int k = 0; k < listCount; ++k) {
    const SphereList& s = lists[k];
    if (s.radius == radius && s.slices == slices && s.stacks == stacks) {
      glCallList(s.list);
      return;
    }
  }
  if (listCount == static_cast<int>(lists.size())) {
    freeglutSphere()(radius, slices, stacks);
    return;
  }
  SphereList& s = lists[listCount++];
  s = SphereList{radius, slices, stacks, glGenLists(1)};
  glNewList(s.list, GL_COMPILE);
  freeglutSphere()(radius, slices, stacks);
  glEndList();
  glCallList(s.list);
}
