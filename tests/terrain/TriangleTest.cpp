/*
 * Pins down how a facet derives its normal, its frame matrix and its standardized corners from
 * three corners P0, P1 and P2. In that frame P0 is the origin, P2 lies on +x and P1 lies in the
 * plane y = 0 at positive z. The tests build facets while a headless GL context exists, then
 * compare the getters with values worked out by hand or from the edge vectors. Later tests cover
 * degenerate corners, translation, copying and drawing, and read the results of drawing back from
 * GL's current state or from a pixel.
 */
#include "terrain/Triangle.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "FrameChecks.h"
#include "HeadlessGL.h"

namespace brakkafell::test {
namespace {

// Compares component by component. A tolerance of 0.0 demands exact equality, which several tests
// use for normals, colours and copied corners.
void expectNear(const Vector& actual, const Vector& expected, double tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// GoogleTest builds a new fixture for each test, so GL state left by one test does not carry over
// into the next.
class TriangleTest : public ::testing::Test {
 protected:
  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }
  HeadlessGL gl{64, 64};
};

// The edges are d1 = (0, 0, 15) and d2 = (15, 0, 15), so d1 x d2 = (0, 225, 0): the normal keeps
// its full length. |d2| is 21.2132, and P1 sits 225 / 21.2132 = 10.6066 both along that edge and
// away from it.
TEST_F(TriangleTest, TurnsTheDiagonalFacetByFortyFiveDegrees) {
  const Triangle t(Vector(0, 0, 0), Vector(0, 0, 15), Vector(15, 0, 15));
  expectNear(t.getNormal(), Vector(0, 225, 0), 0.0);
  expectNear(t.getStdVertices()[0], Vector(0, 0, 0), 1e-5);
  expectNear(t.getStdVertices()[1], Vector(10.6066, 0, 10.6066), 1e-4);
  expectNear(t.getStdVertices()[2], Vector(21.2132, 0, 0), 1e-4);
  // 45 degrees about +y and nothing else: columns (c, 0, -s), (0, 1, 0), (s, 0, c).
  const float* m = t.getTmatrix();
  const float expected[16] = {0.70710678f, 0, -0.70710678f, 0, 0, 1, 0, 0,
                              0.70710678f, 0, 0.70710678f,  0, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) {
    EXPECT_NEAR(m[k], expected[k], 1e-6) << "element " << k;
  }
}

// The corners run the other way round here, so d1 x d2 = (0, -225, 0). The standardized corners
// still match those of the upward facet, because the frame turns over with the normal and keeps P1
// at positive z.
TEST_F(TriangleTest, FollowsTheNormalWhenItPointsDown) {
  const Triangle t(Vector(0, 0, 0), Vector(15, 0, 0), Vector(15, 0, 15));
  expectNear(t.getNormal(), Vector(0, -225, 0), 0.0);
  expectNear(t.getStdVertices()[0], Vector(0, 0, 0), 1e-5);
  expectNear(t.getStdVertices()[1], Vector(10.6066, 0, 10.6066), 1e-4);
  expectNear(t.getStdVertices()[2], Vector(21.2132, 0, 0), 1e-4);
  // The frame's +y is the world's -y.
  expectNear(frameDirection(t.getTmatrix(), Vector(0, -1, 0)), Vector(0, 1, 0), 1e-6);
}

// One set of corners with the accuracy its frame can reach. The nearly-x cases allow 1e-4, since
// an edge taken as lying on the axis keeps its small offset.
struct FrameCase {
  const char* name;
  Vector p0, p1, p2;
  double tolerance;
};

// P2 - P0 along +x (exactly and within the comparison tolerance), along -x,
// and general slopes, with P1 on either side.
const FrameCase FRAME_CASES[] = {
    {"plus x, P1 above", {0, 0, 0}, {0.5, 1, 0}, {2, 0, 0}, 1e-5},
    {"plus x, P1 below", {0, 0, 0}, {0.5, -1, 0}, {2, 0, 0}, 1e-5},
    {"nearly plus x", {1, 2, 3}, {1.5, 3, 3.5}, {2, 2.00005, 3}, 1e-4},
    {"minus x", {3, 0, 0}, {2, 1, 0}, {1, 0, 0}, 1e-5},
    {"minus x, P1 behind P0", {3, 0, 0}, {4, 0, -1}, {1, 0, 0}, 1e-5},
    {"nearly minus x", {3, 1, 1}, {2, 1, 2}, {1, 1.00001, 1}, 1e-4},
    {"tilted", {1, 2, 3}, {2.5, 0.5, 4}, {4, 3, 2}, 1e-5},
    {"steep", {7, 4, 7}, {7, 8, 7.333}, {7.333, 0, 7}, 1e-5},
    {"along z", {5, 4, 5}, {5.2, 4.1, 5.1}, {5, 4.2, 5.333}, 1e-5},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FrameCase. It makes a failing case show its name.
void PrintTo(const FrameCase& c, std::ostream* out) {
  *out << c.name;
}

class TriangleFrameTest : public TriangleTest, public ::testing::WithParamInterface<FrameCase> {};

// The expected corners come from the edges alone, independently of the matrix: a is the projection
// of d1 on P0P2 and b is the distance of P1 from that line. For "plus x, P1 above", d1 = (0.5, 1,
// 0) and d2 = (2, 0, 0) give a = 1 / 2 = 0.5 and b = 2 / 2 = 1, so P1 must land on (0.5, 0, 1). P0
// and P2 must differ, or the divisions by edge fail.
TEST_P(TriangleFrameTest, CarriesTheFacetIntoYZeroWithP1AtPositiveZ) {
  const FrameCase& c = GetParam();
  const Vector d1 = c.p1 - c.p0;
  const Vector d2 = c.p2 - c.p0;
  const double edge = d2.length();
  const double a = d1.dot(d2) / edge;
  const double b = d1.cross(d2).length() / edge;

  const Triangle t(c.p0, c.p1, c.p2);
  const auto& s = t.getStdVertices();
  expectNear(s[0], Vector(0, 0, 0), c.tolerance);
  expectNear(s[1], Vector(a, 0, b), c.tolerance);
  expectNear(s[2], Vector(edge, 0, 0), c.tolerance);
  EXPECT_GT(s[1].z, 0.0);

  const Vector n = t.getNormal();
  // The normal is not of unit length, so the allowed error grows with it.
  expectNear(frameDirection(t.getTmatrix(), n), Vector(0, n.length(), 0), c.tolerance * n.length());
  for (int k = 0; k < 3; ++k) {
    // The bound is far below float rounding, so the standardized corners must agree with the
    // stored float matrix applied to the corners, not merely with the ideal frame.
    expectNear(framePoint(t.getTmatrix(), t.getVertices()[k]), s[k], 1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Edges, TriangleFrameTest, ::testing::ValuesIn(FRAME_CASES),
                         [](const auto& testInfo) {
                           // Test names may hold only letters, digits and underscores, and must be
                           // unique within the suite: "plus x, P1 above" becomes
                           // "plus_x__P1_above". Two case names that differ only in punctuation
                           // would clash.
                           std::string name = testInfo.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) {
                               ch = '_';
                             }
                           }
                           return name;
                         });

// Starts from a matrix other than the identity, so that a constructor resetting it would be
// noticed. The stack depth is compared as well, because an unmatched push could leave the same
// matrix on top.
TEST_F(TriangleTest, RestoresTheModelViewMatrixAndStack) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  glRotatef(30, 0, 0, 1);
  float before[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  GLint depthBefore = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

  const Triangle t(Vector(1, 2, 3), Vector(2.5, 0.5, 4), Vector(4, 3, 2));

  float after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  GLint depthAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  EXPECT_EQ(depthAfter, depthBefore);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(after[k], before[k]) << "element " << k;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TriangleTest, LeavesAnEdgeWithinTheToleranceOfXUnturned) {
  // P2 - P0 = (1, 0.00005, 0) counts as +x, so there is no first turn: the
  // edge keeps its 0.00005 off the axis (an exact comparison would turn it
  // onto the axis, to within float rounding).
  const Triangle t(Vector(1, 2, 3), Vector(1.5, 3, 3.5), Vector(2, 2.00005, 3));
  // A turn about x can shift the offset between y and z but keeps its distance from the axis, so
  // the test measures that distance.
  const Vector& far = t.getStdVertices()[2];
  EXPECT_NEAR(std::hypot(far.y, far.z), 0.00005, 2e-6);
}

// For these corners the constructor leaves the standardized corners at their preset values and the
// matrix at the identity, so neither describes the facet.
TEST_F(TriangleTest, KeepsThePlaceholdersForCornersThatCollinearAccepts) {
  const Triangle t(Vector(1, 1, 1), Vector(2, 2, 2), Vector(3, 3, 3));
  ConsoleCapture console;
  t.print();
  EXPECT_EQ(console.text(),
            "Vertices:\n<1, 1, 1>\n<2, 2, 2>\n<3, 3, 3>\n"
            "Standardized vertices:\n<5, -1, 10>\n<1, 1, 1>\n<2, 3, 4>\n");
  EXPECT_EQ(console.flushes(), lines(console.text()));
  const float* m = t.getTmatrix();
  // The diagonal of a 4x4 matrix stored in 16 elements is 0, 5, 10 and 15, the multiples of 5.
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(m[k], k % 5 == 0 ? 1.0f : 0.0f) << "element " << k;
  }
}

// Degenerate corners that collinear lets through: no angle is undefined in
// the frame, which stays a rigid motion.
TEST_F(TriangleTest, GivesDegenerateCornersAFiniteRigidFrame) {
  const std::vector<std::array<Vector, 3>> cases = {
      {Vector(0, 0, 0), Vector(0, 0, 1), Vector(0, 0, 2)},  // on one line, x = 0
      {Vector(1, 2, 3), Vector(4, 5, 7), Vector(1, 2, 3)},  // P2 on P0
  };
  for (const auto& corners : cases) {
    const Triangle t(corners[0], corners[1], corners[2]);
    const float* m = t.getTmatrix();
    for (int k = 0; k < 16; ++k) {
      EXPECT_TRUE(std::isfinite(m[k])) << "element " << k;
    }
    // A rigid motion keeps distances, so each corner must stay as far from P0 as it was. In the
    // second case P2 stays at distance 0 and P1 at sqrt(34).
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(t.getStdVertices()[k].distance(t.getStdVertices()[0]),
                  corners[k].distance(corners[0]), 1e-5);
    }
  }
}

TEST_F(TriangleTest, TranslateMovesTheCornersAndOnlyTheFrameTranslation) {
  Triangle t(Vector(1, 2, 3), Vector(2.5, 0.5, 4), Vector(4, 3, 2));
  const Triangle before = t;
  t.translate(Vector(1, 0, 0));
  for (int k = 0; k < 3; ++k) {
    expectNear(t.getVertices()[k], before.getVertices()[k] + Vector(1, 0, 0), 1e-15);
    expectNear(t.getStdVertices()[k], before.getStdVertices()[k], 1e-5);
  }
  expectNear(t.getNormal(), before.getNormal(), 0.0);
  const float* m = t.getTmatrix();
  const float* old = before.getTmatrix();
  // Elements 0 to 11 are the first three columns, which hold the rotation; the translation sits in
  // 12 to 14.
  for (int k = 0; k < 12; ++k) {
    EXPECT_NEAR(m[k], old[k], 1e-6) << "element " << k;
  }
  // The new translation is the old one minus the rotated shift.
  const Vector shift = frameDirection(old, Vector(1, 0, 0));
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(m[12 + r], old[12 + r] - shift[r], 1e-5) << "row " << r;
  }
}

TEST_F(TriangleTest, CopiesOwnTheirCorners) {
  const Triangle source(Vector(1, 2, 3), Vector(2.5, 0.5, 4), Vector(4, 3, 2));
  Triangle copy(source);
  copy.translate(Vector(0, 5, 0));
  expectNear(source.getVertices()[0], Vector(1, 2, 3), 0.0);
  expectNear(copy.getVertices()[0], Vector(1, 7, 3), 0.0);

  // Assignment has to replace a default facet's data with separate storage: recolouring and moving
  // the result must leave the source at its yellow and its old corners.
  Triangle assigned;
  assigned = source;
  assigned.setColor(Vector(0, 0, 1));
  assigned.translate(Vector(-1, 0, 0));
  expectNear(source.getVertices()[2], Vector(4, 3, 2), 0.0);
  expectNear(source.getColor(), Vector(1, 1, 0), 0.0);
  expectNear(assigned.getVertices()[2], Vector(3, 3, 2), 0.0);

  // Self-assignment must keep the contents; an operator that released its own corners before
  // copying them would lose them here.
  Triangle self(source);
  const Triangle& alias = self;
  self = alias;
  for (int k = 0; k < 3; ++k) {
    expectNear(self.getVertices()[k], source.getVertices()[k], 0.0);
    expectNear(self.getStdVertices()[k], source.getStdVertices()[k], 0.0);
  }
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(self.getTmatrix()[k], source.getTmatrix()[k]);
  }
}

TEST_F(TriangleTest, DefaultFacetIsYellowWithAZeroNormal) {
  const Triangle t;
  expectNear(t.getNormal(), Vector(0, 0, 0), 0.0);
  expectNear(t.getColor(), Vector(1, 1, 0), 0.0);
}

// What textureDraw last handed to GL stays GL's current texture coordinate
// and colour; each corner in turn is made the last one.
TEST_F(TriangleTest, TextureDrawGivesTextureCoordinatesAndHeightGrey) {
  const Vector corners[3] = {Vector(1, 2, 0), Vector(5, 8, 2), Vector(3, 4, 6)};
  for (int last = 0; last < 3; ++last) {
    // Rotates the corners cyclically, which puts the chosen one last without changing the winding.
    // For last = 0 the order is 1, 2, 0.
    const Triangle t(corners[(last + 1) % 3], corners[(last + 2) % 3], corners[last]);
    t.textureDraw();
    float texture[4];
    float colour[4];
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texture);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const Vector& v = corners[last];
    // Texture coordinates are x / 15 and z / 15, and the grey is y / 8. Corner (5, 8, 2) gives
    // about (0.333, 0.133) and full white.
    EXPECT_FLOAT_EQ(texture[0], static_cast<float>(v.x * 0.06666666666666667)) << "corner " << last;
    EXPECT_FLOAT_EQ(texture[1], static_cast<float>(v.z * 0.06666666666666667)) << "corner " << last;
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_FLOAT_EQ(colour[channel], static_cast<float>(v.y * 0.125)) << "corner " << last;
    }
  }
  // The corner (3, 4, 6) drawn last: texture (0.2, 0.4), grey 0.5.
  float texture[4];
  float colour[4];
  glGetFloatv(GL_CURRENT_TEXTURE_COORDS, texture);
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(texture[0], 0.2f);
  EXPECT_FLOAT_EQ(texture[1], 0.4f);
  EXPECT_FLOAT_EQ(colour[0], 0.5f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With culling on, the side the normal points to shows the facet's colour and
// the other side white; the cull face is left at GL_BACK.
TEST_F(TriangleTest, DrawShowsTheColourInFrontAndWhiteBehind) {
  struct Case {
    Vector p0, p1, p2;
    std::array<int, 3> rgb;
  };
  // Both cases cover the same area; swapping P1 and P2 reverses the winding and with it the
  // normal.
  const Case cases[] = {
      {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {0, 0, 255}},      // normal towards the viewer
      {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {255, 255, 255}},  // normal away from it
  };
  for (const Case& c : cases) {
    Triangle t(c.p0, c.p1, c.p2);
    t.setColor(Vector(0, 0, 1));
    // With both matrices at the identity, the corners are already clip coordinates, and the facet
    // fills the lower left half of the viewport.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    t.draw();
    glDisable(GL_CULL_FACE);
    // The centre of pixel (8, 8) lies at 8.5 / 64 * 2 - 1 = -0.73 in x and y, well inside the
    // facet and away from its slanted edge.
    const auto p = gl.pixel(8, 8);
    EXPECT_EQ(p[0], c.rgb[0]);
    EXPECT_EQ(p[1], c.rgb[1]);
    EXPECT_EQ(p[2], c.rgb[2]);
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
  }
}

}  // namespace
}  // namespace brakkafell::test
