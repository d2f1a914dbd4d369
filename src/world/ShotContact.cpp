/*
 * Works out what a shell's straight one-step path runs into, if anything. whatStepMeets derives
 * the path once, tests the fuse, then weighs the earliest ground time against the best tank key.
 * Ground times come from three rules per facet: the face rule works on the shell's position and
 * velocity carried into the facet's frame, while the edge and corner rules measure the world-space
 * path. The broad phase only thins the list of facets examined.
 */
#include "world/ShotContact.h"

#include <algorithm>
#include <array>

#include "geometry/SegmentDistance.h"
#include "world/ShotBroadPhase.h"

namespace brakkafell {

// Members initialize in declaration order, so U must stay declared before speed, and S and E
// before D.
StepPath::StepPath(const Bullet& shell)
    : S(shell.getLoc()), U(shell.getVel()), speed(U.length()), E(shell.getNextLoc(1.0)), D(E - S) {}

std::optional<double> faceContactTime(const Triangle& facet, const Vector& p, const Vector& v) {
  // Only a shell moving down onto the facet's upper side meets its face.
  if (!(v.y < 0)) {
    return std::nullopt;
  }
  const double t = (FACE_CLEARANCE - p.y) / v.y;
  // The negated form also rejects a NaN time. A shell already below the clearance height gives a
  // negative t and is rejected too.
  if (!(LEAST_TIME <= t && t < 1)) {
    return std::nullopt;
  }
  const double xh = t * v.x + p.x;
  const double zh = t * v.z + p.z;
  const std::array<Vector, 3>& stdVertices = facet.getStdVertices();
  const double a = stdVertices[1].x;
  const double b = stdVertices[1].z;
  const double w = stdVertices[2].x;
  const double q = 1 / b;
  // The outline's x limits at depth zh: with a = 1, b = 2, w = 3 and zh = 1, left is 0.5 and right
  // is 2. For positive b and w the limits meet at zh = b and cross beyond it, so zh needs no upper
  // test.
  const double left = (q * a) * zh;
  const double right = ((a - w) * q) * zh + w;
  if (zh > 0 && xh > left && xh < right) {
    return t;
  }
  return std::nullopt;
}

std::optional<double> edgeContactTime(const Triangle& facet, const StepPath& path) {
  const std::array<Vector, 3>& vertices = facet.getVertices();
  std::optional<double> time;
  double best = -1;
  for (int i = 0; i < 3; ++i) {
    const Vector& A = vertices[i];
    const Vector& B = vertices[(i + 1) % 3];
    double alpha = 0.0;
    double beta = 0.0;
    lineLineMinimumDistance(path.S, path.E, A, B, alpha, beta);
    const Vector X = path.S + path.D * alpha;
    const Vector Y = A + (B - A) * beta;
    const double d = (Y - X).length();
    if (d < EDGE_REACH && (alpha < best || best < 0)) {
      // On a path 0.4 long, alpha 0.5 backs off to 0.5 - 0.02 / 0.4 = 0.45.
      best = alpha - EDGE_REACH / path.D.length();
      if (best < 0) {
        // Keeps best positive once an edge is accepted, so a negative best still means that none
        // has been.
        best = LEAST_TIME;
      }
      time = path.D.length() * (best / path.speed);
    }
  }
  return time;
}

std::optional<double> cornerContactTime(const Triangle& facet, const StepPath& path) {
  const std::array<Vector, 3>& vertices = facet.getVertices();
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    const Vector& C = vertices[k];
    const double s = linePointMinimumDistance(path.S, path.E, C);
    const Vector X = path.S + path.D * s;
    if ((X - C).length() <= EDGE_REACH && (s < best || best < 0)) {
      best = s;
    }
  }
  if (!(best >= 0)) {
    return std::nullopt;
  }
  // Backed off only after the loop, so corners compete by their raw parameters, unlike edges.
  best = best - CORNER_BACK_OFF / path.D.length();
  if (best < 0) {
    best = LEAST_TIME;
  }
  return (path.E - path.S).length() * (best / path.speed);
}

std::optional<double> facetContactTime(const Triangle& facet, const Bullet& shell,
                                       const StepPath& path) {
  const Vector v = shell.transformVelocity(facet.getTmatrix());
  const Vector p = shell.transformPosition(facet.getTmatrix());
  if (const std::optional<double> face = faceContactTime(facet, p, v)) {
    return face;
  }
  const std::optional<double> edge = edgeContactTime(facet, path);
  if (const std::optional<double> corner = cornerContactTime(facet, path)) {
    return corner;
  }
  return edge;
}

std::optional<double> earliestFacetContact(const Triangle* facets, int count, const Bullet& shell,
                                           const StepPath& path, const ShotBroadPhase* broadPhase) {
  std::optional<double> earliest;
  const auto examine = [&](int f) {
    const std::optional<double> time = facetContactTime(facets[f], shell, path);
    if (time && (!earliest || *time < *earliest)) {
      earliest = time;
    }
  };

  const ShotBroadPhase::Sweep sweep(path);
  // Boxes built from another array or count would rule out the wrong facets, so a mismatch falls
  // back to the full scan.
  if (broadPhase == nullptr || !broadPhase->covers(facets, count) || sweep.examinesAll()) {
    for (int f = 0; f < count; ++f) {
      examine(f);
    }
    return earliest;
  }
  for (int block = 0; block < broadPhase->blockCount(); ++block) {
    if (!broadPhase->blockMayTouch(block, sweep)) {
      continue;
    }
    const int first = block * ShotBroadPhase::BLOCK_SIZE;
    // The last block may be short: with 3872 facets, block 60 covers 3840 to 3871.
    const int last = std::min(count, first + ShotBroadPhase::BLOCK_SIZE);
    for (int f = first; f < last; ++f) {
      if (broadPhase->facetMayTouch(f, sweep)) {
        examine(f);
      }
    }
  }
  return earliest;
}

std::optional<TankContact> nearestTankInReach(const std::vector<Tank>& tanks, int numPlayers,
                                              const StepPath& path) {
  std::optional<TankContact> nearest;
  for (int i = 0; i < numPlayers; ++i) {
    if (!tanks[i].isAlive()) {
      continue;
    }
    const Vector T = tanks[i].getLoc();
    const double s = linePointMinimumDistance(path.S, path.E, T);
    const Vector X = path.D * s + path.S;
    const double dist = X.distance(T);
    if (dist < TANK_REACH) {
      // One speed serves all tanks, so keys rank them by miss distance: 0.2 at speed 4 gives 0.05.
      const double key = dist / path.speed;
      if (!nearest || key < nearest->key) {
        nearest = TankContact{i, key};
      }
    }
  }
  return nearest;
}

StepMeeting whatStepMeets(const Triangle* facets, int count, const ShotBroadPhase* broadPhase,
                          const std::vector<Tank>& tanks, int numPlayers, const Bullet& shell) {
  const StepPath path(shell);

  // A life of exactly 0 still flies this step.
  if (shell.getLife() < 0) {
    return StepMeeting{StepMeeting::Kind::FuseOut, -1, 0.0};
  }

  const std::optional<double> terrainTime =
      earliestFacetContact(facets, count, shell, path, broadPhase);

  const std::optional<TankContact> tankHit = nearestTankInReach(tanks, numPlayers, path);

  // Against a tank key of 0.05, ground at 0.04 wins, but ground at 0.05 yields to the tank.
  if (terrainTime && (!tankHit || *terrainTime < tankHit->key)) {
    return StepMeeting{StepMeeting::Kind::Ground, -1, *terrainTime};
  }
  if (tankHit) {
    return StepMeeting{StepMeeting::Kind::Tank, tankHit->seat, 0.0};
  }
  return StepMeeting{StepMeeting::Kind::Nothing, -1, 0.0};
}

}  // namespace brakkafell
