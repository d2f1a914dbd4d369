#pragma once

#include <optional>
#include <string>
#include <vector>

#include "combatants/Bullet.h"
#include "geometry/Vector.h"
#include "world/World.h"

namespace brakkafell {

// One shot as the window shows it afterwards: where the shell went, step by
// step, and where it ended.
struct Shot {
  std::vector<Vector> path;
  // Where the flight ended: the point of contact on the ground, the tank it
  // destroyed, or where its fuse ran out. Empty while it flies, and for a
  // shell that vanished with its shooter's turn.
  std::optional<Vector> landing;
};

// Follows the match from outside, reading it only: the last shot of each seat
// and the outcome of the last shot, told apart by what changed between two
// looks (called before and after each step, and as often besides as wanted).
class ShotWatch {
 public:
  void observe(const World& world);

  // The last shot of the seat, if it has fired yet.
  const std::optional<Shot>& lastShot(int seat) const;
  // The line the console wrote at the end of the last shot that ended by
  // itself ("Whiff!", the kill line, the fuse line); empty before.
  const std::string& outcome() const { return outcomeLine; }
  // The seat whose shot that was.
  int outcomeShooter() const { return outcomeSeat; }
  // How many of the seat's kills were its own tank (the console counts them
  // among its kills).
  int suicides(int seat) const;

 private:
  void finish(const World& world);

  std::vector<std::optional<Shot>> shots;
  std::string outcomeLine;
  int outcomeSeat = 0;
  std::vector<int> ownKills;
  // The shot in flight at the last look, and the match as it was then.
  bool flying = false;
  int shooter = 0;
  std::optional<Bullet> shell;
  bool shooterAlive = true;
  std::vector<bool> alive;
};

}  // namespace brakkafell
