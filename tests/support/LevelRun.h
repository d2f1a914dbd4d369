#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "computer/ComputerLevel.h"
#include "world/MatchOperation.h"
#include "world/World.h"

namespace brakkafell::test {

// The measurement of the computer's levels, shared by its tests and by the
// computer_levels program: two-tank matches on the game's terrain, Red the
// computer and Green its target, which never shoots back.

// The seed of the i-th placement measured (from 1): seeds spread over the
// whole range (i times 2654435761), since neighbouring seeds place the first
// tank at almost the same x.
std::uint32_t placementSeed(int i);

// The widest search of aims the keys reach from a new tank (theta within
// WIDE_THETA presses of the bearing to the target, phi at every press from
// straight up to straight down, every power): whether any of them hits the
// target with the game's own flight.
constexpr int WIDE_THETA = 8;
bool hittingAimExists(const World& world, int shooter, int target);

// Steps the match until the shell in flight has ended.
void stepUntilShellEnds(World& world);

// The computer's shots at the target, each from the state the shots before
// it left (its barrel where the last shot left it; a second shot of the same
// turn, so the turn never passes to the target): the number of the first shot
// that destroyed the target (0 if none did), the suicides, the time each plan
// took until it was ready, planned in slices of the given budget.
struct LevelRun {
  int firstHit = 0;
  int shots = 0;
  int suicides = 0;
  // The planned outcome differed from what the World did with the shot.
  int mismatches = 0;
  std::vector<double> planSeconds;
  // The CPU time of the same plans (this thread's).
  std::vector<double> planCpuSeconds;
  // The longest single call of plan(), against the slice it was given.
  double longestCallSeconds = 0;
  double longestCallCpuSeconds = 0;
  // The operations of each plan, Fire included.
  std::vector<double> operations;
  // How far each shot ended from the target's centre (a hit: 0).
  std::vector<double> landings;
  // Each tick's share of planning, as the game's driver makes it: the first
  // includes the start of the turn, then one call of plan() with the slice.
  std::vector<double> tickSeconds;
  std::vector<double> tickCpuSeconds;
};
LevelRun runLevel(World& world, ComputerLevel level, int maxShots,
                  std::chrono::microseconds slice = std::chrono::seconds(10));

}  // namespace brakkafell::test
