#pragma once

#include <chrono>
#include <optional>

namespace brakkafell {

// When a window that draws only on change may draw: a frame is asked for
// when something it shows changes, and frames come at most once every
// shortest interval (the display's refresh, where the driver does not wait
// for it at the swap). A change within the interval after a frame is kept
// and drawn once the interval is over, never lost; any number of changes
// meanwhile make one frame.
class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameSchedule(Clock::duration shortestInterval) : interval(shortestInterval) {}

  // Something shown changed at now: true when the frame may be drawn at
  // once; otherwise it waits for due().
  bool request(Clock::time_point now);
  // The waiting frame may be drawn at now: true once, and it no longer waits.
  bool due(Clock::time_point now);
  // A frame was drawn at now.
  void drawn(Clock::time_point now);
  // Whole milliseconds, rounded up and at least 1, until the waiting frame
  // may be drawn; empty when none waits.
  std::optional<int> millisecondsToWaiting(Clock::time_point now) const;

 private:
  Clock::duration interval;
  std::optional<Clock::time_point> lastFrame;
  bool waiting = false;
};

}  // namespace brakkafell
