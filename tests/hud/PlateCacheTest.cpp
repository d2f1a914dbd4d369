#include "hud/PlateCache.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "hud/PixelSpace.h"
#include "hud/Typesetter.h"

namespace brakkafell::test {
namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

const Vector SLATE(24 / 255.0, 26 / 255.0, 32 / 255.0);
const Vector WHITE(1, 1, 1);
const Vector RED(1, 0, 0);

class PlateCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    ASSERT_TRUE(type.hasFont()) << "no scalable font found through fontconfig";
  }

  // A plate with one line on it, its baseline 5 pixels up from the bottom.
  Plate plate(const Box& box, const Vector& fill, const std::string& text, const Vector& ink,
              int size = 14) const {
    Plate p;
    p.box = box;
    p.fill = fill;
    p.runs.push_back(type.run(text, size, false, box.left + 4, box.bottom + 5, ink));
    return p;
  }

  // A name chip on its rim: two plates, one over the other.
  std::vector<Plate> chip(int left, int bottom, const Vector& rimFill) const {
    Plate rim;
    rim.box = Box{left, bottom, left + 44, bottom + 24};
    rim.fill = rimFill;
    return {rim, plate(Box{left + 2, bottom + 2, left + 42, bottom + 22}, RED, "Red", WHITE, 12)};
  }

  // A frame beneath the plates, different for each k: stripes of colour at
  // several depths, so that a plate's copy that kept anything of an earlier
  // frame's picture would show.
  static void picture(int k) {
    glClearColor(0.1f * static_cast<float>(k % 7), 0.3f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    beginPixels();
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_TRIANGLES);
    for (int s = 0; s < 6; ++s) {
      const double x = (s * 61 + k * 17) % WIDTH;
      glColor3d((s + k) % 3 / 2.0, (s * k) % 5 / 4.0, 0.7);
      glVertex3d(x, 0, -0.5);
      glVertex3d(x + 90, HEIGHT, 0.5);
      glVertex3d(x + 20, HEIGHT, 0.0);
    }
    glEnd();
    endPixels();
  }

  HeadlessGL::Picture shown(int k, const std::function<void()>& plates) const {
    picture(k);
    beginPixels();
    plates();
    endPixels();
    return HeadlessGL::currentPicture(WIDTH, HEIGHT);
  }

  HeadlessGL gl{WIDTH, HEIGHT};
  Typesetter type;
};

// Frame after frame the copies show what drawing the plates shows, over
// whatever is beneath; a plate is drawn into the picture once, and again
// only when it changes or moves (a group, a chip on its rim, as one), or the
// window's size does.
TEST_F(PlateCacheTest, ShowsWhatDrawingShowsAndDrawsEachPlateOnce) {
  const Plate band = plate(Box{0, 210, WIDTH, HEIGHT}, SLATE, "Red's turn.", WHITE);
  // Several lines on one plate, and a swatch: each line's letters show.
  Plate scores = plate(Box{40, 60, 280, 150}, SLATE, "Red: 0 kills", WHITE);
  scores.runs.push_back(type.run("Green: 1 kill", 14, false, 44, 95, WHITE));
  scores.runs.push_back(type.run("Pink: 2 kills", 12, true, 120, 125, RED));
  scores.swatches.emplace_back(Box{250, 66, 262, 78}, RED);
  const auto frame = [&](int chipLeft, const Vector& rimFill, const std::string& turn) {
    std::vector<Plate> plates{plate(band.box, SLATE, turn, WHITE), scores};
    for (const Plate& p : chip(chipLeft, 170, rimFill)) {
      plates.push_back(p);
    }
    return plates;
  };
  const Vector dark(0.1, 0.1, 0.1);
  const Vector light(0.9, 0.9, 0.9);
  struct Step {
    const char* what;
    int chipLeft;
    Vector rimFill;
    std::string turn;
    int viewportWidth;
    long platesDrawn;
  };
  const Step steps[] = {
      {"first frame", 100, dark, "Red's turn.", WIDTH, 4},
      {"the same again", 100, dark, "Red's turn.", WIDTH, 4},
      {"and again", 100, dark, "Red's turn.", WIDTH, 4},
      {"a new turn line", 100, dark, "Green's turn.", WIDTH, 5},
      {"the chip moved", 107, dark, "Green's turn.", WIDTH, 7},
      {"the chip's rim alone changed", 107, light, "Green's turn.", WIDTH, 9},
      {"a narrower window", 107, light, "Green's turn.", 300, 13},
      {"the same there", 107, light, "Green's turn.", 300, 13},
  };
  PlateCache cache(type);
  int k = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    glViewport(0, 0, step.viewportWidth, HEIGHT);
    const std::vector<Plate> plates = frame(step.chipLeft, step.rimFill, step.turn);
    // The glyphs ready before any drawing, as the display's layout leaves
    // them (a plate's later lines are drawn inside one batch).
    type.prepare(plates);
    const HeadlessGL::Picture direct = shown(k, [&] { type.draw(plates); });
    GLint drawBefore = -1;
    GLint readBefore = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBefore);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBefore);
    const HeadlessGL::Picture copied = shown(k, [&] { cache.draw(plates); });
    EXPECT_TRUE(copied == direct);
    EXPECT_EQ(cache.platesDrawn(), step.platesDrawn);
    GLint drawAfter = -1;
    GLint readAfter = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawAfter);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readAfter);
    EXPECT_EQ(drawAfter, drawBefore);
    EXPECT_EQ(readAfter, readBefore);
    ++k;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Letters that reach past their plate fall on the frame beneath, which
// changes from frame to frame: such a plate is drawn directly every time,
// the others still copied.
TEST_F(PlateCacheTest, DrawsAPlateWhoseLettersReachPastItDirectly) {
  const Plate cut = plate(Box{20, 100, 70, 120}, SLATE, "Longer than its plate", WHITE);
  const Plate whole = plate(Box{0, 0, WIDTH, 30}, SLATE, "Turn 0.0", WHITE);
  ASSERT_FALSE(type.inkOnPlate(cut));
  ASSERT_TRUE(type.inkOnPlate(whole));
  PlateCache cache(type);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const std::vector<Plate> plates{whole, cut};
    // The glyphs ready before any drawing, as the display's layout leaves
    // them (a plate's later lines are drawn inside one batch).
    type.prepare(plates);
    const HeadlessGL::Picture direct = shown(k, [&] { type.draw(plates); });
    const HeadlessGL::Picture copied = shown(k, [&] { cache.draw(plates); });
    EXPECT_TRUE(copied == direct);
    EXPECT_EQ(cache.platesDrawn(), 1);
  }
}

}  // namespace
}  // namespace brakkafell::test
