#include "terrain/Terrain.h"

#include <gtest/gtest.h>

#include <memory>

#include "FrameChecks.h"
#include "HeadlessGL.h"
#include "TemporaryFolder.h"
#include "WorkingDirectory.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

constexpr int N = Terrain::COLS;

// Grid point (row i, column j) as the terrain places it.
Vector point(const Terrain& terrain, int i, int j) {
  return Vector((static_cast<double>(j) / N) * 15.0, terrain.getMap()[i * N + j],
                (static_cast<double>(i) / N) * 15.0);
}

void expectSame(const Vector& actual, const Vector& expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
}

// Builds terrains from the generator's starting state in a folder with no
// "stone.bmp", so the texture stays empty.
class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    ASSERT_TRUE(inFolder.ok());
    Random::seed(1);
    terrain = std::make_unique<Terrain>();
  }
  HeadlessGL gl{16, 16};
  TemporaryFolder folder{"brakkafell-terrain"};
  WorkingDirectory inFolder{folder.path()};
  std::unique_ptr<Terrain> terrain;
};

TEST_F(TerrainTest, PressesTheRimToZeroAndKeepsHeightsInRange) {
  const double* map = terrain->getMap();
  for (int i = 0; i < N; ++i) {
    for (int j = 0; j < N; ++j) {
      const double h = map[i * N + j];
      if (i == 0 || i == N - 1 || j == 0 || j == N - 1) {
        EXPECT_EQ(h, 0.0) << "rim point " << i << ", " << j;
      } else {
        EXPECT_GE(h, 0.0);
        EXPECT_LE(h, 8.0);
      }
    }
  }
}

TEST_F(TerrainTest, CutsEveryCellIntoTwoFacetsInCornerOrder) {
  ASSERT_EQ(terrain->getGridSize(), 3872);
  ASSERT_EQ(terrain->getGridSize(), 2 * 44 * 44);
  const Triangle* grid = terrain->getGrid();
  for (int i = 0; i < N - 1; ++i) {
    for (int j = 0; j < N - 1; ++j) {
      const int t = i * (N - 1) + j;
      const Vector a = point(*terrain, i, j);
      const Vector b = point(*terrain, i + 1, j);
      const Vector c = point(*terrain, i, j + 1);
      const Vector d = point(*terrain, i + 1, j + 1);
      const auto& first = grid[2 * t].getVertices();
      const auto& second = grid[2 * t + 1].getVertices();
      expectSame(first[0], a);
      expectSame(first[1], b);
      expectSame(first[2], c);
      expectSame(second[0], c);
      expectSame(second[1], b);
      expectSame(second[2], d);
    }
  }
}

TEST_F(TerrainTest, PlacesTheFirstAndLastFacets) {
  const Triangle* grid = terrain->getGrid();
  const double third = (1.0 / 45) * 15.0;
  expectSame(grid[0].getVertices()[0], Vector(0, 0, 0));
  expectSame(grid[0].getVertices()[1], Vector(0, 0, third));
  expectSame(grid[0].getVertices()[2], Vector(third, 0, 0));
  EXPECT_NEAR(grid[0].getNormal().x, 0.0, 1e-15);
  EXPECT_NEAR(grid[0].getNormal().y, 1.0 / 9, 1e-15);
  EXPECT_NEAR(grid[0].getNormal().z, 0.0, 1e-15);

  expectSame(grid[1].getVertices()[0], Vector(third, 0, 0));
  expectSame(grid[1].getVertices()[1], Vector(0, 0, third));
  expectSame(grid[1].getVertices()[2], Vector(third, terrain->getMap()[46], third));
  EXPECT_GT(terrain->getMap()[46], 0.0);

  // Cell (43, 43), corners C, B, D; all three on the rim.
  const auto& last = grid[3871].getVertices();
  const double edge = (44.0 / 45) * 15.0;
  const double inner = (43.0 / 45) * 15.0;
  expectSame(last[0], Vector(edge, 0, inner));
  expectSame(last[1], Vector(inner, 0, edge));
  expectSame(last[2], Vector(edge, 0, edge));
}

TEST_F(TerrainTest, EveryFacetFacesUpAndLiesFlatInItsFrame) {
  const Triangle* grid = terrain->getGrid();
  for (int k = 0; k < terrain->getGridSize(); ++k) {
    const Triangle& f = grid[k];
    const Vector n = f.getNormal();
    EXPECT_GT(n.y, 0.0) << "facet " << k;
    EXPECT_NEAR(n.y, 1.0 / 9, 1e-12) << "facet " << k;

    // An edge P0P2 within the comparison tolerance of +x, but not on it, is
    // left unturned: its corners sit up to that tolerance off y = 0.
    const Vector e = (f.getVertices()[2] - f.getVertices()[0]).normalize();
    const bool nearlyAlongX = e == Vector(1, 0, 0) && (e.y != 0.0 || e.z != 0.0);
    const double tolerance = nearlyAlongX ? 1e-4 : 1e-5;
    for (int v = 0; v < 3; ++v) {
      EXPECT_NEAR(f.getStdVertices()[v].y, 0.0, tolerance) << "facet " << k << " corner " << v;
    }
    EXPECT_GT(f.getStdVertices()[1].z, 0.0) << "facet " << k;
    const Vector up = frameDirection(f.getTmatrix(), n);
    EXPECT_NEAR(up.x, 0.0, tolerance * n.length()) << "facet " << k;
    EXPECT_NEAR(up.y, n.length(), tolerance * n.length()) << "facet " << k;
    EXPECT_NEAR(up.z, 0.0, tolerance * n.length()) << "facet " << k;
  }
}

TEST_F(TerrainTest, ColoursTheFacetsWithWholeNumberQuotients) {
  const Triangle* grid = terrain->getGrid();
  EXPECT_EQ(grid[0].getColor(), Vector(0, 1, 1));
  for (int k = 1; k < terrain->getGridSize(); ++k) {
    ASSERT_EQ(grid[k].getColor(), Vector(0, 0, 1)) << "facet " << k;
  }
}

TEST_F(TerrainTest, SetColorRecoloursEveryFacet) {
  terrain->setColor(Vector(0.25, 0.5, 0.75));
  const Triangle* grid = terrain->getGrid();
  for (int k = 0; k < terrain->getGridSize(); ++k) {
    ASSERT_EQ(grid[k].getColor(), Vector(0.25, 0.5, 0.75)) << "facet " << k;
  }
}

// The game builds its terrain before it ever seeds the generator, so every
// run starts from state 1 and gets the same ground; the terrain itself draws
// from whatever state the generator is in.
TEST_F(TerrainTest, ComesOutTheSameFromTheStartingState) {
  Random::seed(1);
  const Terrain again;
  for (int k = 0; k < N * N; ++k) {
    ASSERT_EQ(again.getMap()[k], terrain->getMap()[k]) << "height " << k;
  }
  for (int k = 0; k < terrain->getGridSize(); ++k) {
    const Triangle& a = terrain->getGrid()[k];
    const Triangle& b = again.getGrid()[k];
    for (int m = 0; m < 16; ++m) {
      ASSERT_EQ(a.getTmatrix()[m], b.getTmatrix()[m]) << "facet " << k;
    }
    for (int v = 0; v < 3; ++v) {
      expectSame(a.getStdVertices()[v], b.getStdVertices()[v]);
    }
  }

  Random::seed(2);
  const Terrain other;
  int differing = 0;
  for (int k = 0; k < N * N; ++k) {
    differing += other.getMap()[k] != terrain->getMap()[k];
  }
  EXPECT_GT(differing, 0);
}

TEST_F(TerrainTest, HeightsFromTheStartingStateAreTheKnownOnes) {
  // Worked out independently from the generation rules (draws from state 1,
  // times 1/32767 times 8, eight passes, zero rim): any change to the number
  // of passes, the scale or the order of the arithmetic moves them.
  EXPECT_EQ(terrain->getMap()[46], 3.8093749059125228);
  EXPECT_EQ(terrain->getMap()[22 * 45 + 22], 4.5159590900723288);
}

TEST_F(TerrainTest, GridAvgCountsThePointTwiceInItsWindow) {
  double* map = terrain->getMap();
  for (int k = 0; k < N * N; ++k) {
    map[k] = 0.001 * k * k;
  }
  EXPECT_NEAR(terrain->gridAvg(0, 0), (2 * map[0] + map[1] + map[45] + map[46]) / 5, 1e-12);
  EXPECT_NEAR(terrain->gridAvg(0, 5),
              (2 * map[5] + map[4] + map[6] + map[49] + map[50] + map[51]) / 7, 1e-12);
  EXPECT_NEAR(terrain->gridAvg(44, 44), (2 * map[2024] + map[2023] + map[1979] + map[1978]) / 5,
              1e-12);
  double block = 0;
  for (int i = 9; i <= 11; ++i) {
    for (int j = 19; j <= 21; ++j) {
      block += map[i * N + j];
    }
  }
  EXPECT_NEAR(terrain->gridAvg(10, 20), (map[10 * N + 20] + block) / 10, 1e-9);
}

TEST_F(TerrainTest, SmoothReadsOnlyTheHeightsFromBeforeThePass) {
  double* map = terrain->getMap();
  for (int k = 0; k < N * N; ++k) {
    map[k] = 4.0;
  }
  terrain->smooth();
  for (int k = 0; k < N * N; ++k) {
    ASSERT_EQ(map[k], 4.0) << "height " << k;
  }

  // One spike spreads to its neighbours only, each getting 1/10 of it.
  map[20 * N + 20] = 14.0;
  terrain->smooth();
  EXPECT_DOUBLE_EQ(map[20 * N + 20], (2 * 14.0 + 8 * 4.0) / 10);
  EXPECT_DOUBLE_EQ(map[20 * N + 21], (2 * 4.0 + 14.0 + 7 * 4.0) / 10);
  EXPECT_DOUBLE_EQ(map[20 * N + 22], 4.0);
}

TEST(TerrainMinMax, PicksTheSmallerAndTheLarger) {
  EXPECT_EQ(Terrain::minimum(3, 5), 3);
  EXPECT_EQ(Terrain::minimum(5, 3), 3);
  EXPECT_EQ(Terrain::maximum(-1, 0), 0);
  EXPECT_EQ(Terrain::maximum(44, 44), 44);
}

}  // namespace
}  // namespace brakkafell::test
