#include "GlutStandIn.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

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

}  // namespace

using brakkafell::test::glutCalls;

extern "C" {

// The fonts are only told apart by their addresses.
void* glutBitmapHelvetica12 = nullptr;
void* glutBitmapHelvetica18 = nullptr;

void glutSolidSphere(double radius, GLint slices, GLint stacks) {
  brakkafell::test::SphereCall call{radius, slices, stacks, {}, {}};
  glGetFloatv(GL_MODELVIEW_MATRIX, call.modelview.data());
  glGetFloatv(GL_CURRENT_COLOR, call.color.data());
  glutCalls().spheres.push_back(call);
  // One quadric per context would be right in general; the tests make one
  // context at a time and GLU quadrics hold no GL objects.
  static std::unique_ptr<GLUquadric, QuadricDeleter> quadric(gluNewQuadric());
  gluQuadricDrawStyle(quadric.get(), GLU_FILL);
  gluSphere(quadric.get(), radius, slices, stacks);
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
