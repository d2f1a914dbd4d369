/*
 * Keeps one state for the whole program; a draw steps it first and then reads it, so state 1
 * becomes 2745024 and yields 41.
 */
#include "geometry/Random.h"

namespace brakkafell {

std::uint32_t Random::current = 1;

void Random::seed(std::uint32_t seedValue) {
  current = seedValue;
}

std::uint32_t Random::next(std::uint32_t state) {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  return state * 214013u + 2531011u;
}

int Random::valueOf(std::uint32_t state) {
  // Bits 16 to 30 only, so the result is never negative.
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

int Random::draw() {
  current = next(current);
  return valueOf(current);
}

double Random::uniform() {
  return draw() * UNIT;
}

std::uint32_t Random::state() {
  return current;
}

}  // namespace brakkafell
