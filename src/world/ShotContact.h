#pragma once

#include <optional>
#include <vector>

#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "geometry/Vector.h"
#include "terrain/Triangle.h"

namespace brakkafell {

class ShotBroadPhase;

// What one step of the shell's flight can touch, decided on the straight path
// it would travel in that step. These functions read their arguments only, so
// each rule can be checked on a lone facet or tank.
//
// Contact times are fractions of the step (S at 0, E at 1):
//   face:   in the facet's frame the centre comes down to FACE_CLEARANCE above
//           the plane at t = (0.0201 - py) / vy, strictly inside the outline;
//   edge:   the path passes within EDGE_REACH of an edge; the time backs off by
//           the reach along the path;
//   corner: the path passes within reach of a corner; its time replaces the
//           edge time of the same facet;
//   tank:   the path passes within TANK_REACH of a living tank's centre, keyed
//           by the miss distance over the speed.

// Collision reach, in world units or fractions of a step.
constexpr double FACE_CLEARANCE = 0.0201;  // BULLET_RADIUS + EPSILON
constexpr double EDGE_REACH = 0.02;        // BULLET_RADIUS
constexpr double CORNER_BACK_OFF = 0.0201;
constexpr double LEAST_TIME = 0.0001;  // EPSILON
constexpr double TANK_REACH = 0.2701;  // TANK_RADIUS + BULLET_RADIUS + EPSILON

// This step's path, computed once per step.
struct StepPath {
  explicit StepPath(const Bullet& shell);

  Vector S;  // where the shell is
  Vector U;  // its velocity
  double speed;
  Vector E;  // where free flight takes it
  Vector D;  // E - S
};

// Face contact from the shell's position p and velocity v in the facet's frame.
std::optional<double> faceContactTime(const Triangle& facet, const Vector& p, const Vector& v);

// Edge contact, edges 0-1, 1-2, 2-0. Each edge is compared with the time the
// edge before it backed off to, not with its raw parameter; the segment
// routine's parallel answer (-1, -1) counts like any other.
std::optional<double> edgeContactTime(const Triangle& facet, const StepPath& path);

// Corner contact: the nearest-to-start corner within reach, backed off.
std::optional<double> cornerContactTime(const Triangle& facet, const StepPath& path);

// The facet's contact time: the face's if there is one; otherwise the
// corners' if any, even when an edge was met earlier; otherwise the edges'.
std::optional<double> facetContactTime(const Triangle& facet, const Bullet& shell,
                                       const StepPath& path);

// The earliest contact time of the facets, examined in index order; ties keep
// the earlier facet. With a broad phase built from these same facets, the
// facets it rules out are left out and the answer is the same to the bit;
// without one (nullptr), every facet is examined.
std::optional<double> earliestFacetContact(const Triangle* facets, int count, const Bullet& shell,
                                           const StepPath& path, const ShotBroadPhase* broadPhase);

struct TankContact {
  int seat;
  double key;  // miss distance over speed
};

// The living tank among the first numPlayers whose centre the path passes
// most closely within reach; ties go to the lower seat.
std::optional<TankContact> nearestTankInReach(const std::vector<Tank>& tanks, int numPlayers,
                                              const StepPath& path);

// What one step of the flight meets, the fuse having been shortened for it:
// the fuse runs out (tested before any contact), the ground (strictly earlier
// than any tank's key), a tank (the nearest in reach; equal values go to the
// tank), or nothing, and the shell flies on. The World acts on the answer;
// a computer seat asks the same question of its trial shots.
struct StepMeeting {
  enum class Kind { Nothing, FuseOut, Ground, Tank };
  Kind kind;
  int seat;     // the tank met, for Kind::Tank; otherwise -1
  double time;  // the ground's contact time, for Kind::Ground; otherwise 0
};

StepMeeting whatStepMeets(const Triangle* facets, int count, const ShotBroadPhase* broadPhase,
                          const std::vector<Tank>& tanks, int numPlayers, const Bullet& shell);

}  // namespace brakkafell
