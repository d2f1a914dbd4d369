#include "shell/Controls.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "geometry/Vector.h"
#include "hud/FlightMarks.h"
#include "shell/ComputerTurns.h"
#include "shell/GameLoop.h"
#include "shell/Help.h"
#include "shell/RecordedMatch.h"
#include "shell/TurnCamera.h"

namespace brakkafell {

OrbitCamera camera;

void placeCamera() {
  glLoadIdentity();
  // The zoom steps are exact in single precision; the radius goes through it
  // once, the rest of the placement stays in double.
  const double r = static_cast<double>(static_cast<float>(camera.viewRadius));
  const Vector e(-r * std::sin(camera.phi) * std::cos(camera.theta), r * std::sin(camera.theta),
                 r * std::cos(camera.phi) * std::cos(camera.theta));
  // World up made perpendicular to the line of sight; theta stays within 80
  // degrees of the horizon, so it never vanishes.
  const Vector d = e / e.length();
  Vector up(0.0, 1.0, 0.0);
  up -= d * d.dot(up);
  up = up.normalize();
  gluLookAt(camera.camX + e.x, camera.camY + e.y, camera.camZ + e.z, camera.camX, camera.camY,
            camera.camZ, up.x, up.y, up.z);
}

void display() {
  // Before the players are known the window shows the sky (it is served and
  // exposed while the console waits).
  if (!GameWorld) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (hud) {
      hud->drawPrompt();
    }
    glutSwapBuffers();
    return;
  }
  placeCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GameWorld->display();
  if (hud) {
    FlightMarks::draw(*GameWorld);
    hud->drawMatch(*GameWorld, !again, heldExitStatus.has_value());
  }
  glutSwapBuffers();
  if (hud) {
    frameDrawn();
  }
}

std::optional<MatchOperation> operationForKey(unsigned char key) {
  switch (key) {
    case ' ':
      return MatchOperation::Fire;
    case '+':
      return MatchOperation::UpPower;
    case '-':
      return MatchOperation::DownPower;
    case '.':
      return MatchOperation::Step;
    case '2':
      return MatchOperation::DownPhi;
    case '4':
      return MatchOperation::DownTheta;
    case '6':
      return MatchOperation::UpTheta;
    case '8':
      return MatchOperation::UpPhi;
    case 'p':
      return again ? MatchOperation::Pause : MatchOperation::Resume;
    default:
      return std::nullopt;
  }
}

void performOperation(MatchOperation operation) {
  switch (operation) {
    case MatchOperation::Step:
      again = false;
      step = true;
      std::cout << "Stepping..." << std::endl;
      break;
    case MatchOperation::Pause:
    case MatchOperation::Resume:
      // Resuming arms no timer: the one chain of ticks never stopped.
      again = operation == MatchOperation::Resume;
      step = false;
      std::cout << (again ? "Resumed." : "Paused.") << std::endl;
      break;
    default:
      GameWorld->perform(operation);
      break;
  }
  matchOperationPerformed(operation);
  // The computer's and the replay's operations come with no key.
  if (hud) {
    requestFrame();
  }
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
  if (heldExitStatus) {
    std::exit(*heldExitStatus);
  }
  if (!GameWorld) {
    if (hud && key >= '0' + MIN_PLAYERS && key <= '0' + World::MAX_PLAYERS) {
      windowAnswer = key - '0';
    }
    return;
  }
  if (hud && key == TURN_VIEW_KEY) {
    showTurnView(CameraClock::now());
    requestFrame();
    return;
  }
  if (watcherTakesKey(key)) {
    requestFrame();
    return;
  }
  if (const std::optional<MatchOperation> operation = operationForKey(key)) {
    // A computer seat's barrel, power and shot are its own.
    if (isAimOrFire(*operation) && computerTurns.holdsTheControls(*GameWorld)) {
      return;
    }
    performOperation(*operation);
    requestFrame();
    return;
  }
  if (hud && std::string_view("aAsSdDzZ").find(static_cast<char>(key)) != std::string_view::npos) {
    cameraTakenByPlayer();
  }
  switch (key) {
    case 'A':
      camera.camX -= OrbitCamera::CAM_INCREMENT;
      break;
    case 'D':
      camera.camZ -= OrbitCamera::CAM_INCREMENT;
      break;
    case 'S':
      camera.camY -= OrbitCamera::CAM_INCREMENT;
      break;
    case 'Z':
      if (hud) {
        camera.viewRadius = std::min(camera.viewRadius * OrbitCamera::HUD_ZOOM_FACTOR,
                                     OrbitCamera::HUD_MAX_VIEW_RADIUS);
        break;
      }
      camera.viewRadius += OrbitCamera::ZOOM_INCREMENT;
      break;
    case 'a':
      camera.camX += OrbitCamera::CAM_INCREMENT;
      break;
    case 'd':
      camera.camZ += OrbitCamera::CAM_INCREMENT;
      break;
    case 's':
      camera.camY += OrbitCamera::CAM_INCREMENT;
      break;
    case 'z':
      if (hud) {
        camera.viewRadius = std::max(camera.viewRadius / OrbitCamera::HUD_ZOOM_FACTOR,
                                     OrbitCamera::MIN_VIEW_RADIUS);
        break;
      }
      camera.viewRadius -= OrbitCamera::ZOOM_INCREMENT;
      if (camera.viewRadius < OrbitCamera::MIN_VIEW_RADIUS) {
        camera.viewRadius = OrbitCamera::MIN_VIEW_RADIUS;
      }
      break;
    default:
      help();
      helpKeyPressed();
      break;
  }
  requestFrame();
}

void motion(int x, int y) {
  // A drag starting far from where the last one ended (or the very first
  // event) only re-anchors, so the camera never jumps.
  if (camera.currX > 0) {
    const int dx = x - camera.currX;
    const int dy = y - camera.currY;
    if (std::abs(dx) < camera.width / 6 && std::abs(dy) < camera.height / 6) {
      if (hud) {
        cameraTakenByPlayer();
        camera.phi += dx * OrbitCamera::HUD_DRAG_RATE;
        camera.theta += dy * OrbitCamera::HUD_DRAG_RATE;
      } else {
        camera.phi += (static_cast<double>(dx) / camera.width) * PI;
        camera.theta += (static_cast<double>(dy) / camera.height) * PI;
      }
      if (camera.theta < -OrbitCamera::THETA_LIMIT) {
        camera.theta = -OrbitCamera::THETA_LIMIT;
      } else if (camera.theta > OrbitCamera::THETA_LIMIT) {
        camera.theta = OrbitCamera::THETA_LIMIT;
      }
    }
  }
  camera.currX = x;
  camera.currY = y;
  requestFrame();
}

}  // namespace brakkafell
