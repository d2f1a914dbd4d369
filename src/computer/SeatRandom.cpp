#include "computer/SeatRandom.h"

#include "geometry/Random.h"

namespace brakkafell {

namespace {

// Spreads the seats' seeds apart (the golden ratio's 32-bit fraction), so
// that neighbouring seats do not draw shifted copies of one sequence.
constexpr std::uint32_t SEAT_SPREAD = 0x9E3779B9u;

}  // namespace

SeatRandom::SeatRandom(std::uint32_t matchSeed, int seat)
    : current(matchSeed ^ (SEAT_SPREAD * static_cast<std::uint32_t>(seat + 1))) {}

int SeatRandom::draw() {
  current = Random::next(current);
  return Random::valueOf(current);
}

double SeatRandom::uniform() {
  return draw() * Random::UNIT;
}

}  // namespace brakkafell
