#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "combatants/Bullet.h"

namespace brakkafell {
namespace {

// A whole flight that meets nothing: the fuse allows 120 steps of 1.0.
void BM_BulletFreeFlight(benchmark::State& state) {
  for (auto _ : state) {
    Bullet shell(Vector(7.0, 3.77, 7.0), Vector(0.35, 0.35, 0.1));
    for (int step = 0; step < Bullet::INITIAL_LIFE; ++step) {
      shell.move(1.0);
    }
    benchmark::DoNotOptimize(shell.getLoc());
  }
}
BENCHMARK(BM_BulletFreeFlight);

// A facet's frame: a rotation with a translation, column-major.
const std::array<float, 16> FACET_FRAME = {0.8f,  0.0f,  -0.6f, 0.0f, 0.36f, 0.8f,  0.48f, 0.0f,
                                           0.48f, -0.6f, 0.64f, 0.0f, -2.5f, 1.25f, 3.0f,  1.0f};

// The collision pass calls both transforms once per facet per step, 3872 facets.
void BM_BulletTransformPosition(benchmark::State& state) {
  const Bullet shell(Vector(7.1, 3.9, 6.8), Vector(0.35, 0.2, 0.1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FACET_FRAME.data());
    benchmark::DoNotOptimize(shell.transformPosition(FACET_FRAME.data()));
  }
}
BENCHMARK(BM_BulletTransformPosition);

void BM_BulletTransformVelocity(benchmark::State& state) {
  const Bullet shell(Vector(7.1, 3.9, 6.8), Vector(0.35, 0.2, 0.1));
  for (auto _ : state) {
    benchmark::DoNotOptimize(FACET_FRAME.data());
    benchmark::DoNotOptimize(shell.transformVelocity(FACET_FRAME.data()));
  }
}
BENCHMARK(BM_BulletTransformVelocity);

// Both transforms against every facet of the terrain, as one collision pass
// asks for them (3872 facets, frames differing only in their translation).
void BM_BulletTransformsForAllFacets(benchmark::State& state) {
  constexpr int FACETS = 3872;
  std::vector<std::array<float, 16>> frames(FACETS, FACET_FRAME);
  for (int i = 0; i < FACETS; ++i) {
    frames[i][12] = static_cast<float>(i % 88) / 6.0f;
    frames[i][14] = static_cast<float>(i / 88) / 3.0f;
  }
  const Bullet shell(Vector(7.1, 3.9, 6.8), Vector(0.35, 0.2, 0.1));
  for (auto _ : state) {
    double sum = 0.0;
    for (const auto& frame : frames) {
      sum += shell.transformVelocity(frame.data()).y;
      sum += shell.transformPosition(frame.data()).y;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * FACETS);
}
BENCHMARK(BM_BulletTransformsForAllFacets);

}  // namespace
}  // namespace brakkafell
