#include "geometry/Random.h"

namespace brakkafell {

std::uint32_t Random::current = 1;

void Random::seed(std::uint32_t seedValue) {
  current = seedValue;
}

int Random::draw() {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  current = current * 214013u + 2531011u;
  return static_cast<int>((current >> 16) & 0x7FFFu);
}

double Random::uniform() {
  return draw() * UNIT;
}

std::uint32_t Random::state() {
  return current;
}

}  // namespace brakkafell
