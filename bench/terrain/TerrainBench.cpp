#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "HeadlessGL.h"
#include "geometry/Random.h"
#include "terrain/GroundDrawing.h"
#include "terrain/Terrain.h"

namespace brakkafell {
namespace {

// Runs in the folder that holds stone.bmp, as the game does, with standard
// output sent to /dev/null meanwhile: every build writes its load progress line.
class InAssetsQuietly {
 public:
  InAssetsQuietly() : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(BRAKKAFELL_ASSETS_DIR);
    std::fflush(stdout);
    savedStdout = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    close(devNull);
  }
  ~InAssetsQuietly() {
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    std::filesystem::current_path(previous);
  }
  InAssetsQuietly(const InAssetsQuietly&) = delete;
  InAssetsQuietly& operator=(const InAssetsQuietly&) = delete;

 private:
  std::filesystem::path previous;
  int savedStdout;
};

// The camera the game starts with, roughly: perspective, looking at the
// middle of the field from above one corner.
void gameView() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(-5.0, 15.0, -5.0, 7.5, 3.0, 7.5, 0.0, 1.0, 0.0);
}

// The whole constructor: 2025 draws, 8 smoothing passes, 3872 facets each
// standardized on the GL matrix stack and compiled into a display list,
// stone.bmp read and uploaded; and the destructor, which deletes both.
void BM_TerrainBuild(benchmark::State& state) {
  test::HeadlessGL gl;
  if (!gl.ok()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  const InAssetsQuietly quietly;
  for (auto _ : state) {
    Random::seed(1);
    const Terrain terrain;
    benchmark::DoNotOptimize(terrain.getGrid());
    glFinish();
  }
}
BENCHMARK(BM_TerrainBuild)->Unit(benchmark::kMillisecond);

// The height map and the facets (compiled again, no texture), on a built
// terrain.
void BM_TerrainGenerate(benchmark::State& state) {
  test::HeadlessGL gl;
  if (!gl.ok()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  const InAssetsQuietly quietly;
  Terrain terrain;
  for (auto _ : state) {
    Random::seed(1);
    terrain.generate();
    benchmark::DoNotOptimize(terrain.getGrid());
  }
}
BENCHMARK(BM_TerrainGenerate)->Unit(benchmark::kMillisecond);

// One frame's terrain into a 400 x 400 framebuffer, finished: the facets
// from the terrain's display list, or each facet sent as its own primitive
// (as the ground was drawn before the list), and the square beneath.
void terrainDraw(benchmark::State& state, bool fromList) {
  test::HeadlessGL gl;
  if (!gl.ok()) {
    state.SkipWithError("no headless GL context");
    return;
  }
  std::unique_ptr<Terrain> terrain;
  {
    const InAssetsQuietly quietly;
    Random::seed(1);
    terrain = std::make_unique<Terrain>();
  }
  gameView();
  glEnable(GL_DEPTH_TEST);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (fromList) {
      terrain->draw();
    } else {
      beginGroundTexture(terrain->getTexture());
      sendFacets(terrain->getGrid(), terrain->getGridSize());
      drawSquareBeneath();
      endGroundTexture();
    }
    glFinish();
  }
}
void BM_TerrainDraw(benchmark::State& state) {
  terrainDraw(state, true);
}
BENCHMARK(BM_TerrainDraw)->Unit(benchmark::kMillisecond);
void BM_TerrainDrawFacetByFacet(benchmark::State& state) {
  terrainDraw(state, false);
}
BENCHMARK(BM_TerrainDrawFacetByFacet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brakkafell
