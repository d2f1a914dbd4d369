#include "replay/MatchRules.h"

#include <array>
#include <cstring>
#include <utility>

#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "geometry/Constants.h"
#include "geometry/Random.h"
#include "terrain/Terrain.h"
#include "world/ShotContact.h"
#include "world/World.h"

namespace brakkafell {

namespace {

// Every number of the rules ever given, with the fingerprint of its
// constants. A new number is added here, never an old one changed.
constexpr std::array<std::pair<int, std::uint64_t>, 1> HISTORY = {{
    {1, 0x41f245fd9ce384fdULL},
}};

class Fingerprint {
 public:
  void add(std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (value >> (8 * i)) & 0xFFu;
      hash *= 0x100000001b3ULL;
    }
  }
  void add(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    add(bits);
  }
  void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
  std::uint64_t value() const { return hash; }

 private:
  std::uint64_t hash = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t MatchRules::builtFingerprint() {
  Fingerprint f;
  for (const double constant : {PI,
                                EPSILON,
                                Bullet::GRAVITY,
                                Bullet::BULLET_RADIUS,
                                Tank::TANK_RADIUS,
                                Tank::MAX_POWER,
                                Tank::INITIAL_POWER,
                                Tank::THETA_INCREMENT,
                                Tank::PHI_INCREMENT,
                                Tank::INITIAL_THETA,
                                Tank::INITIAL_PHI,
                                Tank::BARREL_LENGTH,
                                Tank::POWER_DIVISOR,
                                Tank::FULL_TURN,
                                World::TANK_CLOSENESS,
                                World::GRID_STEP,
                                World::INDEX_FACTOR,
                                World::PLACEMENT_RANGE,
                                World::UPPER_BOUND,
                                FACE_CLEARANCE,
                                EDGE_REACH,
                                CORNER_BACK_OFF,
                                LEAST_TIME,
                                TANK_REACH,
                                Random::UNIT}) {
    f.add(constant);
  }
  for (const int constant :
       {Bullet::INITIAL_LIFE, Terrain::ROWS, Terrain::COLS, World::TIME_PER_STEP,
        World::MAX_PLAYERS, World::ATTEMPT_BUDGET, Random::MAX_DRAW}) {
    f.add(constant);
  }
  // The random source's arithmetic, from its first state.
  f.add(static_cast<std::uint64_t>(Random::next(1)));
  return f.value();
}

std::optional<std::uint64_t> MatchRules::fingerprintOf(int rules) {
  for (const auto& [number, fingerprint] : HISTORY) {
    if (number == rules) {
      return fingerprint;
    }
  }
  return std::nullopt;
}

bool MatchRules::plays(int rules) {
  return rules == CURRENT && fingerprintOf(rules) == builtFingerprint();
}

}  // namespace brakkafell
