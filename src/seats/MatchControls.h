#pragma once

#include "world/MatchOperation.h"

namespace brakkafell {

class SeatController;

// The match as a seat's controller reaches it: the shell, which performs what
// the controllers hand it, and tells them the game loop's pace.
class MatchControls {
 public:
  // Performs the operation as its key would (console line, onlookers told),
  // unless it aims or fires for a seat that `from` does not drive. Whether it
  // was performed.
  virtual bool hand(const SeatController& from, MatchOperation operation) = 0;
  // Prints the controls screen, as a key without an action does.
  virtual void showHelp() = 0;
  // The game runs (not paused); a single step is pending.
  virtual bool running() const = 0;
  virtual bool singleStepPending() const = 0;
  // How many steps the World has taken.
  virtual long long stepsTaken() const = 0;
  // Counts steps off without taking them: a wait in which a step would change
  // nothing in the match (a player aiming, no key pressed).
  virtual void countStepsTo(long long steps) = 0;

 protected:
  ~MatchControls() = default;
};

}  // namespace brakkafell
