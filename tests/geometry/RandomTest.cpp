/*
 * Pins the random generator to exact numbers. Its state is shared between calls, so each test
 * seeds it before drawing, and an extra draw would shift the values that follow.
 */
#include "geometry/Random.h"

#include <gtest/gtest.h>

namespace brakkafell {
namespace {

TEST(Random, StartsFromStateOneWithTheKnownSequence) {
  Random::seed(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) {
    EXPECT_EQ(Random::draw(), value);
  }
}

TEST(Random, SeedingSetsTheState) {
  Random::seed(1704067200u);
  EXPECT_EQ(Random::state(), 1704067200u);
  const int first = Random::draw();
  // Seeding again must replay the same draw; it also leaves the state exactly one step on, which
  // the checks below rely on.
  Random::seed(1704067200u);
  EXPECT_EQ(Random::draw(), first);
  // state = state * 214013 + 2531011 mod 2^32, draw = bits 16..30.
  const std::uint32_t next = 1704067200u * 214013u + 2531011u;
  EXPECT_EQ(Random::state(), next);
  EXPECT_EQ(first, static_cast<int>((next >> 16) & 0x7FFF));
}

TEST(Random, UniformIsADrawTimesTheUnit) {
  Random::seed(1);
  // 41 is the first draw after seed 1, as in the sequence above.
  EXPECT_EQ(Random::uniform(), 41 * 3.051850947599719e-05);
  EXPECT_EQ(Random::MAX_DRAW * Random::UNIT, 1.0);
}

TEST(Random, DrawsStayWithinFifteenBits) {
  Random::seed(0xFFFFFFFFu);
  for (int i = 0; i < 100000; ++i) {
    const int value = Random::draw();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
  }
}

}  // namespace
}  // namespace brakkafell
