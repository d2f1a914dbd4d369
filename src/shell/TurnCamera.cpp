/*
 * Moves the orbit camera along a glide from where it stands to the current turn's view. On each
 * tick follow() may start a glide, then places the camera on it and drops it once it has ended.
 */
#include "shell/TurnCamera.h"

#include "camera/TurnView.h"

namespace brakkafell {

namespace {

CameraPose poseOf(const OrbitCamera& camera) {
  CameraPose pose;
  pose.theta = camera.theta;
  pose.phi = camera.phi;
  pose.radius = camera.viewRadius;
  pose.lookAt = Vector(camera.camX, camera.camY, camera.camZ);
  return pose;
}

void place(const CameraPose& pose, OrbitCamera& camera) {
  camera.theta = pose.theta;
  camera.phi = pose.phi;
  camera.viewRadius = pose.radius;
  camera.camX = pose.lookAt.x;
  camera.camY = pose.lookAt.y;
  camera.camZ = pose.lookAt.z;
}

}  // namespace

void TurnCamera::glideToTurn(const World& world, Clock::time_point now, const OrbitCamera& camera) {
  glide = CameraGlide(poseOf(camera), TurnView::frame(world), now);
  // Noted as the glide starts, so a glide the player stops is not started again for the same turn.
  framedSeat = world.getCurrentPlayer();
}

bool TurnCamera::follow(const World& world, Clock::time_point now, OrbitCamera& camera,
                        FrameRequests& frames) {
  if (world.getTanksLeft() <= 1) {
    glide.reset();
    return false;
  }
  const bool newTurn = world.getCurrentPlayer() != framedSeat;
  // With no landing noted there is nothing to hold for. A landing 500 ms ago still delays the
  // glide; one 900 ms ago does not.
  const bool landingSeen = !landedAt || now - *landedAt >= LANDING_HOLD;
  if (newTurn && !world.isBulletActive() && landingSeen) {
    glideToTurn(world, now, camera);
  }
  if (!glide) {
    return false;
  }
  place(glide->at(now), camera);
  frames.somethingChanged();
  // Checked after placing, so the final pose is also applied and its frame requested.
  if (!glide->movingAt(now)) {
    glide.reset();
  }
  return true;
}

void TurnCamera::showTurnView(const World& world, Clock::time_point now,
                              const OrbitCamera& camera) {
  landedAt.reset();
  glideToTurn(world, now, camera);
}

}  // namespace brakkafell
