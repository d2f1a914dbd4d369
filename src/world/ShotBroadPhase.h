#pragma once

#include <array>
#include <vector>

#include "geometry/Vector.h"
#include "terrain/Triangle.h"

namespace brakkafell {

struct StepPath;

// Tells the collision pass which facets it may leave out of a step because no
// contact rule can fire for them; every other facet is still examined by the
// full rules, in index order. Built once from the facets, which it borrows.
//
// Where a contact can lie:
//   face:   a point of the path that the facet's frame puts FACE_CLEARANCE
//           above its outline;
//   edge:   a point of the path within EDGE_REACH of the edge, or, when the
//           segment routine answers (-1, -1) for parallel lines, the point
//           S - D within EDGE_REACH of the point 2A - B;
//   corner: a point of the path within EDGE_REACH of the corner.
// So each facet keeps two boxes: its reach (corners grown by FACE_CLEARANCE,
// together with the face's contact region mapped back out of the frame) and
// the box of its three 2A - B points grown by EDGE_REACH. A facet is left out
// only when the path misses the first and S - D lies outside the second, with
// MARGIN to spare for rounding. Runs of BLOCK_SIZE facets in index order carry
// the union of their boxes, so most of the ground is dismissed a block at a
// time.
class ShotBroadPhase {
 public:
  static constexpr int BLOCK_SIZE = 64;
  // Room for the rounding of the contact rules, far above it for any path
  // within PATH_LIMIT.
  static constexpr double MARGIN = 1e-6;
  // Beyond any shell the game fires; a path with a coordinate past it (or one
  // that is not finite) has every facet examined.
  static constexpr double PATH_LIMIT = 1e6;

  // This step's path, prepared once for the box tests of all facets.
  class Sweep {
   public:
    explicit Sweep(const StepPath& path);
    // The path is not finite or too long for the margin: leave nothing out.
    bool examinesAll() const { return all; }

   private:
    friend class ShotBroadPhase;
    bool all;
    Vector S;
    Vector D;
    Vector behind;  // S - D, as the edge rule builds it from alpha = -1
    std::array<double, 3> lo;
    std::array<double, 3> hi;
    std::array<double, 3> inverse;  // 1 / D per axis, when usable
    std::array<bool, 3> moves;
  };

  ShotBroadPhase(const Triangle* facets, int count);

  // Whether these are the facets the boxes were built from.
  bool covers(const Triangle* facets, int count) const {
    return facets == source && count == facetCount();
  }
  int facetCount() const { return static_cast<int>(facetBounds.size()); }
  int blockCount() const { return static_cast<int>(blockBounds.size()); }
  // False only when no facet of the block can report contact on this path.
  bool blockMayTouch(int block, const Sweep& sweep) const;
  // False only when the facet cannot report contact on this path.
  bool facetMayTouch(int facet, const Sweep& sweep) const;

 private:
  struct Box {
    std::array<double, 3> lo;
    std::array<double, 3> hi;
  };
  struct Bounds {
    Box reach;
    Box parallel;
  };

  static Bounds boundsOf(const Triangle& facet);
  static bool pathMeets(const Box& box, const Sweep& sweep);
  static bool mayTouch(const Bounds& bounds, const Sweep& sweep);

  const Triangle* source;
  std::vector<Bounds> facetBounds;
  std::vector<Bounds> blockBounds;
};

}  // namespace brakkafell
