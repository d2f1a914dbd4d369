/*
 * Spaces frames out by comparing now with the last one: request or due gives leave to draw, and
 * the caller then reports drawn, which starts the next interval.
 */
#include "pace/FrameSchedule.h"

#include <algorithm>

namespace brakkafell {

bool FrameSchedule::request(Clock::time_point now) {
  if (!lastFrame || now - *lastFrame >= interval) {
    waiting = false;
    return true;
  }
  waiting = true;
  return false;
}

bool FrameSchedule::due(Clock::time_point now) {
  if (!waiting || (lastFrame && now - *lastFrame < interval)) {
    return false;
  }
  waiting = false;
  return true;
}

void FrameSchedule::drawn(Clock::time_point now) {
  lastFrame = now;
}

std::optional<int> FrameSchedule::millisecondsToWaiting(Clock::time_point now) const {
  if (!waiting) {
    return std::nullopt;
  }
  // Negative once the interval is over; the max below turns that into 1.
  const Clock::duration left = lastFrame ? *lastFrame + interval - now : Clock::duration::zero();
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left);
  return static_cast<int>(std::max<long long>(1, wait.count()));
}

}  // namespace brakkafell
