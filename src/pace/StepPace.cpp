/*
 * Turns clock readings into numbers of steps. Each due time is worked out afresh from origin and
 * the step's number, so rounding does not add up over a match.
 */
#include "pace/StepPace.h"

#include <algorithm>
#include <charconv>

namespace brakkafell {

StepPace::StepPace(int stepsPerSecond) : perSecond(stepsPerSecond) {}

std::optional<std::string> StepPace::parse(std::string_view value, int& stepsPerSecond) {
  // The value itself is not echoed: it may hold anything.
  const std::string refusal = "--pace takes a whole number of steps a second from 0 to " +
                              std::to_string(MOST_STEPS_PER_SECOND);
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
    return refusal;
  }
  int parsed = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  // Too many digits for an int come back as an error, so parsed is compared only when it was read.
  if (error != std::errc() || end != value.data() + value.size() ||
      parsed > MOST_STEPS_PER_SECOND) {
    return refusal;
  }
  stepsPerSecond = parsed;
  return std::nullopt;
}

// Divides by perSecond, so its callers return early at pace 0. At 60, step 1 is due 16666666 ns
// after origin and step 60 after exactly one second.
StepPace::Clock::time_point StepPace::dueAt(long long step) const {
  // In nanoseconds: exact for any step of a match (a year at the highest
  // pace is still far inside 64 bits).
  const auto offset = std::chrono::nanoseconds(step * 1000000000LL / perSecond);
  return origin + std::chrono::duration_cast<Clock::duration>(offset);
}

int StepPace::stepsAt(Clock::time_point now) {
  if (perSecond == AS_FAST_AS_TICKS) {
    return 1;
  }
  // After a restart step 0 is due at now itself, so this tick takes one.
  if (!running || now - dueAt(taken) > LONGEST_CATCH_UP) {
    running = true;
    origin = now;
    taken = 0;
  }
  int steps = 0;
  while (dueAt(taken) <= now) {
    ++taken;
    ++steps;
  }
  return steps;
}

void StepPace::hold() {
  running = false;
}

int StepPace::millisecondsToNextStep(Clock::time_point now) const {
  if (perSecond == AS_FAST_AS_TICKS) {
    return 1;
  }
  if (!running) {
    // Rounded up: 1059 / 60 gives 17 ms.
    return std::max(1, (1000 + perSecond - 1) / perSecond);
  }
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(dueAt(taken) - now);
  return static_cast<int>(std::max<long long>(1, wait.count()));
}

}  // namespace brakkafell
