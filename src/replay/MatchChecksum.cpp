/*
 * Folds the state of a match into one 64-bit number, value by value in a fixed order, so that a
 * recording and its replay can be compared by a single field.
 */
#include "replay/MatchChecksum.h"

#include <cstring>

#include "geometry/Random.h"
#include "world/World.h"

namespace brakkafell {

namespace {

class Fnv1a {
 public:
  // Takes the low byte first by shifting, so the result does not depend on the machine's byte
  // order.
  void add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (value >> (8 * i)) & 0xFFu;
      hash *= 0x100000001b3ULL;
    }
  }
  void add(double value) {
    std::uint64_t bits = 0;
    // Copies the bits without rounding: even 0.0 and -0.0 give different sums.
    std::memcpy(&bits, &value, sizeof bits);
    add(bits);
  }
  std::uint64_t value() const { return hash; }

 private:
  std::uint64_t hash = 0xcbf29ce484222325ULL;
};

}  // namespace

// The order and choice of values are part of the recording format: changing either makes checksums
// already on file disagree.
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
  sum.add(static_cast<std::uint64_t>(Random::state()));
  return sum.value();
}

}  // namespace brakkafell
