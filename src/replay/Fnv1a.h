#pragma once

#include <cstdint>

namespace brakkafell {

// A 64-bit FNV-1a hash over whole numbers and doubles (bit for bit), each
// taken as its eight bytes, lowest first: the match's checksum and the
// rules' fingerprint are both made with it.
class Fnv1a {
 public:
  void add(std::uint64_t value);
  void add(double value);
  void add(int value);
  std::uint64_t value() const { return hash; }

 private:
  std::uint64_t hash = 0xcbf29ce484222325ULL;
};

}  // namespace brakkafell
