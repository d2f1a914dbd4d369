/*
 * Narrows the program's double-precision vectors to the floats GL is given and passes them on at
 * once, so every call here needs a current GL context and acts on whatever state that context
 * holds.
 */
#include "draw/Draw.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

namespace brakkafell::draw {

namespace {

constexpr int SPHERE_SLICES = 20;
constexpr int SPHERE_STACKS = 20;

}  // namespace

void color(const Vector& rgb) {
  glColor3f(static_cast<float>(rgb.x), static_cast<float>(rgb.y), static_cast<float>(rgb.z));
}

void vertex(const Vector& v) {
  glVertex3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

void translate(const Vector& v) {
  glTranslatef(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

void solidSphereAtOrigin(double radius) {
  glutSolidSphere(radius, SPHERE_SLICES, SPHERE_STACKS);
}

void solidSphere(const Vector& centre, double radius) {
  // Saves and restores the current matrix, so the translation does not add up from one sphere to
  // the next.
  glPushMatrix();
  translate(centre);
  solidSphereAtOrigin(radius);
  glPopMatrix();
}

}  // namespace brakkafell::draw
