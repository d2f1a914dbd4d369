/*
 * Reduces a world to one number by feeding parts of it to a hash in a fixed order, so two sums
 * compare only if both were made with the same sequence of adds. One function takes the players,
 * tanks and random state, the other the terrain's triangles.
 */
#include "replay/MatchChecksum.h"

#include "geometry/Random.h"
#include "replay/Fnv1a.h"
#include "terrain/Triangle.h"
#include "world/World.h"

namespace brakkafell {

std::uint64_t matchChecksum(const World& world) {
  Fnv1a sum;
  const int players = world.getNumPlayers();
  sum.add(static_cast<std::uint64_t>(players));
  sum.add(static_cast<std::uint64_t>(world.getCurrentPlayer()));
  sum.add(static_cast<std::uint64_t>(world.getTanksLeft()));
  for (int seat = 0; seat < players; ++seat) {
    const Tank& tank = world.getTank(seat);
    const Vector loc = tank.getLoc();
    sum.add(loc.x);
    sum.add(loc.y);
    sum.add(loc.z);
    sum.add(tank.getTheta());
    sum.add(tank.getPhi());
    sum.add(static_cast<std::uint64_t>(tank.getPower()));
    sum.add(static_cast<std::uint64_t>(tank.isAlive() ? 1 : 0));
    sum.add(static_cast<std::uint64_t>(world.getKills(seat)));
  }
  // Two matches that look alike but stand at different random states get different input here.
  sum.add(static_cast<std::uint64_t>(Random::state()));
  return sum.value();
}

std::uint64_t facetsChecksum(const World& world) {
  Fnv1a sum;
  const Triangle* grid = world.getGrid();
  for (int k = 0; k < world.getGridSize(); ++k) {
    const float* frame = grid[k].getTmatrix();
    // getTmatrix must point at sixteen floats or more; widening them to double loses nothing.
    for (int i = 0; i < 16; ++i) {
      sum.add(static_cast<double>(frame[i]));
    }
    for (const Vector& corner : grid[k].getStdVertices()) {
      sum.add(corner.x);
      sum.add(corner.y);
      sum.add(corner.z);
    }
  }
  return sum.value();
}

}  // namespace brakkafell
