/*
 * Decides whether this build may replay a recording, by its rules number and by a hash of the
 * constants compiled in. builtFingerprint computes that hash, fingerprintOf looks up the one noted
 * for a number, and plays demands that both agree. A changed constant under an unchanged number
 * therefore makes plays false for every recording.
 */
#include "replay/MatchRules.h"

#include <array>
#include <utility>

#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "geometry/Constants.h"
#include "geometry/Random.h"
#include "replay/Fnv1a.h"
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

}  // namespace

// The hash depends on the order of the values as well as on the values. Moving, adding or dropping
// an entry changes the result and breaks the match with HISTORY, even if no constant changed.
std::uint64_t MatchRules::builtFingerprint() {
  Fnv1a f;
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
  // The integers need a loop of their own, as one braced list cannot mix them with doubles.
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
  // A number absent from HISTORY gives an empty optional, which never equals a fingerprint, so the
  // answer is false.
  return rules == CURRENT && fingerprintOf(rules) == builtFingerprint();
}

}  // namespace brakkafell
