#pragma once

#include <cstdint>

namespace brakkafell {

// The game's one random source: a 32-bit linear congruential generator whose
// sequence every run depends on (the same terrain, the same placements for the
// same seed). The C library's rand is not used: its sequence differs by platform.
class Random {
 public:
  // Multiplies a draw into a uniform value in 0..1 (1 / 32767).
  static constexpr double UNIT = 3.051850947599719e-05;
  // The largest value a draw yields.
  static constexpr int MAX_DRAW = 32767;

  // Sets the state; the state is 1 before the first seeding.
  static void seed(std::uint32_t seedValue);
  // Advances the state and yields a whole number from 0 to 32767.
  static int draw();
  // A draw times UNIT: uniform in 0..1, both included.
  static double uniform();
  // The current state: seeding with it resumes the sequence from here.
  static std::uint32_t state();
  // The arithmetic of draw() for a generator that keeps a state of its own:
  // the state after one step, and the whole number that state yields.
  static std::uint32_t next(std::uint32_t state);
  static int valueOf(std::uint32_t state);

 private:
  static std::uint32_t current;
};

}  // namespace brakkafell
