#pragma once

#include <cstdint>

namespace brakkafell {

// A computer seat's own random source: the game's generator (the same
// multiplier, increment and draw) with a state of its own, so that what a
// computer decides never moves the match's sequence (cheers, closing cue).
class SeatRandom {
 public:
  // Seeded from the match's placement seed and the seat: the same match
  // gives every seat the same choices again, and two seats different ones.
  SeatRandom(std::uint32_t matchSeed, int seat);

  // A whole number from 0 to 32767, as the game's generator draws.
  int draw();
  // A draw times the game's unit: uniform in 0..1.
  double uniform();
  std::uint32_t state() const { return current; }

 private:
  std::uint32_t current;
};

}  // namespace brakkafell
