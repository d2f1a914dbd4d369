#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "computer/ComputerLevel.h"
#include "world/MatchOperation.h"
#include "world/World.h"

namespace brakkafell {

// The brain of one computer seat. At the start of its turn it copies what it
// needs from the match, plans its shot in slices of wall time and hands back
// the operations a player would key in to make it, ending with one Fire.
class ComputerPlayer {
 public:
  // matchSeed: the World's placement seed; the player's own random generator
  // is seeded from it and the seat.
  ComputerPlayer(int seat, ComputerLevel level, std::uint32_t matchSeed);

  // Starts planning this seat's shot on the match as it stands now (at the
  // start of its turn, no shell in flight).
  void beginTurn(const World& world);
  // Plans for about budget of wall time; true once the plan is ready. The plan
  // does not depend on the budgets, only on the match.
  bool plan(std::chrono::microseconds budget);
  // Once ready: the operations to perform in order, ending with one Fire.
  const std::vector<MatchOperation>& operations() const { return planned; }

  int getSeat() const { return seat; }
  ComputerLevel getLevel() const { return level; }
  std::uint32_t getMatchSeed() const { return matchSeed; }

 private:
  int seat;
  ComputerLevel level;
  std::uint32_t matchSeed;
  std::vector<MatchOperation> planned;
};

}  // namespace brakkafell
