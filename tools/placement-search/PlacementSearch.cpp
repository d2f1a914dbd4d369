// brakkafell-placement-search: places eight tanks from every one of the
// 2^32 seeds on the game's own terrain, as World::initTanks does, and prints
// the most attempts any seed needed and every seed that would run out of the
// attempt budget and fall back to the default places (none, it turns out:
// see docs/testing.md). Eight threads, about six minutes on the development machine.
// Each thread runs its own copy of the random source's sequence (the game's
// is one global state), checked first against the game's.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "HeadlessContext.h"
#include "geometry/Random.h"
#include "terrain/Terrain.h"
#include "world/World.h"

namespace brakkafell {
namespace {

constexpr int THREADS = 8;

struct Sequence {
  std::uint32_t state;
  int draw() {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
  }
};

// The attempts eight tanks take from this seed, stopping past the budget.
int attempts(std::uint32_t seed, const double* heights) {
  Sequence random{seed};
  Vector placed[World::MAX_PLAYERS];
  int count = 0;
  for (int i = 0; i < World::MAX_PLAYERS; ++i) {
    for (;;) {
      ++count;
      const double x = World::snap(random.draw() * Random::UNIT * World::PLACEMENT_RANGE);
      const double z = World::snap(random.draw() * Random::UNIT * World::PLACEMENT_RANGE);
      const Vector candidate(
          x, heights[World::heightIndex(z) * Terrain::COLS + World::heightIndex(x)], z);
      bool acceptable = x > 0 && z > 0 && x < World::UPPER_BOUND && z < World::UPPER_BOUND;
      for (int j = 0; j < i && acceptable; ++j) {
        acceptable = candidate.distance(placed[j]) > World::TANK_CLOSENESS;
      }
      if (count > World::ATTEMPT_BUDGET) {
        return count;
      }
      if (acceptable) {
        placed[i] = candidate;
        break;
      }
    }
  }
  return count;
}

}  // namespace
}  // namespace brakkafell

int main() {
  using namespace brakkafell;
  const HeadlessContext gl;
  if (!gl.error().empty()) {
    std::printf("no headless OpenGL context: %s\n", gl.error().c_str());
    return 69;
  }
  // The terrain draws its heights from the source's starting state.
  Random::seed(1);
  const Terrain terrain;
  const double* heights = terrain.getMap();
  for (std::uint32_t seed : {0u, 7u, 1704067201u}) {
    Random::seed(seed);
    Sequence copy{seed};
    for (int i = 0; i < 100; ++i) {
      if (Random::draw() != copy.draw()) {
        std::printf("the sequence differs from the game's\n");
        return 1;
      }
    }
  }

  std::mutex lock;
  int most = 0;
  std::uint32_t hardest = 0;
  std::vector<std::uint32_t> fallbacks;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) {
    threads.emplace_back([&, t] {
      int localMost = 0;
      std::uint32_t localHardest = 0;
      std::vector<std::uint32_t> localFallbacks;
      for (std::uint64_t seed = static_cast<std::uint64_t>(t); seed <= 0xFFFFFFFFull;
           seed += THREADS) {
        const int n = attempts(static_cast<std::uint32_t>(seed), heights);
        if (n > localMost) {
          localMost = n;
          localHardest = static_cast<std::uint32_t>(seed);
        }
        if (n > World::ATTEMPT_BUDGET) {
          localFallbacks.push_back(static_cast<std::uint32_t>(seed));
        }
      }
      const std::lock_guard<std::mutex> held(lock);
      if (localMost > most || (localMost == most && localHardest < hardest)) {
        most = localMost;
        hardest = localHardest;
      }
      fallbacks.insert(fallbacks.end(), localFallbacks.begin(), localFallbacks.end());
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::sort(fallbacks.begin(), fallbacks.end());
  std::printf("most attempts for eight tanks: %d (seed %u); seeds that fall back: %zu\n", most,
              hardest, fallbacks.size());
  for (const std::uint32_t seed : fallbacks) {
    std::printf("%u\n", seed);
  }
  return 0;
}
