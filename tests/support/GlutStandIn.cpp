#include "GlutStandIn.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <dlfcn.h>

#include <map>
#include <memory>
#include <string>

namespace brakkafell::test {

GlutCalls& glutCalls() {
  static GlutCalls calls;
  return calls;
}

void resetGlutCalls() {
  glutCalls() = GlutCalls{};
}

}  // namespace brakkafell::test

namespace {

struct QuadricDeleter {
  void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};

struct SphereShape {
  double radius;
  GLint slices;
  GLint stacks;
};

// The sphere each display list holds, by name, in the one context of the
// moment; a name compiled anew (as in a later context) forgets its sphere.
std::map<GLuint, SphereShape>& compiledSpheres() {
  static std::map<GLuint, SphereShape> spheres;
  return spheres;
}

template <typename Function>
Function realGl(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void drawQuadric(const SphereShape& shape) {
  // One quadric per context would be right in general; the tests make one
  // context at a time and GLU quadrics hold no GL objects.
  static std::unique_ptr<GLUquadric, QuadricDeleter> quadric(gluNewQuadric());
  gluQuadricDrawStyle(quadric.get(), GLU_FILL);
  gluSphere(quadric.get(), shape.radius, shape.slices, shape.stacks);
}

void recordSphere(const SphereShape& shape) {
  brakkafell::test::SphereCall call{shape.radius, shape.slices, shape.stacks, {}, {}};
  glGetFloatv(GL_MODELVIEW_MATRIX, call.modelview.data());
  glGetFloatv(GL_CURRENT_COLOR, call.color.data());
  brakkafell::test::glutCalls().spheres.push_back(call);
}

}  // namespace

using brakkafell::test::glutCalls;

extern "C" {

// The fonts are only told apart by their addresses.
void* glutBitmapHelvetica12 = nullptr;
void* glutBitmapHelvetica18 = nullptr;

void glutSolidSphere(double radius, GLint slices, GLint stacks) {
  GLint compiling = 0;
  glGetIntegerv(GL_LIST_INDEX, &compiling);
  if (compiling != 0) {
    compiledSpheres()[static_cast<GLuint>(compiling)] = {radius, slices, stacks};
    ++glutCalls().compiledSpheres;
  } else {
    recordSphere({radius, slices, stacks});
  }
  drawQuadric({radius, slices, stacks});
}

void glNewList(GLuint list, GLenum mode) {
  static const auto real = realGl<void (*)(GLuint, GLenum)>("glNewList");
  compiledSpheres().erase(list);
  real(list, mode);
}

void glCallList(GLuint list) {
  static const auto real = realGl<void (*)(GLuint)>("glCallList");
  const auto sphere = compiledSpheres().find(list);
  if (sphere != compiledSpheres().end()) {
    recordSphere(sphere->second);
    // llvmpipe faults replaying such a list in feedback mode, which the
    // tests use to read the lines drawn back: the same sphere goes directly.
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (mode != GL_RENDER) {
      drawQuadric(sphere->second);
      return;
    }
  }
  real(list);
}

void glutPostRedisplay(void) {
  ++glutCalls().postRedisplay;
}

void glutSwapBuffers(void) {
  ++glutCalls().swapBuffers;
}

void glutMainLoopEvent(void) {
  ++glutCalls().mainLoopEvents;
}

void glutBitmapString(void* /*font*/, const unsigned char* string) {
  brakkafell::test::TextCall call{reinterpret_cast<const char*>(string), {}, {}};
  glGetFloatv(GL_CURRENT_RASTER_POSITION, call.position.data());
  glGetFloatv(GL_CURRENT_RASTER_COLOR, call.color.data());
  glutCalls().texts.push_back(call);
}

int glutBitmapLength(void* /*font*/, const unsigned char* string) {
  return static_cast<int>(std::string(reinterpret_cast<const char*>(string)).size()) *
         brakkafell::test::STAND_IN_CHARACTER_WIDTH;
}

void glutTimerFunc(unsigned int time, void (*callback)(int), int value) {
  glutCalls().timers.push_back({time, callback, value});
}

}  // extern "C"
