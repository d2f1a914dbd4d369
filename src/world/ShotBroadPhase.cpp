#include "world/ShotBroadPhase.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "world/ShotContact.h"

namespace brakkafell {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

bool finite(const Vector& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool withinLimit(const Vector& v) {
  const double limit = ShotBroadPhase::PATH_LIMIT;
  return std::abs(v.x) <= limit && std::abs(v.y) <= limit && std::abs(v.z) <= limit;
}

struct Extent {
  std::array<double, 3> lo{INF, INF, INF};
  std::array<double, 3> hi{-INF, -INF, -INF};

  void add(const Vector& v) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], v[i]);
      hi[i] = std::max(hi[i], v[i]);
    }
  }
  void add(const Extent& e) {
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], e.lo[i]);
      hi[i] = std::max(hi[i], e.hi[i]);
    }
  }
  void grow(double by) {
    for (int i = 0; i < 3; ++i) {
      lo[i] -= by;
      hi[i] += by;
    }
  }
  bool finite() const {
    for (int i = 0; i < 3; ++i) {
      if (!std::isfinite(lo[i]) || !std::isfinite(hi[i])) {
        return false;
      }
    }
    return true;
  }
};

// Where the face rule can put the shell, in world coordinates: the points
// whose frame image lies FACE_CLEARANCE above the outline (0, 0), (w, 0),
// (a, b). Found by mapping the corners of that slab's box back through the
// inverse of the frame. None when the frame or the outline is not one the
// face rule keeps inside a bounded region; such a facet is always examined.
std::optional<Extent> faceRegion(const Triangle& facet) {
  const float* m = facet.getTmatrix();
  double M[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      M[r][c] = static_cast<double>(m[r + 4 * c]);
    }
  }
  const Vector T(m[12], m[13], m[14]);

  // Inverse by cofactors; a frame far from a rigid motion is not trusted.
  const double det = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                     M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                     M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
  if (!std::isfinite(det) || std::abs(det) < 0.5) {
    return std::nullopt;
  }
  double inv[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Cofactor of (c, r), the transpose built in.
      const int r1 = (c + 1) % 3;
      const int r2 = (c + 2) % 3;
      const int c1 = (r + 1) % 3;
      const int c2 = (r + 2) % 3;
      inv[r][c] = (M[r1][c1] * M[r2][c2] - M[r1][c2] * M[r2][c1]) / det;
      if (!(std::abs(inv[r][c]) <= 2.0)) {
        return std::nullopt;
      }
    }
  }

  const std::array<Vector, 3>& frame = facet.getStdVertices();
  const double a = frame[1].x;
  const double b = frame[1].z;
  const double w = frame[2].x;
  const double scale = std::abs(a) + std::abs(b) + std::abs(w);
  // A sliver would let the rounding of the outline test stretch its region.
  if (!std::isfinite(scale) || !(b > 1e-6 * scale) || !(w > 1e-6 * scale)) {
    return std::nullopt;
  }
  const double slack = 1e-7 * (1.0 + scale);
  const double xs[2] = {std::min(0.0, a) - slack, std::max(w, a) + slack};
  const double ys[2] = {FACE_CLEARANCE - slack, FACE_CLEARANCE + slack};
  const double zs[2] = {-slack, b + slack};

  Extent region;
  for (double x : xs) {
    for (double y : ys) {
      for (double z : zs) {
        const Vector f = Vector(x, y, z) - T;
        Vector world;
        for (int r = 0; r < 3; ++r) {
          world[r] = inv[r][0] * f.x + inv[r][1] * f.y + inv[r][2] * f.z;
        }
        region.add(world);
      }
    }
  }
  return region;
}

}  // namespace

ShotBroadPhase::Sweep::Sweep(const StepPath& path)
    : all(!(finite(path.S) && finite(path.U) && finite(path.E) && finite(path.D) &&
            withinLimit(path.S) && withinLimit(path.U) && withinLimit(path.E) &&
            withinLimit(path.D))),
      S(path.S),
      D(path.D),
      behind(path.S + path.D * -1.0),
      lo{},
      hi{},
      inverse{},
      moves{} {
  for (int i = 0; i < 3; ++i) {
    lo[i] = std::min(path.S[i], path.E[i]);
    hi[i] = std::max(path.S[i], path.E[i]);
    inverse[i] = 1.0 / D[i];
    moves[i] = D[i] != 0.0 && std::isfinite(inverse[i]);
  }
}

ShotBroadPhase::ShotBroadPhase(const Triangle* facets, int count) : source(facets) {
  facetBounds.reserve(static_cast<std::size_t>(std::max(count, 0)));
  for (int f = 0; f < count; ++f) {
    facetBounds.push_back(boundsOf(facets[f]));
  }
  for (int first = 0; first < count; first += BLOCK_SIZE) {
    Extent reach;
    Extent parallel;
    for (int f = first; f < std::min(count, first + BLOCK_SIZE); ++f) {
      const Bounds& b = facetBounds[f];
      reach.add(Extent{b.reach.lo, b.reach.hi});
      parallel.add(Extent{b.parallel.lo, b.parallel.hi});
    }
    blockBounds.push_back(Bounds{Box{reach.lo, reach.hi}, Box{parallel.lo, parallel.hi}});
  }
}

ShotBroadPhase::Bounds ShotBroadPhase::boundsOf(const Triangle& facet) {
  const std::array<Vector, 3>& v = facet.getVertices();
  const std::optional<Extent> face = faceRegion(facet);

  Extent reach;
  Extent parallel;
  for (int i = 0; i < 3; ++i) {
    reach.add(v[i]);
    // The edge rule's Y for beta = -1 on the edge from corner i.
    const Vector& A = v[i];
    const Vector& B = v[(i + 1) % 3];
    parallel.add(A + (B - A) * -1.0);
  }
  reach.grow(FACE_CLEARANCE);
  if (face) {
    reach.add(*face);
  }
  reach.grow(MARGIN);
  parallel.grow(EDGE_REACH + MARGIN);

  if (!face || !reach.finite() || !parallel.finite()) {
    // Nothing here can be bounded: the facet is examined on every path.
    const Box everywhere{{-INF, -INF, -INF}, {INF, INF, INF}};
    return Bounds{everywhere, everywhere};
  }
  return Bounds{Box{reach.lo, reach.hi}, Box{parallel.lo, parallel.hi}};
}

bool ShotBroadPhase::pathMeets(const Box& box, const Sweep& sweep) {
  for (int i = 0; i < 3; ++i) {
    if (sweep.hi[i] < box.lo[i] || sweep.lo[i] > box.hi[i]) {
      return false;
    }
  }
  // Slabs: the stretches of the path inside each axis's range must overlap.
  // An axis along which the path does not move was settled above.
  double enter = 0.0;
  double leave = 1.0;
  for (int i = 0; i < 3; ++i) {
    if (!sweep.moves[i]) {
      continue;
    }
    double t0 = (box.lo[i] - sweep.S[i]) * sweep.inverse[i];
    double t1 = (box.hi[i] - sweep.S[i]) * sweep.inverse[i];
    if (t0 > t1) {
      std::swap(t0, t1);
    }
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter <= leave;
}

bool ShotBroadPhase::mayTouch(const Bounds& bounds, const Sweep& sweep) {
  const Box& p = bounds.parallel;
  const Vector& q = sweep.behind;
  if (p.lo[0] <= q.x && q.x <= p.hi[0] && p.lo[1] <= q.y && q.y <= p.hi[1] && p.lo[2] <= q.z &&
      q.z <= p.hi[2]) {
    return true;
  }
  return pathMeets(bounds.reach, sweep);
}

bool ShotBroadPhase::blockMayTouch(int block, const Sweep& sweep) const {
  return sweep.all || mayTouch(blockBounds[block], sweep);
}

bool ShotBroadPhase::facetMayTouch(int facet, const Sweep& sweep) const {
  return sweep.all || mayTouch(facetBounds[facet], sweep);
}

}  // namespace brakkafell
