#include "pace/StepPace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace brakkafell {
namespace {

using Clock = StepPace::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A clock of our own: time moves only as the test says.
const Clock::time_point START = Clock::time_point() + std::chrono::hours(1);

Clock::time_point at(double seconds) {
  return START +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The times at which each step was taken, ticking every period until end,
// and the last tick's.
struct Ticked {
  std::vector<double> times;
  double lastTick = 0;
};

Ticked tickUntil(StepPace& pace, double period, double end) {
  Ticked ticked;
  for (long long tick = 0; tick * period <= end; ++tick) {
    ticked.lastTick = tick * period;
    for (int n = pace.stepsAt(at(ticked.lastTick)); n > 0; --n) {
      ticked.times.push_back(ticked.lastTick);
    }
  }
  return ticked;
}

TEST(StepPace, AsFastAsTicksStepsOnceEveryTickWhateverTheTime) {
  StepPace pace(StepPace::AS_FAST_AS_TICKS);
  EXPECT_EQ(pace.stepsAt(at(0)), 1);
  EXPECT_EQ(pace.stepsAt(at(0)), 1);
  EXPECT_EQ(pace.stepsAt(at(5)), 1);
  EXPECT_EQ(pace.millisecondsToNextStep(at(5)), 1);
  pace.hold();
  EXPECT_EQ(pace.millisecondsToNextStep(at(5)), 1);
}

// Ticks as the window system delivers them: every millisecond, or once per
// frame of a screen refreshing at 144, 60 or 30 Hz, or slower still.
class PaceUnderTicks : public testing::TestWithParam<double> {};

TEST_P(PaceUnderTicks, AFuseLengthFlightLastsItsStepsAtThePaceAndNoStepIsLost) {
  const double period = GetParam();
  StepPace pace(StepPace::STEADY);
  // The shot's 122 steps, from the one that fires to the turn's passing.
  const Ticked ticked = tickUntil(pace, period, 3.0);
  const std::vector<double>& times = ticked.times;
  ASSERT_GE(times.size(), 122u);
  // Step k is taken at the first tick at or after k / 60 s.
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double due = static_cast<double>(k) / StepPace::STEADY;
    EXPECT_GE(times[k], due - 1e-9) << "step " << k;
    EXPECT_LT(times[k], due + period + 1e-9) << "step " << k;
  }
  // Every step due by the last tick was taken, none more.
  EXPECT_EQ(static_cast<long long>(times.size()),
            static_cast<long long>(ticked.lastTick * StepPace::STEADY + 1e-9) + 1);
  EXPECT_NEAR(times[121] - times[0], 121.0 / StepPace::STEADY, period);
}

INSTANTIATE_TEST_SUITE_P(Periods, PaceUnderTicks,
                         testing::Values(0.001, 1.0 / 144, 1.0 / 60, 1.0 / 30, 0.1));

TEST(StepPace, AHighPaceTakesManyStepsInOneSlowTick) {
  StepPace pace(1000);
  EXPECT_EQ(pace.stepsAt(at(0)), 1);
  // A 30 Hz frame later: the 33 steps due since.
  EXPECT_EQ(pace.stepsAt(at(1.0 / 30)), 33);
  EXPECT_EQ(pace.stepsAt(at(1.0 / 30)), 0);
  StepPace highest(StepPace::MOST_STEPS_PER_SECOND);
  EXPECT_EQ(highest.stepsAt(at(0)), 1);
  EXPECT_EQ(highest.stepsAt(at(0.200001)), 20000);
}

TEST(StepPace, TimeHeldDoesNotCountAndTheFirstTickAfterStepsAtOnce) {
  StepPace pace(StepPace::STEADY);
  EXPECT_EQ(pace.stepsAt(at(0)), 1);
  EXPECT_EQ(pace.stepsAt(at(0.010)), 0);
  pace.hold();
  // Held for ten seconds: no step is owed for them.
  EXPECT_EQ(pace.stepsAt(at(10.0)), 1);
  EXPECT_EQ(pace.stepsAt(at(10.010)), 0);
  EXPECT_EQ(pace.stepsAt(at(10.017)), 1);
}

TEST(StepPace, AStallBeyondTheCatchUpRestartsTheClockInsteadOfRushing) {
  StepPace pace(StepPace::STEADY);
  EXPECT_EQ(pace.stepsAt(at(0)), 1);
  // Within the catch-up: every step owed (a quarter second is 15 steps).
  EXPECT_EQ(pace.stepsAt(at(0.24)), 14);
  // A three-second sound held the loop: one step, then the pace again.
  EXPECT_EQ(pace.stepsAt(at(3.24)), 1);
  EXPECT_EQ(pace.stepsAt(at(3.25)), 0);
  EXPECT_EQ(pace.stepsAt(at(3.26)), 1);
}

TEST(StepPace, TheTimerWaitsUntilTheNextStepRoundedUp) {
  StepPace pace(StepPace::STEADY);
  pace.stepsAt(at(0));
  // Step 1 is due at 16.67 ms.
  EXPECT_EQ(pace.millisecondsToNextStep(at(0)), 17);
  EXPECT_EQ(pace.millisecondsToNextStep(at(0.010)), 7);
  EXPECT_EQ(pace.millisecondsToNextStep(at(0.0166)), 1);
  // Late already: the next pass, never 0.
  EXPECT_EQ(pace.millisecondsToNextStep(at(0.020)), 1);
  pace.hold();
  EXPECT_EQ(pace.millisecondsToNextStep(at(0.020)), 17);
}

struct PaceValue {
  std::string text;
  int parsed;  // -1: refused
};

class PaceValues : public testing::TestWithParam<PaceValue> {};

TEST_P(PaceValues, AreWholeNumbersFromZeroToTheMost) {
  int steps = 42;
  const std::optional<std::string> refusal = StepPace::parse(GetParam().text, steps);
  if (GetParam().parsed < 0) {
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "--pace takes a whole number of steps a second from 0 to 100000");
    EXPECT_EQ(steps, 42);
  } else {
    EXPECT_FALSE(refusal) << *refusal;
    EXPECT_EQ(steps, GetParam().parsed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, PaceValues,
    testing::Values(PaceValue{"0", 0}, PaceValue{"60", 60}, PaceValue{"007", 7},
                    PaceValue{"100000", 100000}, PaceValue{"100001", -1}, PaceValue{"", -1},
                    PaceValue{"-1", -1}, PaceValue{"+60", -1}, PaceValue{"60x", -1},
                    PaceValue{" 60", -1}, PaceValue{"6.5", -1},
                    PaceValue{"99999999999999999999999", -1}, PaceValue{"\x1b[2J", -1}));

}  // namespace
}  // namespace brakkafell
