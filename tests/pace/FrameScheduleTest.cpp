/*
 * Checks how FrameSchedule spaces frames: a request is either granted at once or left waiting
 * until the interval since the last drawn frame is over. The tests pass in every time themselves,
 * so the machine's speed cannot change a result.
 */
#include "pace/FrameSchedule.h"

#include <gtest/gtest.h>

#include <chrono>

namespace brakkafell {
namespace {

using Clock = FrameSchedule::Clock;
using std::chrono::milliseconds;

const Clock::time_point START = Clock::time_point() + std::chrono::hours(1);

TEST(FrameSchedule, AChangeIsDrawnAtOnceWhenTheLastFrameIsOldEnough) {
  FrameSchedule frames(milliseconds(16));
  EXPECT_TRUE(frames.request(START));
  frames.drawn(START);
  EXPECT_FALSE(frames.millisecondsToWaiting(START));
  // Exactly 16 ms after the last frame is already old enough. The granted request leaves nothing
  // waiting, so due stays false afterwards.
  EXPECT_TRUE(frames.request(START + milliseconds(16)));
  EXPECT_FALSE(frames.due(START + milliseconds(40)));
}

TEST(FrameSchedule, ChangesWithinTheIntervalMakeOneFrameAtItsEnd) {
  FrameSchedule frames(milliseconds(16));
  frames.drawn(START);
  EXPECT_FALSE(frames.request(START + milliseconds(1)));
  EXPECT_FALSE(frames.request(START + milliseconds(5)));
  // The frame drawn at 0 allows the next at 16 ms, and 16 - 5 leaves 11.
  EXPECT_EQ(frames.millisecondsToWaiting(START + milliseconds(5)), 11);
  EXPECT_FALSE(frames.due(START + milliseconds(15)));
  EXPECT_TRUE(frames.due(START + milliseconds(16)));
  // Once only.
  EXPECT_FALSE(frames.due(START + milliseconds(17)));
  EXPECT_FALSE(frames.millisecondsToWaiting(START + milliseconds(17)));
}

TEST(FrameSchedule, AWaitingFrameDrawnMeanwhileForAnotherReasonStillComes) {
  FrameSchedule frames(milliseconds(16));
  frames.drawn(START);
  EXPECT_FALSE(frames.request(START + milliseconds(2)));
  // The window was exposed and drew at 3 ms: the change of 2 ms may be in
  // it or not, so one more frame follows.
  frames.drawn(START + milliseconds(3));
  // The interval now runs from the later frame: 3 + 16 = 19 ms, not 16.
  EXPECT_FALSE(frames.due(START + milliseconds(18)));
  EXPECT_TRUE(frames.due(START + milliseconds(19)));
}

}  // namespace
}  // namespace brakkafell
