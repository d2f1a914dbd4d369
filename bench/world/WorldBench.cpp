#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CountingAllocator.h"
#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "ShotSampler.h"
#include "WorldProbe.h"
#include "geometry/Random.h"
#include "sound/SoundCue.h"
#include "world/ShotBroadPhase.h"
#include "world/ShotContact.h"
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

Bullet highOverTheMiddle(const World&) {
  return Bullet(Vector(7.3, 30.0, 7.3), Vector(0.2, 0.1, 0.15));
}

Bullet skimmingTheGround(const World& world) {
  // Just above the middle of the map, moving level.
  const double ground = world.getTerrain().getMap()[22 * 45 + 22];
  return Bullet(Vector(22.0 / 3, ground + 0.3, 22.0 / 3), Vector(0.3, 0.0, 0.1));
}

void BM_DetectHighOverTheMiddle(benchmark::State& state) {
  detectOnce(state, highOverTheMiddle);
}
BENCHMARK(BM_DetectHighOverTheMiddle);

void BM_DetectSkimmingTheGround(benchmark::State& state) {
  detectOnce(state, skimmingTheGround);
}
BENCHMARK(BM_DetectSkimmingTheGround);

// The pass detect makes, facets and tanks, without moving the shell: every
// facet examined (full) or only those the broad phase keeps (culled), so the
// two can be compared in one run.
void contactPass(benchmark::State& state, Bullet (*makeShell)(const World&), bool culled) {
  Match match;
  if (!match.gl.ok()) {
    state.SkipWithError(match.gl.error().c_str());
    return;
  }
  const World& world = *match.game;
  const Bullet shell = makeShell(world);
  const Terrain& terrain = world.getTerrain();
  const ShotBroadPhase broadPhase(terrain.getGrid(), terrain.getGridSize());
  std::vector<Tank> tanks;
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    tanks.push_back(world.getTank(seat));
  }
  long inside = 0;
  for (auto _ : state) {
    const long before = heapAllocations();
    const StepPath path(shell);
    std::optional<double> facetTime = earliestFacetContact(
        terrain.getGrid(), terrain.getGridSize(), shell, path, culled ? &broadPhase : nullptr);
    std::optional<TankContact> tank = nearestTankInReach(tanks, world.getNumPlayers(), path);
    benchmark::DoNotOptimize(facetTime);
    benchmark::DoNotOptimize(tank);
    inside += heapAllocations() - before;
  }
  reportAllocations(state, inside, state.iterations());
  int examined = terrain.getGridSize();
  if (culled) {
    const ShotBroadPhase::Sweep sweep{StepPath(shell)};
    examined = 0;
    for (int f = 0; f < terrain.getGridSize(); ++f) {
      examined += broadPhase.blockMayTouch(f / ShotBroadPhase::BLOCK_SIZE, sweep) &&
                          broadPhase.facetMayTouch(f, sweep)
                      ? 1
                      : 0;
    }
  }
  state.counters["facets_examined"] = examined;
}

void BM_FullPassHighOverTheMiddle(benchmark::State& state) {
  contactPass(state, highOverTheMiddle, false);
}
BENCHMARK(BM_FullPassHighOverTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_CulledPassHighOverTheMiddle(benchmark::State& state) {
  contactPass(state, highOverTheMiddle, true);
}
BENCHMARK(BM_CulledPassHighOverTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_FullPassSkimmingTheGround(benchmark::State& state) {
  contactPass(state, skimmingTheGround, false);
}
BENCHMARK(BM_FullPassSkimmingTheGround)->Unit(benchmark::kMicrosecond);

void BM_CulledPassSkimmingTheGround(benchmark::State& state) {
  contactPass(state, skimmingTheGround, true);
}
BENCHMARK(BM_CulledPassSkimmingTheGround)->Unit(benchmark::kMicrosecond);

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

// Checking mode: seeded shots of every kind over the real terrain, each step
// through the full pass, counting the facets that report contact although the
// broad phase would have left them (or their block) out. Prints the count,
// which must be 0, and fails when it is not.
struct BoxCheck {
  long steps = 0;
  long examined = 0;  // facets the broad phase keeps
  long contacts = 0;  // facets the full rules find in contact
  long outside = 0;   // of those, the ones the broad phase left out
};

void runBoxCheck(const Match& match, BoxCheck& check) {
  const Terrain& terrain = match.game->getTerrain();
  const Triangle* facets = terrain.getGrid();
  const int count = terrain.getGridSize();
  const ShotBroadPhase broadPhase(facets, count);
  constexpr test::ShotKind kinds[] = {test::ShotKind::Lobbed,   test::ShotKind::SteepAndFast,
                                      test::ShotKind::RimSlide, test::ShotKind::EdgeParallel,
                                      test::ShotKind::AtRest,   test::ShotKind::HighOverhead,
                                      test::ShotKind::NotFinite};
  constexpr int SHOTS_PER_KIND = 300;

  test::ShotSampler sampler(terrain, 0xc0ffee);
  for (const test::ShotKind kind : kinds) {
    for (int shot = 0; shot < SHOTS_PER_KIND; ++shot) {
      test::SampledShot sampled = sampler.next(kind);
      for (int step = 0; step < sampled.steps && sampled.shell.getLoc().y > -2; ++step) {
        const StepPath path(sampled.shell);
        const ShotBroadPhase::Sweep sweep(path);
        ++check.steps;
        for (int f = 0; f < count; ++f) {
          const bool kept = broadPhase.blockMayTouch(f / ShotBroadPhase::BLOCK_SIZE, sweep) &&
                            broadPhase.facetMayTouch(f, sweep);
          check.examined += kept ? 1 : 0;
          if (facetContactTime(facets[f], sampled.shell, path)) {
            ++check.contacts;
            check.outside += kept ? 0 : 1;
          }
        }
        test::ShotSampler::advance(sampled);
      }
    }
  }
}

int checkBoxes() {
  BoxCheck check;
  std::string error;
  {
    Match match;  // silences the console while it lives
    if (match.gl.ok()) {
      runBoxCheck(match, check);
    } else {
      error = match.gl.error();
    }
  }
  if (!error.empty()) {
    std::cout << "no headless GL context: " << error << std::endl;
    return 2;
  }
  std::cout << check.steps << " steps, " << check.contacts << " facet contacts, "
            << static_cast<double>(check.examined) / static_cast<double>(check.steps)
            << " facets examined per step" << std::endl;
  std::cout << "contacts outside the boxes: " << check.outside << std::endl;
  return check.outside == 0 ? 0 : 1;
}

}  // namespace
}  // namespace brakkafell

// The program's own main (so benchmark_main's is not linked in): --check-boxes
// runs the checking mode instead of the benchmarks.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check-boxes") == 0) {
      return brakkafell::checkBoxes();
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
