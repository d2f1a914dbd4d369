/*
 * Folds numbers into one running hash, so the order of the add calls matters.
 */
#include "replay/Fnv1a.h"

#include <cstring>

namespace brakkafell {

void Fnv1a::add(std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    hash ^= (value >> (8 * i)) & 0xFFu;
    hash *= 0x100000001b3ULL;
  }
}

void Fnv1a::add(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  add(bits);
}

void Fnv1a::add(int value) {
  // Widened with its sign: -1 gives eight 0xFF bytes.
  add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

}  // namespace brakkafell
