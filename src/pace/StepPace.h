#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace brakkafell {

// Which ticks of the game's timer take a step, so that the match moves at a
// steady number of steps a second of real time whatever the screen's refresh.
// A step stays one unit of simulated time: the pace decides only when steps
// happen, never what they do, so a match's steps are the same at any pace.
//
// Step k after the clock (re)starts is due k / stepsPerSecond seconds after
// it. A tick takes every step due by then, several at once when the ticks
// come slower than the pace (a screen that cannot keep up), so none is lost.
// Time the game does not run (paused, held) does not count. A stall longer
// than LONGEST_CATCH_UP (a sound that holds the loop, a machine that stopped
// the process) is not made up at once: the clock restarts after it, as the
// match would look to a player who saw nothing move meanwhile.
class StepPace {
 public:
  using Clock = std::chrono::steady_clock;

  // 0: one step every tick, as fast as the platform delivers them.
  static constexpr int AS_FAST_AS_TICKS = 0;
  // The shell's fuse (120 steps of flight, 122 steps from the shot to the
  // next turn) lasts about two seconds, as on the 60 Hz screens most players
  // have: long enough to follow with the eye, short enough not to wait for.
  static constexpr int STEADY = 60;
  // The most steps a second a pace may ask for: beyond the 1 ms timer's
  // thousand ticks a second the steps would only pile up into each frame.
  static constexpr int MOST_STEPS_PER_SECOND = 100000;
  static constexpr Clock::duration LONGEST_CATCH_UP = std::chrono::milliseconds(250);

  explicit StepPace(int stepsPerSecond);

  // The value of --pace: a whole number of steps a second from 0 to
  // MOST_STEPS_PER_SECOND, in decimal digits only. On anything else the
  // reason, and stepsPerSecond stays as it was.
  static std::optional<std::string> parse(std::string_view value, int& stepsPerSecond);

  int stepsPerSecond() const { return perSecond; }

  // How many steps the tick at now takes while the game runs.
  int stepsAt(Clock::time_point now);
  // The game does not run at now: the clock holds, and the next running
  // tick steps at once.
  void hold();
  // How long until the next step is due after now, in whole milliseconds
  // rounded up, at least 1 (a timer armed for 0 would fire again in the same
  // pass of the window system's loop); while held, one step's time.
  int millisecondsToNextStep(Clock::time_point now) const;

 private:
  Clock::time_point dueAt(long long step) const;

  int perSecond;
  bool running = false;
  Clock::time_point origin;
  // Steps taken since origin.
  long long taken = 0;
};

}  // namespace brakkafell
