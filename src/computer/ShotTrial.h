#pragma once

#include <vector>

#include "combatants/Tank.h"
#include "geometry/Vector.h"
#include "terrain/Triangle.h"
#include "world/ShotContact.h"
#include "world/World.h"

namespace brakkafell {

class ShotBroadPhase;

// Shots tried on a copy of the match: the tanks as they stood when it was
// made (copied), the ground's facets and the broad phase over them (borrowed
// from the World, they never change). A trial is the World's own flight, step
// for step: the tank's launch, the fuse shortened, whatStepMeets, move; it
// prints, plays and draws nothing and changes nothing but its own shell.
class ShotTrial {
 public:
  // How a trial flight ended.
  struct Outcome {
    StepMeeting::Kind kind;  // FuseOut, Ground or Tank
    int seat;                // the tank met, or -1
    Vector end;              // where the shell stood when its flight ended
    int steps;               // steps flown before the last
  };
  // A flight among the tanks alone (the ground left out, so it may go on
  // where the full rules would stop it: the ground can only end a flight
  // sooner, never change what the shell meets before that).
  struct FreeFlight {
    int seat;        // the tank it meets first, or -1
    double nearest;  // how closely its path passes the watched tank's centre
  };

  explicit ShotTrial(const World& world);

  // The whole flight of the shell this tank would launch.
  Outcome fire(const Tank& shooter) const;
  // The flight among the tanks, watching how closely it passes one of them.
  FreeFlight flyFree(const Tank& shooter, int watched) const;

  int getNumPlayers() const { return numPlayers; }
  const Tank& getTank(int seat) const { return tanks[seat]; }

 private:
  const Triangle* grid;
  int gridSize;
  const ShotBroadPhase* broadPhase;
  std::vector<Tank> tanks;
  int numPlayers;
  // Below this height a falling shell can reach no living tank.
  double tankFloor;
};

}  // namespace brakkafell
