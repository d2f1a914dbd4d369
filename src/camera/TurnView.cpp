#include "camera/TurnView.h"

#include <cmath>
#include <optional>

namespace brakkafell {

namespace {

Vector along(const Vector& v) {
  return Vector(v.x, 0.0, v.z);
}

// Half-way up the tank: what the picture must hold of it.
constexpr double TANK_MIDDLE = 0.1;

}  // namespace

int TurnView::likelyTarget(const World& world, int seat) {
  const Tank& shooter = world.getTank(seat);
  const Vector bearing = along(shooter.aimDirection());
  const bool pointsAlong = bearing.length() > 1e-6;
  int best = -1;
  double bestScore = 0;
  for (int other = 0; other < world.getNumPlayers(); ++other) {
    const Tank& enemy = world.getTank(other);
    if (other == seat || !enemy.isAlive()) {
      continue;
    }
    const Vector to = along(enemy.getLoc() - shooter.getLoc());
    const double distance = to.length();
    // Along a bearing: the smallest angle off it; straight up: the nearest.
    const double score = pointsAlong && distance > 1e-9
                             ? -to.dot(bearing) / (distance * bearing.length())
                             : distance;
    if (best < 0 || score < bestScore) {
      best = other;
      bestScore = score;
    }
  }
  return best;
}

bool TurnView::shows(const CameraPose& pose, const Vector& point, double margin) {
  const Vector eye = pose.eye();
  const Vector forward = (pose.lookAt - eye).normalize();
  Vector up(0.0, 1.0, 0.0);
  up -= forward * forward.dot(up);
  up = up.normalize();
  const Vector right = forward.cross(up);
  const Vector to = point - eye;
  const double depth = to.dot(forward);
  if (depth < NEAR_PLANE) {
    return false;
  }
  const double halfSpan = std::tan(FIELD_OF_VIEW / 2) * depth * (1.0 - margin);
  return std::abs(to.dot(right)) <= halfSpan && std::abs(to.dot(up)) <= halfSpan;
}

CameraPose TurnView::frame(const World& world) {
  const int seat = world.getCurrentPlayer();
  const Tank& tank = world.getTank(seat);
  const Vector at = tank.getLoc() + Vector(0.0, TANK_MIDDLE, 0.0);
  const Vector tip = tank.getLoc() + tank.aimDirection() * Tank::BARREL_LENGTH;
  // The power bar's top over the tank: the power is read there.
  const Vector bar =
      tank.getLoc() + Vector(0.0, Tank::POWER_BAR_OFFSET + Tank::POWER_BAR_HEIGHT, 0.0);
  const int target = likelyTarget(world, seat);
  // With no enemy left, a look along the barrel (or across the field).
  Vector toward = target >= 0 ? world.getTank(target).getLoc() - tank.getLoc()
                              : along(tank.aimDirection()) * 4.0;
  if (along(toward).length() < 1e-6) {
    toward = Vector(3.0, 0.0, 3.0);
  }
  const Vector enemy = at + toward;
  const Vector heading = along(toward).normalize();

  CameraPose pose;
  // The eye's offset from the look-at point points away from the enemy.
  pose.phi = std::atan2(heading.x, -heading.z);
  pose.lookAt = at + toward * LOOK_SHARE;
  const Vector foot = tank.getLoc() + Vector(0.0, tank.getRadius(), 0.0);
  std::optional<CameraPose> first;
  for (pose.theta = ELEVATION; pose.theta <= HIGHEST + 1e-9; pose.theta += ELEVATION_STEP) {
    // The nearest eye that holds the tank, its barrel, its power bar and the
    // enemy.
    const double shortest = (pose.lookAt - at).length() + 2.0;
    for (pose.radius = shortest; pose.radius < 80.0; pose.radius *= 1.08) {
      if (shows(pose, at, MARGIN) && shows(pose, tip, MARGIN) && shows(pose, bar, MARGIN) &&
          shows(pose, enemy, MARGIN) &&
          (pose.eye() - at).length() > NEAR_PLANE + Tank::BARREL_LENGTH) {
        break;
      }
    }
    // The top of the tank, where its barrel stands, and the barrel's tip in
    // sight over the ground.
    if (!hidden(world, pose.eye(), foot) && !hidden(world, pose.eye(), tip)) {
      return pose;
    }
    first = first ? first : pose;
  }
  // Hidden from every height: the view from the usual one.
  return *first;
}

bool TurnView::hidden(const World& world, const Vector& eye, const Vector& point) {
  constexpr double SPACING = 0.05;
  constexpr double LEFT_OUT = 0.3;
  const double extent = (Terrain::COLS - 1) / 3.0;
  const Vector way = point - eye;
  const double length = way.length();
  for (double along = 0; along < length - LEFT_OUT; along += SPACING) {
    const Vector at = eye + way * (along / length);
    const bool overTheField = at.x >= 0 && at.z >= 0 && at.x <= extent && at.z <= extent;
    if (overTheField && at.y < world.getTerrain().heightAt(at.x, at.z)) {
      return true;
    }
  }
  return false;
}

}  // namespace brakkafell
