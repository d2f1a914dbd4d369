#include "shell/TurnCamera.h"

#include <optional>

#include "camera/CameraGlide.h"
#include "camera/TurnView.h"
#include "shell/Controls.h"
#include "shell/GameLoop.h"

namespace brakkafell {

namespace {

std::optional<CameraGlide> glide;
// The seat whose turn the camera last turned to; -1 before the first.
int framedSeat = -1;
std::optional<CameraClock::time_point> landedAt;

CameraPose currentPose() {
  CameraPose pose;
  pose.theta = camera.theta;
  pose.phi = camera.phi;
  pose.radius = camera.viewRadius;
  pose.lookAt = Vector(camera.camX, camera.camY, camera.camZ);
  return pose;
}

void place(const CameraPose& pose) {
  camera.theta = pose.theta;
  camera.phi = pose.phi;
  camera.viewRadius = pose.radius;
  camera.camX = pose.lookAt.x;
  camera.camY = pose.lookAt.y;
  camera.camZ = pose.lookAt.z;
}

void glideToTurn(CameraClock::time_point now) {
  glide = CameraGlide(currentPose(), TurnView::frame(*GameWorld), now);
  framedSeat = GameWorld->getCurrentPlayer();
}

}  // namespace

bool followTurn(CameraClock::time_point now) {
  if (!GameWorld || GameWorld->getTanksLeft() <= 1) {
    glide.reset();
    return false;
  }
  const bool newTurn = GameWorld->getCurrentPlayer() != framedSeat;
  const bool landingSeen = !landedAt || now - *landedAt >= LANDING_HOLD;
  if (newTurn && !GameWorld->isBulletActive() && landingSeen) {
    glideToTurn(now);
  }
  if (!glide) {
    return false;
  }
  place(glide->at(now));
  if (!glide->movingAt(now)) {
    glide.reset();
  }
  return true;
}

void shellLanded(CameraClock::time_point now) {
  landedAt = now;
}

void showTurnView(CameraClock::time_point now) {
  if (GameWorld) {
    landedAt.reset();
    glideToTurn(now);
  }
}

void cameraTakenByPlayer() {
  glide.reset();
}

void resetTurnCamera() {
  glide.reset();
  framedSeat = -1;
  landedAt.reset();
}

}  // namespace brakkafell
