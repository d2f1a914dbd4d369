#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "terrain/Triangle.h"

namespace brakkafell {

// The playing field: a 45 x 45 height map drawn from the random source in its
// starting state (so every run has the same ground), smoothed, pressed to 0 at
// its rim and cut into 3872 facets over x, z in 0..44/3, textured with
// "stone.bmp" from the working directory. Needs a current GL context.
class Terrain {
 public:
  static constexpr int ROWS = 45;
  static constexpr int COLS = 45;
  static constexpr int GRID_SIZE = 2 * (ROWS - 1) * (COLS - 1);

  Terrain();
  ~Terrain();
  Terrain(const Terrain&) = delete;
  Terrain& operator=(const Terrain&) = delete;

  void generate();
  void smooth();
  double gridAvg(int i, int j) const;
  static int minimum(int a, int b);
  static int maximum(int a, int b);

  // The facets, in grid order; they stay owned by the terrain.
  const Triangle* getGrid() const { return grid.data(); }
  // Heights row by row: getMap()[i * 45 + j] is grid point (row i, column j).
  const double* getMap() const { return map.data(); }
  double* getMap() { return map.data(); }
  int getGridSize() const { return gridSize; }
  std::uint32_t getTexture() const { return texture; }

  // Loads "stone.bmp" and makes the texture; once, from the constructor.
  void setUpTexture();
  // The textured terrain and the black square beneath it.
  void draw() const;
  void setColor(Vector color);

 private:
  std::uint32_t texture = 0;
  std::vector<Triangle> grid;
  std::array<double, ROWS * COLS> map{};
  int rows;
  int cols;
  int gridSize;
};

}  // namespace brakkafell
