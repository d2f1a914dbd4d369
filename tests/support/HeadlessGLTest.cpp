/*
 * Checks that the headless context really rasterises, clears and reads back, and that it has the
 * fixed-function matrix stack that core profiles lack.
 */
#include "HeadlessGL.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace brakkafell::test {
namespace {

TEST(HeadlessGL, DrawsATriangleAndReadsItBack) {
  HeadlessGL gl(64, 64);
  BRAKKAFELL_REQUIRE_GL(gl);
  EXPECT_NE(gl.renderer(), "");

  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glBegin(GL_TRIANGLES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3f(-1.0f, -1.0f, 0.0f);
  glVertex3f(1.0f, -1.0f, 0.0f);
  glVertex3f(-1.0f, 1.0f, 0.0f);
  glEnd();

  // The triangle fills the half where x + y < 0. Pixel 8 of 64 has its centre at 8.5 / 32 - 1,
  // about -0.73, and pixel 60 at about 0.89.
  const auto inside = gl.pixel(8, 8);
  EXPECT_EQ(inside[0], 255);
  EXPECT_EQ(inside[1], 0);
  EXPECT_EQ(inside[2], 0);
  const auto outside = gl.pixel(60, 60);
  EXPECT_EQ(outside[0], 0);
  EXPECT_EQ(outside[2], 255);
}

TEST(HeadlessGL, OffersTheFixedFunctionMatrixStack) {
  HeadlessGL gl(16, 16);
  BRAKKAFELL_REQUIRE_GL(gl);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glPopMatrix();
  // A turn about y puts cos 45° in both of these diagonal elements.
  EXPECT_NEAR(m[0], 0.70710678f, 1e-6);
  EXPECT_NEAR(m[10], 0.70710678f, 1e-6);
}

}  // namespace
}  // namespace brakkafell::test
