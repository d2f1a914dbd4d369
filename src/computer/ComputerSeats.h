#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "computer/ComputerLevel.h"
#include "world/World.h"

namespace brakkafell {

// Which seats the computer plays, and at which level: the value of
// --computer, SEAT[:LEVEL][,SEAT[:LEVEL]...]. Seats go by the names the game
// prints (Red ... Orange), levels are easy, normal (the default) and hard,
// both in any letter case. A new value has no computer seat.
class ComputerSeats {
 public:
  // Reads a value of --computer into seats. On a bad value (an unknown seat
  // or level, a seat twice, an empty list or item) returns the reason, which
  // names the bad word, and leaves seats as they were.
  static std::optional<std::string> parse(std::string_view value, ComputerSeats& seats);

  // The level the computer plays this seat at; empty for a person's seat.
  std::optional<ComputerLevel> levelOf(int seat) const;
  // No seat is the computer's.
  bool empty() const;

 private:
  std::array<std::optional<ComputerLevel>, World::MAX_PLAYERS> levels;
};

}  // namespace brakkafell
