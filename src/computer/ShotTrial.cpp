/*
 * Flies shells over a snapshot of the match. fire runs the full rules until a step meets
 * something; flyFree leaves the ground out and records how close the shell came to one tank. Both
 * shorten the fuse first, then test the step ahead, and move the shell only when that step met
 * nothing.
 */
#include "computer/ShotTrial.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "combatants/Bullet.h"
#include "geometry/SegmentDistance.h"

namespace brakkafell {

namespace {

// Room for rounding below the tanks' reach.
constexpr double FLOOR_MARGIN = 1e-6;

}  // namespace

ShotTrial::ShotTrial(const World& world)
    : grid(world.getGrid()),
      gridSize(world.getGridSize()),
      broadPhase(world.getBroadPhase()),
      numPlayers(world.getNumPlayers()),
      tankFloor(std::numeric_limits<double>::infinity()) {
  // Dead tanks are copied too, so that an index into tanks is the seat number. Only living ones
  // lower the floor; with none alive it stays infinite.
  for (int i = 0; i < numPlayers; ++i) {
    tanks.push_back(world.getTank(i));
    if (tanks.back().isAlive()) {
      tankFloor = std::min(tankFloor, tanks.back().getLoc().y - TANK_REACH - FLOOR_MARGIN);
    }
  }
}

ShotTrial::Outcome ShotTrial::fire(const Tank& shooter) const {
  const std::unique_ptr<Bullet> shell = shooter.launch();
  // The loop has no limit of its own: it ends when a step reports anything but Nothing, a spent
  // fuse included.
  for (int steps = 0;; ++steps) {
    shell->decrementLife();
    const StepMeeting meeting =
        whatStepMeets(grid, gridSize, broadPhase, tanks, numPlayers, *shell);
    if (meeting.kind == StepMeeting::Kind::Nothing) {
      shell->move(1.0);
      continue;
    }
    Vector end = shell->getLoc();
    if (meeting.kind == StepMeeting::Kind::Ground) {
      // Where along this step the ground was met.
      end = end + shell->getVel() * std::clamp(meeting.time, 0.0, 1.0);
    }
    return Outcome{meeting.kind, meeting.seat, end, steps};
  }
}

ShotTrial::FreeFlight ShotTrial::flyFree(const Tank& shooter, int watched) const {
  const std::unique_ptr<Bullet> shell = shooter.launch();
  const Vector target = tanks[watched].getLoc();
  FreeFlight flight{-1, std::numeric_limits<double>::infinity()};
  for (;;) {
    shell->decrementLife();
    const StepPath path(*shell);
    // A spent fuse returns before this step is measured, so nearest covers the earlier steps only.
    if (shell->getLife() < 0) {
      return flight;
    }
    // s places the point of this step's path closest to the watched centre. It is measured before
    // the hit test, so the step that meets a tank counts as well.
    const double s = linePointMinimumDistance(path.S, path.E, target);
    flight.nearest = std::min(flight.nearest, (path.D * s + path.S).distance(target));
    if (const std::optional<TankContact> hit = nearestTankInReach(tanks, numPlayers, path)) {
      flight.seat = hit->seat;
      return flight;
    }
    // Both conditions are needed: a shell below the floor that still rises may yet climb to a
    // tank.
    if (path.U.y < 0 && path.S.y < tankFloor) {
      // Falling and below every tank: nothing more to meet.
      return flight;
    }
    shell->move(1.0);
  }
}

}  // namespace brakkafell
