#include "draw/SphereLists.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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
