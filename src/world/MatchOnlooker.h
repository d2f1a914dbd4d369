#pragma once

#include "world/MatchOperation.h"

namespace brakkafell {

class World;

// How a match can be stopped from outside before it is over: its window
// closed, a signal that ends the game (TERM, INT, HUP), the display lost.
enum class MatchStop { WindowClosed, Terminated, Interrupted, HungUp, DisplayLost };

// What watches the match without changing it (the in-window display, the
// recorder, the playback's checks): the shell tells every onlooker the same
// moments, in the same order, and never asks anything back. `step` is the
// number of steps taken so far: an operation happens between that step and
// the next. Each moment does nothing unless an onlooker needs it.
class MatchOnlooker {
 public:
  virtual ~MatchOnlooker() = default;

  // The prompt was answered after `prompts` prompts; the World is placed.
  virtual void matchBegins(int /*prompts*/, const World& /*world*/) {}
  // Standard input ended at the prompt, after `prompts` prompts.
  virtual void promptInputEnded(int /*prompts*/) {}
  // An operation was performed on the match, by whichever seat's controller.
  virtual void operationPerformed(long long /*step*/, MatchOperation /*operation*/) {}
  // The controls screen was printed for a key without an action.
  virtual void helpShown(long long /*step*/) {}
  // Around each World::step.
  virtual void beforeStep(const World& /*world*/, long long /*step*/) {}
  virtual void afterStep(const World& /*world*/, long long /*step*/, int /*previousPlayer*/) {}
  // The window is closing while the match is on.
  virtual void windowClosed(const World& /*world*/, long long /*step*/) {}
  // The game is ending for another of the causes above, between two steps.
  virtual void matchStopped(const World& /*world*/, long long /*step*/, MatchStop /*cause*/) {}
};

}  // namespace brakkafell
