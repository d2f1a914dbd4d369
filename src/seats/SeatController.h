#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "world/MatchOperation.h"

namespace brakkafell {

class MatchControls;
class World;

// What a key typed into the window meant to a controller: nothing (the next
// controller, then the camera and the controls screen get it), or taken, with
// the operation the controller hands over for it, if any.
struct KeyAnswer {
  bool taken = false;
  std::optional<MatchOperation> operation;
};

// The prompt answered from elsewhere (a recording): the words typed at it,
// each prompt's answer on a line, and the placement seed of the match.
struct PromptAnswers {
  std::string typed;
  std::uint32_t placementSeed = 0;
};

// What drives seats: the keyboard, the computer, a recording played back.
// It hands its operations to the shell (MatchControls), which performs them
// under the same rules for every controller: the aim, power and fire of the
// seat whose turn it is are taken only from the controller that drives that
// seat (so the one-tick window after a flight, in which the shooter may fire
// again, is its controller's alone), and pausing, resuming and the single
// step act on the game loop whoever asks.
class SeatController {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~SeatController() = default;

  // Whether this controller drives the seat. A seat belongs to the first of
  // the shell's controllers that drives it; the keyboard drives every seat.
  virtual bool drives(int seat) const = 0;
  // A key typed into the window while the match is on; `running`: the game
  // is not paused.
  virtual KeyAnswer key(unsigned char /*key*/, bool /*running*/) { return {}; }
  // A tick of the game loop, before the match's step: hands over what is
  // due now. False holds the match: no step in this tick.
  virtual bool tick(World& /*world*/, Clock::time_point /*now*/, MatchControls& /*controls*/) {
    return true;
  }
  // How many steps the game loop may take in one tick, each after its own
  // round of the controllers' ticks: 1 at the game's pace; more to play
  // faster (FULL_SPEED: as many as fit in a part of a frame).
  static constexpr long long FULL_SPEED = -1;
  virtual long long stepsPerTick() const { return 1; }
  // The prompt's answers, when this controller has them.
  virtual std::optional<PromptAnswers> promptAnswers() const { return std::nullopt; }
};

}  // namespace brakkafell
