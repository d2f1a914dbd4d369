#include "terrain/Terrain.h"

#include <GL/gl.h>

#include <algorithm>
#include <type_traits>

#include "geometry/Random.h"
#include "terrain/BitmapFile.h"
#include "terrain/GroundDrawing.h"

namespace brakkafell {

namespace {

// Number of averaging passes over the raw heights.
constexpr int SMOOTH_PASSES = 8;
// Heights are drawn uniform in 0..MAX_HEIGHT.
constexpr double MAX_HEIGHT = 8.0;
// Grid point j of a row lies at x = (j / cols) * GRID_EXTENT; likewise z.
constexpr double GRID_EXTENT = 15.0;

static_assert(std::is_same<std::uint32_t, GLuint>::value, "texture names are GLuint");

}  // namespace

Terrain::Terrain() : rows(ROWS), cols(COLS), gridSize(GRID_SIZE) {
  generate();
  for (int k = 0; k < gridSize; ++k) {
    // Whole-number quotients: facet 0 is (0, 1, 1), every other (0, 0, 1).
    grid[k].setColor(Vector(k / gridSize, (gridSize - k) / gridSize, 1));
  }
  setUpTexture();
}

Terrain::~Terrain() {
  // The game ends by exit (window closed, match over), and by the time static
  // destruction reaches the World and its terrain no context is current any
  // more: then GL calls would go nowhere, and there is nothing to delete. An
  // unset GL_VERSION says so.
  if (glGetString(GL_VERSION) == nullptr) {
    return;
  }
  if (facetList != 0) {
    glDeleteLists(facetList, 1);
  }
  glDeleteTextures(1, &texture);
}

void Terrain::generate() {
  for (int k = 0; k < rows * cols; ++k) {
    map[k] = Random::draw() * Random::UNIT * MAX_HEIGHT;
  }
  for (int pass = 0; pass < SMOOTH_PASSES; ++pass) {
    smooth();
  }
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (i == 0 || i == rows - 1 || j == 0 || j == cols - 1) {
        map[i * cols + j] = 0.0;
      }
    }
  }

  // Cell (i, j) has A = (i, j), B = (i + 1, j), C = (i, j + 1), D = (i + 1, j + 1)
  // and gives the facets A, B, C and C, B, D, both facing up.
  grid.clear();
  grid.reserve(static_cast<std::size_t>(gridSize));
  for (int i = 0; i < rows - 1; ++i) {
    for (int j = 0; j < cols - 1; ++j) {
      const double x0 = (static_cast<double>(j) / cols) * GRID_EXTENT;
      const double x1 = (static_cast<double>(j + 1) / cols) * GRID_EXTENT;
      const double z0 = (static_cast<double>(i) / rows) * GRID_EXTENT;
      const double z1 = (static_cast<double>(i + 1) / rows) * GRID_EXTENT;
      const Vector a(x0, map[i * cols + j], z0);
      const Vector b(x0, map[(i + 1) * cols + j], z1);
      const Vector c(x1, map[i * cols + j + 1], z0);
      const Vector d(x1, map[(i + 1) * cols + j + 1], z1);
      grid.emplace_back(a, b, c);
      grid.emplace_back(c, b, d);
    }
  }
  compileFacets();
}

void Terrain::compileFacets() {
  if (facetList == 0) {
    facetList = glGenLists(1);
  }
  // Only the facets' primitives: building a facet (the square's) reads the
  // matrix stack back, which a list being compiled would not execute.
  glNewList(facetList, GL_COMPILE);
  sendFacets(grid.data(), gridSize);
  glEndList();
}

void Terrain::smooth() {
  // Every average of a pass reads the heights from before the pass.
  std::array<double, ROWS * COLS> scratch;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      scratch[i * cols + j] = gridAvg(i, j);
    }
  }
  map = scratch;
}

// The 3 x 3 block around (i, j), cut off at the rim, with the point itself
// counted twice: (2 centre + neighbours) / (n + 1) for n points in the block.
double Terrain::gridAvg(int i, int j) const {
  double sum = 0.0;
  int n = 0;
  for (int r = maximum(i - 1, 0); r <= minimum(i + 1, rows - 1); ++r) {
    for (int c = maximum(j - 1, 0); c <= minimum(j + 1, cols - 1); ++c) {
      sum += map[r * cols + c];
      ++n;
    }
  }
  return (map[i * cols + j] + sum) / (n + 1);
}

int Terrain::minimum(int a, int b) {
  return a < b ? a : b;
}

int Terrain::maximum(int a, int b) {
  return a >= b ? a : b;
}

void Terrain::setUpTexture() {
  tagBITMAPINFOHEADER header;
  const std::vector<unsigned char> pixels = LoadBitmapFile("stone.bmp", header);

  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // Without an accepted image the texture stays empty, and so incomplete:
  // GL then draws the terrain in its height shading alone. An accepted image
  // holds at least its rows padded to 4 bytes, GL's default unpack alignment.
  if (!pixels.empty()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, header.biWidth, header.biHeight, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, pixels.data());
  }
}

void Terrain::draw() const {
  beginGroundTexture(texture);
  glCallList(facetList);
  drawSquareBeneath();
  endGroundTexture();
}

void Terrain::setColor(Vector color) {
  for (Triangle& facet : grid) {
    facet.setColor(color);
  }
}

double Terrain::heightAt(double x, double z) const {
  const double column = std::clamp(x * 3.0, 0.0, COLS - 1.001);
  const double row = std::clamp(z * 3.0, 0.0, ROWS - 1.001);
  const int j = static_cast<int>(column);
  const int i = static_cast<int>(row);
  const double u = column - j;
  const double v = row - i;
  const auto h = [this](int r, int c) { return map[static_cast<std::size_t>(r * COLS + c)]; };
  return (h(i, j) * (1 - u) + h(i, j + 1) * u) * (1 - v) +
         (h(i + 1, j) * (1 - u) + h(i + 1, j + 1) * u) * v;
}

}  // namespace brakkafell
