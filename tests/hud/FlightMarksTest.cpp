#include "hud/FlightMarks.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "world/World.h"

namespace brakkafell {
namespace {

constexpr std::uint32_t SEED = 1704067201;

std::vector<std::uint8_t> readFrame(const test::HeadlessGL& gl) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(gl.width()) * gl.height() * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, gl.width(), gl.height(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  return rgb;
}

struct Marks {
  int pixels = 0;
  // The marks' extent, pixels from the bottom left.
  int left = 1 << 20, right = -1, bottom = 1 << 20, top = -1;
};

// Where two frames differ.
Marks differences(const test::HeadlessGL& gl, const std::vector<std::uint8_t>& a,
                  const std::vector<std::uint8_t>& b) {
  Marks m;
  for (int y = 0; y < gl.height(); ++y) {
    for (int x = 0; x < gl.width(); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * gl.width() + x) * 3;
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
        ++m.pixels;
        m.left = std::min(m.left, x);
        m.right = std::max(m.right, x);
        m.bottom = std::min(m.bottom, y);
        m.top = std::max(m.top, y);
      }
    }
  }
  return m;
}

class FlightMarksPicture : public testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    world = WorldProbe::newSeeded(2, SEED);
    WorldProbe::setExitHandler([](int) {});
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 1.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
  }
  void TearDown() override { WorldProbe::setExitHandler(nullptr); }

  // Behind Red and above it, looking at Green.
  void lookAcross() {
    const Vector red = world->getTank(0).getLoc();
    const Vector green = world->getTank(1).getLoc();
    const Vector away = (red - green).normalize();
    const Vector eye = red + away * 3.0 + Vector(0, 2.0, 0);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, green.x, green.y, green.z, 0, 1, 0);
  }
  std::vector<std::uint8_t> frame(bool marks) {
    glClearColor(0.65f, 0.75f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world->display();
    if (marks) {
      FlightMarks::drawBearing(*world);
      FlightMarks::drawShell(*world, field());
    }
    glFinish();
    return readFrame(gl);
  }
  // The window less bands at its top and bottom, as the display leaves it.
  Box field() const {
    Box box;
    box.right = gl.width();
    box.bottom = BAND;
    box.top = gl.height() - BAND;
    return box;
  }
  static constexpr int BAND = 30;
  Vector projected(const Vector& at) {
    std::array<GLdouble, 16> m{};
    std::array<GLdouble, 16> p{};
    std::array<GLint, 4> v{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    glGetDoublev(GL_PROJECTION_MATRIX, p.data());
    glGetIntegerv(GL_VIEWPORT, v.data());
    Vector s;
    gluProject(at.x, at.y, at.z, m.data(), p.data(), v.data(), &s.x, &s.y, &s.z);
    return s;
  }

  test::HeadlessGL gl;
  test::CueRecorder cues;
  std::unique_ptr<World> world;
};

// Red's shot that leaves the picture upwards and comes down off the field
// until its fuse runs out: in every frame of the flight the shell is a disc
// where it is, or an arrow at the field's edge, clear of the bands.
TEST_F(FlightMarksPicture, TheShellIsMarkedInEveryFrameOfItsFlight) {
  for (int i = 0; i < 16; ++i) {
    world->upPhi();
  }
  for (int i = 0; i < 12; ++i) {
    world->upPower();
  }
  world->fire();
  lookAcross();
  int frames = 0;
  int atEdge = 0;
  while (world->getBullet() != nullptr) {
    const Marks marks = differences(gl, frame(false), frame(true));
    ++frames;
    SCOPED_TRACE(testing::Message() << "frame " << frames);
    ASSERT_GE(marks.pixels, 40);
    const Vector shell = projected(world->getBullet()->getLoc());
    const Box f = field();
    const bool inside = shell.z > 0 && shell.z < 1 && shell.x >= f.left && shell.x < f.right &&
                        shell.y >= f.bottom && shell.y < f.top;
    // Nothing of the marks where the bands are drawn over them, but the
    // rim of a disc at the field's edge.
    const int rim = static_cast<int>(FlightMarks::SHELL_RIM / 2) + 1;
    EXPECT_GE(marks.bottom, f.bottom - rim);
    EXPECT_LT(marks.top, f.top + rim);
    if (inside) {
      // A disc about the shell, its rim 13 pixels across.
      EXPECT_NEAR((marks.left + marks.right) / 2.0, shell.x, 2.0);
      EXPECT_NEAR((marks.bottom + marks.top) / 2.0, shell.y, 2.0);
      EXPECT_LE(marks.right - marks.left, FlightMarks::SHELL_RIM + 2);
    } else {
      ++atEdge;
      const int reach = static_cast<int>(FlightMarks::ARROW_INSET + 3 * FlightMarks::ARROW_SIZE);
      EXPECT_TRUE(marks.left < f.left + reach || marks.bottom < f.bottom + reach ||
                  marks.right >= f.right - reach || marks.top >= f.top - reach);
    }
    world->step();
  }
  // The frame it was fired in, and one a step of its fuse.
  EXPECT_EQ(frames, Bullet::INITIAL_LIFE + 1);
  // Both kinds were seen: the flight left the picture and came back.
  EXPECT_GT(atEdge, 0);
  EXPECT_LT(atEdge, frames);
}

TEST_F(FlightMarksPicture, TheBarrelsBearingIsDrawnOnTheGroundInTheSeatsColourWhileItAims) {
  lookAcross();
  // Straight up there is no bearing to draw.
  EXPECT_EQ(differences(gl, frame(false), frame(true)).pixels, 0);
  world->upPhi();
  const std::vector<std::uint8_t> marked = frame(true);
  const Marks marks = differences(gl, frame(false), marked);
  EXPECT_GT(marks.pixels, 30);
  // From the tank outwards, in Red's colour.
  const Vector red = projected(world->getTank(0).getLoc());
  EXPECT_LE(marks.left, red.x + 4);
  EXPECT_GE(marks.right, red.x - 4);
  int reds = 0;
  for (std::size_t i = 0; i < marked.size(); i += 3) {
    reds += marked[i] == 255 && marked[i + 1] == 0 && marked[i + 2] == 0 ? 1 : 0;
  }
  EXPECT_GT(reds, 30);
}

}  // namespace
}  // namespace brakkafell
