#include "geometry/Random.h"

namespace brakkafell {

std::uint32_t Random::state_ = 1;

void Random::seed(std::uint32_t seedValue) {
  state_ = seedValue;
}

int Random::draw() {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & 0x7FFFu);
}

double Random::uniform() {
  return draw() * UNIT;
}

std::uint32_t Random::state() {
  return state_;
}

}  // namespace brakkafell
