#pragma once

#include <cstdint>
#include <optional>

namespace brakkafell {

// The rules a recorded match was played under: everything that decides a
// flight, the placement and the turns. A recording names its rules by
// number; a game replays only a recording of its own rules, since under any
// other the same keys could give another match. The number changes only
// when a flight could change (a constant of the physics, the placement, the
// contact test, the turn cycle), never with the game's version alone.
//
// Each number keeps the fingerprint of the constants it was given for. The
// game computes the fingerprint of the constants it was built with: a build
// whose constants are not those of its rules number (a physics constant
// changed and the number not) plays rules of its own, and replays nothing.
class MatchRules {
 public:
  // The rules this game plays, written into every recording it makes.
  static constexpr int CURRENT = 1;
  // The rules of a recording made before recordings named theirs.
  static constexpr int FIRST = 1;

  // A 64-bit FNV-1a hash of the bits of the constants this build plays by.
  static std::uint64_t builtFingerprint();
  // The fingerprint the rules of this number were given for; none for a
  // number this game does not know (a later game's).
  static std::optional<std::uint64_t> fingerprintOf(int rules);
  // This build replays a recording of these rules.
  static bool plays(int rules);
};

}  // namespace brakkafell
