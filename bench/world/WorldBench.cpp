#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>
#include <sstream>

#include "CountingAllocator.h"
#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "geometry/Random.h"
#include "sound/SoundCue.h"
#include "world/World.h"

namespace brakkafell {
namespace {

using test::CueRecorder;

// A match on the real terrain with sound cues recorded (no waits) and the
// console discarded.
struct Match {
  Match() : previous(std::cout.rdbuf(&discard)) {
    // The random source as a run of the game finds it, for the game's terrain.
    Random::seed(1);
    if (gl.ok()) {
      game = WorldProbe::newSeeded(2, 20240101u);
    }
  }
  ~Match() { std::cout.rdbuf(previous); }

  test::HeadlessGL gl;
  std::stringbuf discard;
  std::streambuf* previous;
  CueRecorder cues;
  std::unique_ptr<World> game;
};

void reportAllocations(benchmark::State& state, long count, long per) {
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(count) / static_cast<double>(per));
}

// One collision pass with a shell: all 3872 facets and the tanks. Each
// iteration puts a fresh copy of the shell in flight outside the timing.
template <typename MakeShell>
void detectOnce(benchmark::State& state, MakeShell makeShell) {
  Match match;
  if (!match.gl.ok()) {
    state.SkipWithError(match.gl.error().c_str());
    return;
  }
  const Bullet shell = makeShell(*match.game);
  long inside = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorldProbe::launch(*match.game, shell);
    match.cues.clear();
    state.ResumeTiming();
    const long before = heapAllocations();
    match.game->detect();
    inside += heapAllocations() - before;
  }
  reportAllocations(state, inside, state.iterations());
}

void BM_DetectHighOverTheMiddle(benchmark::State& state) {
  detectOnce(state,
             [](const World&) { return Bullet(Vector(7.3, 30.0, 7.3), Vector(0.2, 0.1, 0.15)); });
}
BENCHMARK(BM_DetectHighOverTheMiddle);

void BM_DetectSkimmingTheGround(benchmark::State& state) {
  // Just above the middle of the map, moving level.
  detectOnce(state, [](const World& world) {
    const double ground = world.getTerrain().getMap()[22 * 45 + 22];
    return Bullet(Vector(22.0 / 3, ground + 0.3, 22.0 / 3), Vector(0.3, 0.0, 0.1));
  });
}
BENCHMARK(BM_DetectSkimmingTheGround);

// A whole flight, from fire to the step that ends it: Red's shell lobbed at
// 45 degrees with power 6 onto the ground a few units away.
void BM_WholeFlight(benchmark::State& state) {
  Match match;
  if (!match.gl.ok()) {
    state.SkipWithError(match.gl.error().c_str());
    return;
  }
  for (int i = 0; i < 24; ++i) {
    match.game->upPhi();
  }
  for (int i = 0; i < 5; ++i) {
    match.game->downPower();
  }
  long total = 0;
  long steps = 0;
  for (auto _ : state) {
    const long before = heapAllocations();
    match.game->fire();
    while (match.game->isBulletActive()) {
      match.game->step();
      ++steps;
    }
    total += heapAllocations() - before;
    match.cues.clear();
  }
  reportAllocations(state, total, state.iterations());
  state.counters["steps_per_flight"] =
      benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
  state.counters["tanks_left"] = match.game->getTanksLeft();
}
BENCHMARK(BM_WholeFlight)->Unit(benchmark::kMillisecond);

// One frame's content through the headless context, finished by the driver.
void BM_Display(benchmark::State& state) {
  Match match;
  if (!match.gl.ok()) {
    state.SkipWithError(match.gl.error().c_str());
    return;
  }
  match.game->fire();
  for (int i = 0; i < 3; ++i) {
    match.game->display();  // let the driver compile what it needs first
  }
  glFinish();
  long inside = 0;
  for (auto _ : state) {
    const long before = heapAllocations();
    match.game->display();
    inside += heapAllocations() - before;
    glFinish();
  }
  reportAllocations(state, inside, state.iterations());
}
BENCHMARK(BM_Display)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakkafell
