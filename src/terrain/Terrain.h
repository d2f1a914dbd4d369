#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "terrain/Triangle.h"

namespace brakkafell {

// The playing field: a 45 x 45 height map drawn from the random source in its
// starting state (so every run has the same ground), smoothed, pressed to 0 at
// its rim and cut into 3872 facets over x, z in 0..44/3, textured with
// "stone.bmp" from the working directory. Needs a current GL context, and
// keeps two GL objects in it: the texture and a display list of the facets'
// primitives. The terrain must be destroyed with that context current, or
// with no context current at all (then it leaves them to the context's end).
class Terrain {
 public:
  static constexpr int ROWS = 45;
  static constexpr int COLS = 45;
  static constexpr int GRID_SIZE = 2 * (ROWS - 1) * (COLS - 1);

  Terrain();
  ~Terrain();
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  // Fills the height map, cuts it into facets and compiles their primitives.
  void generate();
  void smooth();
  double gridAvg(int i, int j) const;
  static int minimum(int a, int b);
  static int maximum(int a, int b);

  // The facets, in grid order; they stay owned by the terrain.
  const Triangle* getGrid() const { return grid.data(); }
  // Heights row by row: getMap()[i * 45 + j] is grid point (row i, column j).
  const double* getMap() const { return map.data(); }
  // The ground's height under (x, z), between the height map's points
  // (0 to 44 / 3 on each axis; outside it, the nearest edge's).
  double heightAt(double x, double z) const;
  double* getMap() { return map.data(); }
  int getGridSize() const { return gridSize; }
  std::uint32_t getTexture() const { return texture; }

  // Loads "stone.bmp" and makes the texture; once, from the constructor.
  void setUpTexture();
  // The textured terrain and the black square beneath it: the facets from
  // their display list, the square built anew.
  void draw() const;
  // The colour shows only in the facets' untextured drawing, so the display
  // list stays as it is.
  void setColor(Vector color);

 private:
  // Every facet's textureDraw, in order, compiled once. The facets change only
  // in generate, which compiles them again; nothing in the game changes a
  // facet after construction (shots do not deform the ground).
  void compileFacets();

  std::uint32_t texture = 0;
  std::uint32_t facetList = 0;
  std::vector<Triangle> grid;
  std::array<double, ROWS * COLS> map{};
  int rows;
  int cols;
  int gridSize;
};

}  // namespace brakkafell
