#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BitmapBytes.h"
#include "HeadlessGL.h"
#include "TemporaryFolder.h"
#include "WorkingDirectory.h"
#include "geometry/Random.h"
#include "terrain/BitmapFile.h"
#include "terrain/GroundDrawing.h"
#include "terrain/Terrain.h"

namespace brakkafell::test {
namespace {

constexpr int N = Terrain::COLS;
constexpr int VIEW = 400;
// The view covers -0.5..15.5 in x and z: 25 pixels per world unit.
constexpr double PIXELS_PER_UNIT = VIEW / 16.0;

// An orthographic view straight down the y axis: pixel column px shows world
// x = (px + 0.5) / 25 - 0.5, pixel row py shows z = 15.5 - (py + 0.5) / 25.
void lookStraightDown() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.5, 15.5, -15.5, 0.5, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(90, 1, 0, 0);  // world y towards the viewer, world z down the screen
}

double worldX(int px) {
  return (px + 0.5) / PIXELS_PER_UNIT - 0.5;
}
double worldZ(int py) {
  return 15.5 - (py + 0.5) / PIXELS_PER_UNIT;
}

// The height of the terrain's surface over (x, z), interpolated on the facet
// that covers it, as GL interpolates the grey of its corners.
double surfaceHeight(const Terrain& terrain, double x, double z) {
  const double* map = terrain.getMap();
  const double u = x * 3;
  const double v = z * 3;
  const int j = static_cast<int>(u);
  const int i = static_cast<int>(v);
  const double fu = u - j;
  const double fv = v - i;
  const double a = map[i * N + j];
  const double b = map[(i + 1) * N + j];
  const double c = map[i * N + j + 1];
  const double d = map[(i + 1) * N + j + 1];
  if (fu + fv <= 1.0) {
    return a + fu * (c - a) + fv * (b - a);  // facet A, B, C
  }
  return d + (1 - fu) * (b - d) + (1 - fv) * (c - d);  // facet C, B, D
}

// A terrain built in a folder of its own, holding the given "stone.bmp" or
// none, and drawn once from above onto a sky-blue background.
#ifndef BRAKKAFELL_ASSETS_DIR
#error "BRAKKAFELL_ASSETS_DIR must name the folder holding stone.bmp"
#endif

class TerrainDrawTest : public ::testing::Test {
 protected:
  void build(const std::vector<unsigned char>* stone) {
    ASSERT_TRUE(inFolder.ok());
    if (stone != nullptr) {
      ASSERT_TRUE(writeFile("stone.bmp", *stone));
    }
    Random::seed(1);
    testing::internal::CaptureStdout();
    terrain = std::make_unique<Terrain>();
    output = testing::internal::GetCapturedStdout();
  }

  // With the game's own stone.bmp, from the folder it ships in.
  void buildFromAssets() {
    WorkingDirectory assets(BRAKKAFELL_ASSETS_DIR);
    ASSERT_TRUE(assets.ok());
    Random::seed(1);
    testing::internal::CaptureStdout();
    terrain = std::make_unique<Terrain>();
    output = testing::internal::GetCapturedStdout();
  }

  void drawFromAbove() {
    lookStraightDown();
    glClearColor(0.65f, 0.75f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    terrain->draw();
    glDisable(GL_DEPTH_TEST);
  }

  // Every pixel of the plateau is the texel times the height grey; checked on
  // a coarse lattice of pixels over the inner cells.
  void expectPlateau(const std::array<double, 3>& texel, double tolerance) {
    for (int py = 40; py < VIEW - 40; py += 37) {
      for (int px = 40; px < VIEW - 40; px += 37) {
        const double grey = surfaceHeight(*terrain, worldX(px), worldZ(py)) * 0.125;
        const auto p = gl.pixel(px, py);
        for (int channel = 0; channel < 3; ++channel) {
          EXPECT_NEAR(p[channel], texel[channel] * grey, tolerance)
              << "pixel " << px << ", " << py << " channel " << channel;
        }
      }
    }
  }

  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }

  HeadlessGL gl{VIEW, VIEW};
  TemporaryFolder folder{"brakkafell-terrain"};
  WorkingDirectory inFolder{folder.path()};
  std::unique_ptr<Terrain> terrain;
  std::string output;
};

std::vector<unsigned char> uniformStone(unsigned char red, unsigned char green,
                                        unsigned char blue) {
  return makeBitmap(4, 4, [=](int, int) { return std::vector<unsigned char>{blue, green, red}; });
}

TEST_F(TerrainDrawTest, ModulatesTheTexelByTheHeightGrey) {
  const auto stone = uniformStone(200, 160, 100);
  build(&stone);
  drawFromAbove();
  expectPlateau({200, 160, 100}, 2.0);

  // A point of the plateau near height 4 shows about half the texel.
  const int px = 200;
  const int py = 200;
  const double h = surfaceHeight(*terrain, worldX(px), worldZ(py));
  ASSERT_NEAR(h, 4.0, 0.5);
  EXPECT_NEAR(gl.pixel(px, py)[0], 100 * h / 4, 2.0);
}

TEST_F(TerrainDrawTest, ShowsTheBlackSquareBeyondTheFarEdges) {
  const auto stone = uniformStone(200, 160, 100);
  build(&stone);
  drawFromAbove();
  // Between 44/3 and 15 in x (pixel columns 380..386) and in z (rows 13..20).
  const int strip[][2] = {{381, 200}, {385, 100}, {200, 14}, {100, 19}, {383, 16}};
  for (const auto& at : strip) {
    const auto p = gl.pixel(at[0], at[1]);
    EXPECT_EQ(p[0], 0) << "pixel " << at[0] << ", " << at[1];
    EXPECT_EQ(p[1], 0) << "pixel " << at[0] << ", " << at[1];
    EXPECT_EQ(p[2], 0) << "pixel " << at[0] << ", " << at[1];
  }
  // Beyond 15 there is only sky.
  for (const auto& at : {std::array<int, 2>{392, 200}, std::array<int, 2>{200, 8}}) {
    const auto p = gl.pixel(at[0], at[1]);
    EXPECT_EQ(p[0], 166) << "pixel " << at[0] << ", " << at[1];
    EXPECT_EQ(p[2], 255) << "pixel " << at[0] << ", " << at[1];
  }
}

TEST_F(TerrainDrawTest, WithoutATextureFileShowsThePlainGreyShading) {
  build(nullptr);
  EXPECT_EQ(output, "");
  GLint width = -1;
  glBindTexture(GL_TEXTURE_2D, terrain->getTexture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 0);
  drawFromAbove();
  expectPlateau({255, 255, 255}, 2.0);
  EXPECT_EQ(gl.pixel(383, 200)[0], 0);
}

TEST_F(TerrainDrawTest, RejectedTextureFileLeavesTheTextureEmpty) {
  auto stone = uniformStone(200, 160, 100);
  stone.resize(stone.size() - 1);
  build(&stone);
  EXPECT_EQ(output, "");
  GLint width = -1;
  glBindTexture(GL_TEXTURE_2D, terrain->getTexture());
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TerrainDrawTest, DrawRestoresTheStateItChanges) {
  build(nullptr);
  lookStraightDown();
  float before[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, before);
  terrain->draw();
  float after[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, after);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(after[k], before[k]) << "element " << k;
  }
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint mode = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  EXPECT_EQ(mode, GL_MODULATE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// GL receives the rows as loaded, each padded to 4 bytes (its default unpack
// alignment), with the first row at the bottom.
TEST_F(TerrainDrawTest, UploadsTheImageAsLoaded) {
  const std::int32_t widths[] = {2, 3, 5};
  for (const std::int32_t width : widths) {
    HeadlessGL context{16, 16};
    BRAKKAFELL_REQUIRE_GL(context);
    const auto stone = makeBitmap(width, 3, [](int x, int y) {
      return std::vector<unsigned char>{static_cast<unsigned char>(10 + x),
                                        static_cast<unsigned char>(20 + y), 30};
    });
    ASSERT_TRUE(writeFile("stone.bmp", stone));
    Random::seed(1);
    const Terrain t;
    tagBITMAPINFOHEADER header;
    const auto loaded = LoadBitmapMemory(stone.data(), stone.size(), header);

    glBindTexture(GL_TEXTURE_2D, t.getTexture());
    GLint w = 0;
    GLint h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, 3);
    std::vector<unsigned char> texels(loaded.size(), 0xEE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    const std::size_t row = paddedRow(width);
    for (int y = 0; y < 3; ++y) {
      for (std::size_t k = 0; k < 3 * static_cast<std::size_t>(width); ++k) {
        ASSERT_EQ(texels[y * row + k], loaded[y * row + k]) << "width " << width << " row " << y;
      }
    }
    // The first pixel, stored 10, 20, 30, reaches GL as 30, 20, 10.
    EXPECT_EQ(texels[0], 30);
    EXPECT_EQ(texels[1], 20);
    EXPECT_EQ(texels[2], 10);
  }
}

// The game's own texture, loaded from the folder it ships in.
TEST_F(TerrainDrawTest, LoadsStoneBmpAndDrawsItShaded) {
  buildFromAssets();
  EXPECT_EQ(output, "imageIdx == 261900\n");

  glBindTexture(GL_TEXTURE_2D, terrain->getTexture());
  GLint w = 0;
  GLint h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 512);
  std::vector<unsigned char> texels(512 * 512 * 3);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());

  drawFromAbove();
  // Texture coordinate x / 15 at the pixel centre, sampled linearly between
  // the four nearest texels, repeating; times the height grey.
  for (int py = 60; py < VIEW - 60; py += 71) {
    for (int px = 60; px < VIEW - 60; px += 71) {
      const double x = worldX(px);
      const double z = worldZ(py);
      const double u = x / 15 * 512 - 0.5;
      const double v = z / 15 * 512 - 0.5;
      const int u0 = static_cast<int>(std::floor(u));
      const int v0 = static_cast<int>(std::floor(v));
      const double fu = u - u0;
      const double fv = v - v0;
      const double grey = surfaceHeight(*terrain, x, z) * 0.125;
      const auto p = gl.pixel(px, py);
      for (int channel = 0; channel < 3; ++channel) {
        auto texel = [&](int tu, int tv) {
          return static_cast<double>(
              texels[(((tv + 512) % 512) * 512 + (tu + 512) % 512) * 3 + channel]);
        };
        const double sample = (1 - fv) * ((1 - fu) * texel(u0, v0) + fu * texel(u0 + 1, v0)) +
                              fv * ((1 - fu) * texel(u0, v0 + 1) + fu * texel(u0 + 1, v0 + 1));
        EXPECT_NEAR(p[channel], sample * grey, 3.0)
            << "pixel " << px << ", " << py << " channel " << channel;
      }
    }
  }
}

// The ground as each facet's own primitive, sent anew: the picture the
// terrain's display list must reproduce.
void drawGroundFacetByFacet(const Terrain& terrain) {
  beginGroundTexture(terrain.getTexture());
  sendFacets(terrain.getGrid(), terrain.getGridSize());
  drawSquareBeneath();
  endGroundTexture();
}

using Picture = HeadlessGL::Picture;

// The ground drawn on the sky, read back (the test's context is the current
// one, VIEW pixels square).
Picture drawnPicture(const std::function<void()>& drawGround) {
  glClearColor(0.65f, 0.75f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  drawGround();
  glDisable(GL_DEPTH_TEST);
  return HeadlessGL::currentPicture(VIEW, VIEW);
}

void perspective(double eyeX, double eyeY, double eyeZ, double atX, double atY, double atZ) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(eyeX, eyeY, eyeZ, atX, atY, atZ, 0.0, 1.0, 0.0);
}

struct View {
  const char* name;
  void (*look)();
};

const View VIEWS[] = {
    {"straight down", lookStraightDown},
    {"from above a corner", [] { perspective(-5.0, 15.0, -5.0, 7.5, 3.0, 7.5); }},
    {"low, across the far edge, under the rim",
     [] { perspective(19.0, 1.0, 17.0, 7.0, 2.5, 6.0); }},
    {"close over the plateau", [] { perspective(6.0, 7.0, 4.0, 7.5, 3.5, 8.0); }},
};

// Every pixel of both pictures, colour and depth; the first differences named.
void expectSamePicture(const Picture& expected, const Picture& actual, const std::string& view) {
  int different = 0;
  for (int k = 0; k < VIEW * VIEW; ++k) {
    bool same = expected.depth[k] == actual.depth[k];
    for (int channel = 0; channel < 4; ++channel) {
      same = same && expected.colour[4 * k + channel] == actual.colour[4 * k + channel];
    }
    if (!same && ++different <= 5) {
      ADD_FAILURE() << view << ": pixel " << k % VIEW << ", " << k / VIEW << " differs";
    }
  }
  EXPECT_EQ(different, 0) << view;
}

// How many pixels show something other than the sky.
int groundPixels(const Picture& picture) {
  int count = 0;
  for (int k = 0; k < VIEW * VIEW; ++k) {
    count += picture.colour[4 * k + 2] != 255 ? 1 : 0;
  }
  return count;
}

// The facets reach GL through a display list compiled once: the picture is
// the one each facet drawn as its own primitive gives, pixel for pixel.
TEST_F(TerrainDrawTest, DrawsTheSamePictureAsEachFacetSentAnew) {
  buildFromAssets();
  ASSERT_EQ(output, "imageIdx == 261900\n");
  for (const View& view : VIEWS) {
    view.look();
    const Picture facetByFacet = drawnPicture([&] { drawGroundFacetByFacet(*terrain); });
    const Picture fromList = drawnPicture([&] { terrain->draw(); });
    EXPECT_GT(groundPixels(facetByFacet), VIEW * VIEW / 10) << view.name;
    expectSamePicture(facetByFacet, fromList, view.name);
    // Drawn again, the list gives the same once more.
    expectSamePicture(fromList, drawnPicture([&] { terrain->draw(); }), view.name);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// New facets are compiled anew: the picture follows them, not the old list.
TEST_F(TerrainDrawTest, GeneratingAgainRecompilesTheFacets) {
  const auto stone = uniformStone(200, 160, 100);
  build(&stone);
  lookStraightDown();
  const Picture before = drawnPicture([&] { terrain->draw(); });

  Random::seed(7);
  terrain->generate();
  const Picture regenerated = drawnPicture([&] { drawGroundFacetByFacet(*terrain); });
  int changed = 0;
  for (std::size_t k = 0; k < before.colour.size(); ++k) {
    changed += before.colour[k] != regenerated.colour[k] ? 1 : 0;
  }
  ASSERT_GT(changed, VIEW * VIEW / 10) << "the new heights should change the picture";
  expectSamePicture(regenerated, drawnPicture([&] { terrain->draw(); }), "after generate");
}

// The terrain's GL objects go with it when its context is current; a terrain
// that outlives its context (as at the game's exit) goes quietly.
TEST_F(TerrainDrawTest, ReleasesItsListAndTextureOnlyWhileItsContextIsCurrent) {
  const auto stone = uniformStone(200, 160, 100);
  build(&stone);
  const GLuint texture = terrain->getTexture();
  ASSERT_EQ(glIsTexture(texture), GL_TRUE);
  ASSERT_EQ(HeadlessGL::displayLists(), 1);
  terrain.reset();
  EXPECT_EQ(glIsTexture(texture), GL_FALSE);
  EXPECT_EQ(HeadlessGL::displayLists(), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  auto other = std::make_unique<HeadlessGL>(VIEW, VIEW);
  BRAKKAFELL_REQUIRE_GL(*other);
  build(&stone);
  ASSERT_EQ(HeadlessGL::displayLists(), 1);
  other.reset();  // no context is current after this
  ASSERT_EQ(glGetString(GL_VERSION), nullptr);
  testing::internal::CaptureStderr();
  terrain.reset();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Building the terrain, and generating it again, only compiles its facets:
// nothing is drawn, and one display list holds them.
TEST_F(TerrainDrawTest, BuildingDrawsNothingAndKeepsOneList) {
  const auto stone = uniformStone(200, 160, 100);
  lookStraightDown();
  EXPECT_EQ(groundPixels(drawnPicture([&] { build(&stone); })), 0);
  EXPECT_EQ(HeadlessGL::displayLists(), 1);
  Random::seed(7);
  EXPECT_EQ(groundPixels(drawnPicture([&] { terrain->generate(); })), 0);
  EXPECT_EQ(HeadlessGL::displayLists(), 1);
  // And the view does show the ground once it is drawn.
  EXPECT_GT(groundPixels(drawnPicture([&] { terrain->draw(); })), VIEW * VIEW / 10);
}

}  // namespace
}  // namespace brakkafell::test
