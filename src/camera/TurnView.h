#pragma once

#include "camera/CameraPose.h"
#include "geometry/Vector.h"
#include "world/World.h"

namespace brakkafell {

// The view that serves a turn: from behind and above the tank whose turn it
// is, looking towards the enemy it most likely aims at, both in the picture
// and the tank near enough for its barrel to show. Reads the match only.
class TurnView {
 public:
  // The window's fixed projection: 45 degrees, aspect 1, near plane at 1.
  static constexpr double FIELD_OF_VIEW = 0.7853981633974483;
  static constexpr double NEAR_PLANE = 1.0;
  // How far along the way to the enemy the camera looks (0 the tank, 1 the
  // enemy): a little short of half, so that the tank in front gets more of
  // the picture.
  static constexpr double LOOK_SHARE = 0.4;
  // The eye's height over the look-at point: 27 degrees, enough to see the
  // ground between the two.
  static constexpr double ELEVATION = 0.47;
  // Share of the picture's half-width kept free at its edges: clear of the
  // display's bands even at 320 x 240.
  static constexpr double MARGIN = 0.22;
  // Farthest the eye may be from the tank: at 400 pixels the 0.5-long
  // barrel is then still 20 pixels long.
  static constexpr double BARREL_DISTANCE = 12.0;
  // Where the ground between the eye and the tank hides it (a ridge, or the
  // field's edge with the eye beyond it), the eye rises by this much at a
  // time, up to HIGHEST; hidden from every height, the usual view stays.
  static constexpr double ELEVATION_STEP = 0.1;
  static constexpr double HIGHEST = 1.2;

  // The living enemy the seat's barrel points nearest to (along the ground),
  // or its nearest one while the barrel points straight up; -1 when no enemy
  // is left.
  static int likelyTarget(const World& world, int seat);
  // The view for the current turn.
  static CameraPose frame(const World& world);
  // Whether the point is in the picture the pose gives, margin (a share of
  // the half-width) inside its edges, and in front of the near plane.
  static bool shows(const CameraPose& pose, const Vector& point, double margin);
  // Whether the ground lies between the eye and the point (the last 0.3
  // units before the point left out: the ground the tank stands on).
  static bool hidden(const World& world, const Vector& eye, const Vector& point);
};

}  // namespace brakkafell
