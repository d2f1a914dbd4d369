#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>

#include "HeadlessGL.h"
#include "app/SoundCue.h"
#include "geometry/Random.h"
#include "world/World.h"

// Every heap allocation through operator new is counted, so that a benchmark
// can tell how many one step or one frame makes.
namespace {
std::atomic<long> allocations{0};
}  // namespace

namespace {
void* counted(std::size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* countedAligned(std::size_t size, std::align_val_t align) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto a = static_cast<std::size_t>(align);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = counted(size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = countedAligned(size, align)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return operator new(size, align);
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return countedAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return countedAligned(size, align);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace brakkafell {
namespace {

// A match on the real terrain with sound cues recorded (no waits) and the
// console discarded.
struct Match {
  Match() : previous(std::cout.rdbuf(&discard)) {
    // The random source as a run of the game finds it, for the game's terrain.
    Random::seed(1);
    if (gl.ok()) {
      game = std::make_unique<World>(2, 20240101u);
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
    match.game->launchForTesting(shell);
    match.cues.clear();
    state.ResumeTiming();
    const long before = allocations.load();
    match.game->detect();
    inside += allocations.load() - before;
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
// 45 degrees onto the ground.
void BM_WholeFlight(benchmark::State& state) {
  Match match;
  if (!match.gl.ok()) {
    state.SkipWithError(match.gl.error().c_str());
    return;
  }
  for (int i = 0; i < 24; ++i) {
    match.game->upPhi();
  }
  long total = 0;
  long steps = 0;
  for (auto _ : state) {
    const long before = allocations.load();
    match.game->fire();
    while (match.game->isBulletActive()) {
      match.game->step();
      ++steps;
    }
    total += allocations.load() - before;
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
    const long before = allocations.load();
    match.game->display();
    inside += allocations.load() - before;
    glFinish();
  }
  reportAllocations(state, inside, state.iterations());
}
BENCHMARK(BM_Display)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakkafell
