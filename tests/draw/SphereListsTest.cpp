#include "draw/SphereLists.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "draw/Draw.h"

namespace brakkafell::test {
namespace {

constexpr int VIEW = 64;

using Picture = HeadlessGL::Picture;

// What draw leaves on a cleared frame, looking down the z axis at -2..2 in x
// and y.
Picture drawnPicture(const std::function<void()>& draw) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  draw();
  glDisable(GL_DEPTH_TEST);
  return HeadlessGL::currentPicture(VIEW, VIEW);
}

int litPixels(const Picture& picture) {
  int lit = 0;
  for (std::size_t k = 0; k < picture.colour.size(); k += 4) {
    lit += picture.colour[k] != 0 ? 1 : 0;
  }
  return lit;
}

class SphereListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    resetGlutCalls();
  }

  HeadlessGL gl{VIEW, VIEW};
};

// Each radius is compiled once into a list of its own, drawing nothing; any
// number of spheres drawn afterwards compiles nothing more.
TEST_F(SphereListsTest, CompilesEachRadiusOnceAndDrawsNothingThen) {
  std::unique_ptr<draw::SphereLists> spheres;
  const Picture compiled = drawnPicture([&] {
    spheres = std::make_unique<draw::SphereLists>(std::initializer_list<double>{0.25, 0.05, 0.02});
  });
  EXPECT_EQ(litPixels(compiled), 0);
  EXPECT_TRUE(glutCalls().spheres.empty());
  EXPECT_EQ(glutCalls().compiledSpheres, 3);
  EXPECT_EQ(HeadlessGL::displayLists(), 3);

  draw::color(Vector(1, 0, 0));
  for (int k = 0; k < 30; ++k) {
    spheres->draw(Vector(0.1 * k - 1.5, 0, 0), k % 2 == 0 ? 0.25 : 0.05);
  }
  EXPECT_EQ(glutCalls().compiledSpheres, 3);
  EXPECT_EQ(HeadlessGL::displayLists(), 3);
  ASSERT_EQ(glutCalls().spheres.size(), 30u);
  EXPECT_EQ(glutCalls().spheres[1].radius, 0.05);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// From its list a sphere is the one solidSphere draws directly, pixel for
// pixel (colour and depth), at its centre, with the matrix left as it was.
TEST_F(SphereListsTest, DrawsTheSpheresThatAreDrawnDirectly) {
  const draw::SphereLists spheres{0.25, 1.5};
  struct Case {
    Vector centre;
    double radius;
  };
  const Case cases[] = {{Vector(0, 0, 0), 1.5},
                        {Vector(0.3, -0.7, 0.2), 0.25},
                        {Vector(-1.9, 1.9, -1.1), 0.25},
                        {Vector(1.1, 0.1, 1.0), 1.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radius);
    const auto both = [&](auto drawSphere) {
      glTranslatef(0.1f, 0.0f, 0.0f);
      draw::color(Vector(0.5, 1.0, 0.25));
      drawSphere();
      std::array<float, 16> after{};
      glGetFloatv(GL_MODELVIEW_MATRIX, after.data());
      EXPECT_EQ(after[12], 0.1f);
      EXPECT_EQ(after[15], 1.0f);
    };
    const Picture direct =
        drawnPicture([&] { both([&] { draw::solidSphere(c.centre, c.radius); }); });
    const Picture fromList = drawnPicture([&] { both([&] { spheres.draw(c.centre, c.radius); }); });
    EXPECT_GT(litPixels(direct), 10);
    EXPECT_TRUE(direct == fromList);
  }
  // Each drawn at the same place and size, the list's as the direct one.
  const std::vector<SphereCall>& calls = glutCalls().spheres;
  ASSERT_EQ(calls.size(), 2 * std::size(cases));
  for (std::size_t k = 0; k < calls.size(); k += 2) {
    EXPECT_EQ(calls[k].radius, calls[k + 1].radius);
    EXPECT_EQ(calls[k].modelview, calls[k + 1].modelview);
    EXPECT_EQ(calls[k].color, calls[k + 1].color);
  }
}

// A size without a list is tessellated where it is drawn: it still shows.
TEST_F(SphereListsTest, DrawsARadiusWithoutAListDirectly) {
  const draw::SphereLists spheres{0.25};
  resetGlutCalls();
  const Picture picture = drawnPicture([&] {
    draw::color(Vector(1, 1, 1));
    spheres.draw(Vector(0, 0, 0), 1.0);
  });
  EXPECT_GT(litPixels(picture), VIEW * VIEW / 8);  // a disc of a fifth of the view
  EXPECT_EQ(glutCalls().compiledSpheres, 0);
  ASSERT_EQ(glutCalls().spheres.size(), 1u);
  EXPECT_EQ(glutCalls().spheres[0].radius, 1.0);
  EXPECT_EQ(HeadlessGL::displayLists(), 1);
}

// Looking down -z from the origin through the game's lens (45 degrees, near
// plane 1, far 100), with face culling off as the game leaves it.
void gameLens() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

Picture drawnThroughLens(const std::function<void()>& draw) {
  gameLens();
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  draw::color(Vector(0.5, 1.0, 0.25));
  draw();
  glDisable(GL_DEPTH_TEST);
  return HeadlessGL::currentPicture(VIEW, VIEW);
}

// The facets that reach the window (GL's feedback: after culling and
// clipping).
int facetsDrawn(const std::function<void()>& draw) {
  gameLens();
  std::vector<float> buffer(1 << 20);
  glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
  glRenderMode(GL_FEEDBACK);
  draw();
  const GLint used = glRenderMode(GL_RENDER);
  EXPECT_GE(used, 0) << "feedback buffer overflowed";
  int facets = 0;
  for (GLint i = 0; i < used;) {
    const auto token = static_cast<GLint>(buffer[i++]);
    if (token != GL_POLYGON_TOKEN) {
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
    ++facets;
    i += 1 + static_cast<GLint>(buffer[i]) * 3;
  }
  return facets;
}

enum class Seen { Whole, Cut, Not };

struct SightCase {
  const char* name;
  Vector centre;
  double radius;
  Seen seen;
};

class SphereSight : public SphereListsTest, public ::testing::WithParamInterface<SightCase> {};

// Wherever a sphere lies, from its list it leaves the picture (colour and
// depth) the direct one leaves. Wholly in view it costs less than half its
// facets (the far half is culled); cut by a side of the view (the near plane
// shows its inside) it is drawn whole; wholly out of view it shows nothing.
TEST_P(SphereSight, DrawsThePictureOfTheDirectSphereAtLessCost) {
  const SightCase& c = GetParam();
  const draw::SphereLists spheres{c.radius};
  const Picture direct = drawnThroughLens([&] { draw::solidSphere(c.centre, c.radius); });
  const Picture fromList = drawnThroughLens([&] { spheres.draw(c.centre, c.radius); });
  EXPECT_TRUE(direct == fromList);
  if (c.seen != Seen::Not) {
    EXPECT_GT(litPixels(direct), 0);
  }
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);

  resetGlutCalls();
  const int all = facetsDrawn([&] { draw::solidSphere(c.centre, c.radius); });
  const int listed = facetsDrawn([&] { spheres.draw(c.centre, c.radius); });
  switch (c.seen) {
    case Seen::Whole:
      EXPECT_GT(all, 300);
      EXPECT_LT(listed, all * 6 / 10);
      EXPECT_GT(listed, 0);
      break;
    case Seen::Cut:
      EXPECT_GT(all, 0);
      EXPECT_EQ(listed, all);
      break;
    case Seen::Not:
      EXPECT_EQ(all, 0);
      EXPECT_EQ(listed, 0);
      break;
  }
  EXPECT_EQ(glutCalls().spheres.size(), 2u);
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_FALSE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Views, SphereSight,
    ::testing::Values(SightCase{"ahead", Vector(0.3, -0.2, -5), 0.25, Seen::Whole},
                      SightCase{"large_and_near", Vector(0, 0, -6), 1.5, Seen::Whole},
                      SightCase{"through_the_near_plane", Vector(0.1, 0, -1.1), 0.25, Seen::Cut},
                      SightCase{"around_the_eye", Vector(0, 0, 0), 2.0, Seen::Cut},
                      SightCase{"over_the_right_edge", Vector(2.0, 0, -5), 0.25, Seen::Cut},
                      SightCase{"through_the_far_plane", Vector(0, 0, -99), 5.0, Seen::Cut},
                      SightCase{"beside_the_view", Vector(20, 0, -5), 0.25, Seen::Not},
                      SightCase{"behind_the_eye", Vector(0, 0, 3), 0.25, Seen::Not},
                      SightCase{"beyond_the_far_plane", Vector(0, 0, -101), 0.25, Seen::Not}),
    [](const ::testing::TestParamInfo<SightCase>& view) { return std::string(view.param.name); });

// The lists go with the object while their context is current; lists that
// outlive their context (as at the game's exit) go quietly.
TEST_F(SphereListsTest, ReleasesItsListsOnlyWhileItsContextIsCurrent) {
  auto spheres = std::make_unique<draw::SphereLists>(std::initializer_list<double>{0.25, 0.05});
  ASSERT_EQ(HeadlessGL::displayLists(), 2);
  spheres.reset();
  EXPECT_EQ(HeadlessGL::displayLists(), 0);

  auto other = std::make_unique<HeadlessGL>(VIEW, VIEW);
  BRAKKAFELL_REQUIRE_GL(*other);
  spheres = std::make_unique<draw::SphereLists>(std::initializer_list<double>{0.25});
  ASSERT_EQ(HeadlessGL::displayLists(), 1);
  other.reset();  // no context is current after this
  ASSERT_EQ(glGetString(GL_VERSION), nullptr);
  testing::internal::CaptureStderr();
  spheres.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace brakkafell::test
