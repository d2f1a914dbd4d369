#pragma once

#include <cstdint>

namespace brakkafell {

class World;

// A 64-bit checksum (FNV-1a) of everything a match's future depends on: the
// players, whose turn it is, the tanks left, every tank's place, angles,
// power and life (the doubles bit for bit), the kills and the random
// source's state. Two runs that agree on it at every turn played the same.
std::uint64_t matchChecksum(const World& world);

// A 64-bit checksum (FNV-1a) of the terrain's facets as this machine's GL
// driver built them: every facet's frame (tmatrix) and its corners in that
// frame, bit for bit. Two machines whose drivers round the frames apart
// would see the same shot meet the ground differently.
std::uint64_t facetsChecksum(const World& world);

}  // namespace brakkafell
