#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "combatants/Bullet.h"
#include "terrain/Terrain.h"

namespace brakkafell::test {

// Families of shots that stress the collision pass on the real terrain.
enum class ShotKind {
  Lobbed,        // from anywhere over the map, any direction, the game's speeds
  SteepAndFast,  // plunging or racing far beyond what a tank fires
  RimSlide,      // level along the rim at height 0 and just above it
  EdgeParallel,  // exactly along a facet's edge, S - D near 2A - B
  AtRest,        // zero velocity, on, near and away from corners
  HighOverhead,  // high over the middle of the map
  NotFinite,     // huge, infinite or NaN positions and velocities
};

const char* nameOf(ShotKind kind);

// One seeded shot: where the shell starts and how it goes on from step to
// step. With gravity the shell moves as in the game; without, it keeps its
// velocity (a slide that never falls).
struct SampledShot {
  Bullet shell;
  bool gravity;
  int steps;
};

// Draws shots from a seed; the same seed gives the same shots with any
// compiler (every draw is its own statement, never one of several arguments).
class ShotSampler {
 public:
  ShotSampler(const Terrain& terrain, std::uint64_t seed);

  SampledShot next(ShotKind kind);
  // The shell one step on, as the shot moves.
  static void advance(SampledShot& shot);

 private:
  double uniform();  // in [0, 1)
  double between(double lo, double hi);
  int below(int n);
  double groundAt(double x, double z) const;

  const Terrain& terrain;
  std::mt19937_64 random;
};

}  // namespace brakkafell::test
