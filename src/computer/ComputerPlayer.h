#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "computer/AimReach.h"
#include "computer/ComputerLevel.h"
#include "computer/SeatRandom.h"
#include "computer/ShotTrial.h"
#include "world/MatchOperation.h"
#include "world/World.h"

namespace brakkafell {

// The brain of one computer seat. At the start of its turn it copies what it
// needs from the match, plans its shot in slices of wall time and hands back
// the operations a player would key in to make it, ending with one Fire.
//
// Its target is the nearest living enemy (distance between the tanks'
// centres, ties to the lower seat), kept while it lives. It searches the aims
// around the bearing to the target for those that hit it, with the game's
// own flight, and takes the one most surrounded by other hitting aims. Its
// first shot at the target misses that aim by a number of key presses on
// each of the three controls, drawn from its own generator with a spread set
// by its level. Each shot after it walks in from where the last one landed,
// as a player corrects from their misses: it means to land at the last
// landing brought towards the target by its level's share, off by a draw of
// its own, and fires the aim between the barrel and the found aim that lands
// nearest that point.
// When no aim hits the target it fires the shot that ends nearest to it (a
// shot that kills another enemy first), and on its next turn picks the
// nearest enemy it has not yet found out of reach. It never fires a shot it
// found destroys its own tank while it has another.
class ComputerPlayer {
 public:
  // matchSeed: the World's placement seed; the player's own random generator
  // is seeded from it and the seat.
  ComputerPlayer(int seat, ComputerLevel level, std::uint32_t matchSeed);

  // Starts planning this seat's shot on the match as it stands now (at the
  // start of its turn, no shell in flight). Copies the tanks; borrows the
  // World's facets and broad phase, which must outlive the planning.
  void beginTurn(const World& world);
  // Plans for about budget of wall time (at least one trial flight); true
  // once the plan is ready. The plan depends on the match and the shots
  // before it, never on the budgets.
  bool plan(std::chrono::microseconds budget);
  // Once ready: the operations to perform in order, ending with one Fire.
  const std::vector<MatchOperation>& operations() const { return planned; }

  bool isReady() const { return stage == Stage::Ready; }
  // Once ready: the tank as the operations leave it and what its shot meets.
  const Tank& plannedTank() const { return aimedTank; }
  const ShotTrial::Outcome& plannedOutcome() const { return outcome; }
  // The seat aimed at (-1 before the first turn or with no enemy left) and
  // the number of this turn's shot at it, from 1.
  int getTarget() const { return target; }
  int getShotAtTarget() const { return shotsAtTarget; }
  // Whether this turn's search found an aim that hits the target.
  bool foundHit() const { return center.has_value() && center->hits; }
  // Once ready, when it found one: the tank aimed at that hit, the aim its
  // own shot misses by its error.
  std::optional<Tank> foundAim() const {
    return foundHit() ? std::optional<Tank>(reach->aimed(centerSteps())) : std::nullopt;
  }

  int getSeat() const { return seat; }
  ComputerLevel getLevel() const { return level; }
  std::uint32_t getMatchSeed() const { return matchSeed; }

 private:
  enum class Stage { Search, Verify, FreeFlights, Trials, Nearest, Aim, Walk, Ready };

  // The aim the first shot's error is drawn around and the walk heads for,
  // kept from shot to shot as angles
  // (the presses to reach it change as the barrel moves).
  struct Center {
    double theta;
    double phi;
    int power;
    bool hits;
  };
  struct Free {
    AimSteps aim;
    ShotTrial::FreeFlight flight;
  };
  struct Trial {
    AimSteps aim;
    ShotTrial::Outcome outcome;
    double nearest;  // of its free flight
  };
  struct Walk {
    AimSteps aim;
    ShotTrial::Outcome outcome;
    double distance;  // of its landing from where the shot should land
    bool nearer;      // it lands nearer the target than the last shot did
  };

  void chooseTarget();
  void startSearch();
  void searchNextLine();
  void work();
  void verifyCenter();
  void flyNextFree();
  void tryNextTrial();
  void tryNextNearest();
  void chooseCenter();
  void chooseNearest();
  void aimWithError();
  void startWalk(const AimSteps& exact);
  void tryNextWalk();
  Vector landingOf(const ShotTrial::Outcome& result) const;
  void finish(const AimSteps& aim, const ShotTrial::Outcome& result);
  AimSteps centerSteps() const;
  bool isSuicide(const ShotTrial::Outcome& result) const;
  bool isEnemyKill(const ShotTrial::Outcome& result) const;
  double drawError(double spread);

  int seat;
  ComputerLevel level;
  std::uint32_t matchSeed;
  SeatRandom random;

  // Kept between turns.
  int target = -1;
  int shotsAtTarget = 0;
  std::optional<Center> center;
  std::vector<bool> livingAtCenter;
  std::vector<bool> outOfReach;
  // Where the last shot at the target landed.
  std::optional<Vector> lastLanding;

  // This turn's planning.
  Stage stage = Stage::Ready;
  std::optional<ShotTrial> trial;
  std::optional<AimReach> reach;
  std::vector<Free> frees;
  std::size_t nextFree = 0;
  std::vector<std::size_t> trialOrder;
  std::size_t nextTrial = 0;
  std::optional<std::size_t> firstHitTrial;
  std::vector<Trial> trials;
  int errorDraws = 0;
  // The search's line of theta presses, its way over and the line of sight.
  int searchAhead = 0;
  double searchPhiSide = 1;
  double searchSight = 0;
  int searchLine = 0;
  // The aims a shot after the first is chosen from, and where it should land.
  Vector wanted;
  bool wantNearer = false;
  std::vector<AimSteps> walks;
  std::size_t nextWalk = 0;
  std::optional<Walk> bestWalk;
  // The most processor time one work item has taken this turn.
  std::chrono::steady_clock::duration longestItem{};

  std::vector<MatchOperation> planned;
  Tank aimedTank;
  ShotTrial::Outcome outcome{StepMeeting::Kind::FuseOut, -1, Vector(), 0};
};

}  // namespace brakkafell
