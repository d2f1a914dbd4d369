/*
 * Checks that SeatRandom produces the same sequence as the game's Random while keeping a state of
 * its own. The tests compare draws from equal states, from equal and different seats, and from
 * neighbouring match seeds, and check the scaling done by uniform.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "computer/SeatRandom.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

TEST(SeatRandom, DrawsTheGamesSequenceFromAStateOfItsOwn) {
  const std::uint32_t seeds[] = {0u, 1u, 1734567890u, 0xFFFFFFFFu};
  for (const std::uint32_t seed : seeds) {
    for (int seat = 0; seat < 8; ++seat) {
      SeatRandom own(seed, seat);
      // Both sources now start from the same state, so their draws can be compared one by one.
      Random::seed(own.state());
      for (int i = 0; i < 100; ++i) {
        const std::uint32_t gameState = 0x12345678u;
        const int expected = Random::draw();
        const std::uint32_t after = Random::state();
        // The game's source is put elsewhere between the draws: the seat's
        // own draws go on regardless.
        Random::seed(gameState);
        EXPECT_EQ(own.draw(), expected);
        EXPECT_EQ(own.state(), after);
        EXPECT_EQ(Random::state(), gameState);
        // Puts the game's source back where its own draw left it, ready for the next comparison.
        Random::seed(after);
      }
    }
  }
}

TEST(SeatRandom, EachSeatOfAMatchHasItsOwnSequenceAndTheSameOneEveryMatch) {
  const std::uint32_t match = 1734567890u;
  for (int seat = 0; seat < 8; ++seat) {
    SeatRandom again(match, seat);
    SeatRandom same(match, seat);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(again.draw(), same.draw());
    }
    for (int other = seat + 1; other < 8; ++other) {
      SeatRandom a(match, seat);
      SeatRandom b(match, other);
      // Different sequences may still agree by chance, so up to two equal draws in 20 are
      // accepted.
      int equal = 0;
      for (int i = 0; i < 20; ++i) {
        equal += a.draw() == b.draw();
      }
      EXPECT_LT(equal, 3) << "seats " << seat << " and " << other;
    }
  }
  // Another match, another sequence for the same seat.
  SeatRandom a(match, 0);
  SeatRandom b(match + 1, 0);
  int equal = 0;
  for (int i = 0; i < 20; ++i) {
    equal += a.draw() == b.draw();
  }
  EXPECT_LT(equal, 3);
}

TEST(SeatRandom, UniformIsADrawTimesTheGamesUnit) {
  SeatRandom a(99u, 3);
  SeatRandom b(99u, 3);
  for (int i = 0; i < 50; ++i) {
    const double u = a.uniform();
    // b makes one draw per pass, so this also shows that uniform uses up exactly one.
    EXPECT_EQ(u, b.draw() * Random::UNIT);
    EXPECT_GE(u, 0.0);
    EXPECT_LE(u, 1.0);
  }
}

}  // namespace
}  // namespace brakkafell::test
