#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "computer/ComputerSeats.h"
#include "world/World.h"

namespace brakkafell {

// Which machine plays each seat of a match across machines: the host (its
// keyboard, or its computer for the seats its --computer names) or one of
// its joiners, numbered 1, 2, ... in the order they join. By default Red and
// the host's computer seats are the host's and every other seat goes to the
// next joiner; --seats SEAT=JOINER[,SEAT=JOINER...] gives the seats it names
// to those joiners instead and leaves every other seat to the host.
class SeatPlan {
 public:
  // The joiners a host takes at most, those that watch included.
  static constexpr int MAX_JOINERS = 7;

  // Reads a value of --seats into plan. On a bad value (an unknown seat, a
  // joiner number not from 1 to MAX_JOINERS, a seat twice, Red, an empty
  // item, joiners numbered with a gap) returns the reason, which names the
  // bad word, and leaves plan as it was.
  static std::optional<std::string> parse(std::string_view value, SeatPlan& plan);
  // A seat the host's computer plays that the plan gives to a joiner: the
  // reason, naming it.
  std::optional<std::string> conflictWith(const ComputerSeats& computer) const;

  // The seats of each joiner the match waits for, joiner 1 first (bit seat,
  // Red's 0; none: that joiner watches), in a match of `players`. Joiners
  // after these watch.
  std::vector<std::uint32_t> joinerSeats(int players, const ComputerSeats& computer) const;

 private:
  bool given = false;
  // The joiner of each seat; 0: the host's.
  std::array<int, World::MAX_PLAYERS> joinerOf{};
};

}  // namespace brakkafell
