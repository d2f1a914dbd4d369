#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

#include "computer/ComputerPlayer.h"
#include "computer/ComputerSeats.h"
#include "seats/SeatController.h"
#include "world/World.h"

namespace brakkafell {

// Plays the computer's seats in the game loop. At the start of a computer
// seat's turn its player plans in slices of PLAN_SLICE, one slice a tick, so
// that frames and ticks keep coming; then the driver hands the planned
// operations to the game loop, which performs them as the keys' own, one every
// OPERATION_INTERVAL of wall time (never more than one a tick), waits
// FIRE_DELAY and fires, once per turn.
//
// While the game is paused the computer is held: its plan may still be made,
// but it performs nothing, and the time paused does not count towards its
// pace. Each single step ('.') lets it take its next action at once, if its
// plan is ready: one operation, or its shot once the operations are done.
class ComputerTurns : public SeatController {
 public:
  static constexpr std::chrono::microseconds PLAN_SLICE{2000};
  static constexpr std::chrono::milliseconds OPERATION_INTERVAL{50};
  static constexpr std::chrono::milliseconds FIRE_DELAY{500};

  // No computer seat: nothing is ever done.
  ComputerTurns() = default;
  explicit ComputerTurns(const ComputerSeats& seats);

  // The computer's seats: the keys aim and fire for none of them.
  bool drives(int seat) const override;
  // Hands over nextOperation's operation, if any.
  bool tick(World& world, Clock::time_point now, MatchControls& controls) override;

  // One tick of the game loop, before the World's step: the operation to
  // perform now, if any (never more than one). running: the game runs (not
  // paused); singleStep: a single step is pending. The players are made at
  // the first tick that sees the match; a seat beyond its number of players
  // plays no part.
  std::optional<MatchOperation> nextOperation(World& world, bool running, bool singleStep,
                                              Clock::time_point now);

 private:
  enum class Phase { Planning, Aiming, Fired };

  ComputerSeats seats;
  bool playersMade = false;
  std::array<std::optional<ComputerPlayer>, World::MAX_PLAYERS> players;
  // The turn under way: its seat (-1 for none of the computer's), how far it
  // got and the running time since its last action.
  int turnSeat = -1;
  Phase phase = Phase::Planning;
  std::size_t next = 0;
  Clock::duration sinceLastAction{};
  std::optional<Clock::time_point> lastTick;
};

}  // namespace brakkafell
