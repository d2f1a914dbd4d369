/*
 * Checks the small drawing helpers by asking OpenGL what they did. The fixture starts each test
 * with an identity modelview matrix, and results come from GL state, the recorded GLUT calls or
 * the feedback buffer.
 */
#include "draw/Draw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GlutStandIn.h"
#include "HeadlessGL.h"

namespace brakkafell::test {
namespace {

// OpenGL stores matrices by column, so elements 12, 13 and 14 are the x, y and z translation.
std::array<float, 16> modelview() {
  std::array<float, 16> m{};
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    resetGlutCalls();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }

  HeadlessGL gl{200, 200};
};

TEST_F(Draw, SolidSphereSitsAtItsCentreAndLeavesTheMatrixAsItWas) {
  glTranslatef(1.0f, 2.0f, 3.0f);
  const std::array<float, 16> before = modelview();

  draw::solidSphere(Vector(0.1, -2.5, 7.0), 0.25);

  EXPECT_EQ(modelview(), before);
  ASSERT_EQ(glutCalls().spheres.size(), 1u);
  const SphereCall& sphere = glutCalls().spheres[0];
  EXPECT_EQ(sphere.radius, 0.25);
  EXPECT_EQ(sphere.slices, 20);
  EXPECT_EQ(sphere.stacks, 20);
  // The centre reaches GL in single precision, on top of the matrix in force.
  EXPECT_FLOAT_EQ(sphere.modelview[12], 1.0f + 0.1f);
  EXPECT_FLOAT_EQ(sphere.modelview[13], 2.0f - 2.5f);
  EXPECT_FLOAT_EQ(sphere.modelview[14], 3.0f + 7.0f);
}

TEST_F(Draw, ColorSetsTheCurrentColour) {
  draw::color(Vector(0.25, 0.1, 1.0));
  std::array<float, 4> current{};
  glGetFloatv(GL_CURRENT_COLOR, current.data());
  // The fourth value is alpha, which must be 1 although the colour passed in has three components.
  EXPECT_EQ(current, (std::array<float, 4>{0.25f, 0.1f, 1.0f, 1.0f}));
}

TEST_F(Draw, VertexSendsThePoint) {
  // Identity matrices and a 200-pixel viewport put (x, y, z) at window
  // (100 x + 100, 100 y + 100, (z + 1) / 2).
  glViewport(0, 0, 200, 200);
  std::vector<float> buffer(64);
  // The buffer must be given before entering feedback mode; GL refuses the switch without one.
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  glBegin(GL_POINTS);
  draw::vertex(Vector(0.5, -0.25, 0.5));
  glEnd();
  // Leaving feedback mode returns the number of values written: one token and three coordinates
  // make 4. The point's x of 0.5 lands at 150, its y of -0.25 at 75 and its z of 0.5 at 0.75.
  const GLint used = glRenderMode(GL_RENDER);

  ASSERT_EQ(used, 4);
  EXPECT_EQ(static_cast<GLint>(buffer[0]), GL_POINT_TOKEN);
  EXPECT_FLOAT_EQ(buffer[1], 150.0f);
  EXPECT_FLOAT_EQ(buffer[2], 75.0f);
  EXPECT_FLOAT_EQ(buffer[3], 0.75f);
}

}  // namespace
}  // namespace brakkafell::test
