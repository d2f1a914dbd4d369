#include "shell/OrbitCamera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "geometry/Vector.h"

namespace brakkafell {

void OrbitCamera::place() const {
  glLoadIdentity();
  // The zoom steps are exact in single precision; the radius goes through it
  // once, the rest of the placement stays in double.
  const double r = static_cast<double>(static_cast<float>(viewRadius));
  const Vector e(-r * std::sin(phi) * std::cos(theta), r * std::sin(theta),
                 r * std::cos(phi) * std::cos(theta));
  // World up made perpendicular to the line of sight; theta stays within 80
  // degrees of the horizon, so it never vanishes.
  const Vector d = e / e.length();
  Vector up(0.0, 1.0, 0.0);
  up -= d * d.dot(up);
  up = up.normalize();
  gluLookAt(camX + e.x, camY + e.y, camZ + e.z, camX, camY, camZ, up.x, up.y, up.z);
}

void OrbitCamera::drag(int x, int y) {
  // A drag starting far from where the last one ended (or the very first
  // event) only re-anchors, so the camera never jumps.
  if (currX > 0) {
    const int dx = x - currX;
    const int dy = y - currY;
    if (std::abs(dx) < width / 6 && std::abs(dy) < height / 6) {
      if (handRates) {
        phi += dx * HUD_DRAG_RATE;
        theta += dy * HUD_DRAG_RATE;
      } else {
        phi += (static_cast<double>(dx) / width) * PI;
        theta += (static_cast<double>(dy) / height) * PI;
      }
      if (theta < -THETA_LIMIT) {
        theta = -THETA_LIMIT;
      } else if (theta > THETA_LIMIT) {
        theta = THETA_LIMIT;
      }
    }
  }
  currX = x;
  currY = y;
}

bool OrbitCamera::key(unsigned char key) {
  switch (key) {
    case 'A':
      camX -= CAM_INCREMENT;
      return true;
    case 'D':
      camZ -= CAM_INCREMENT;
      return true;
    case 'S':
      camY -= CAM_INCREMENT;
      return true;
    case 'Z':
      viewRadius = handRates ? std::min(viewRadius * HUD_ZOOM_FACTOR, HUD_MAX_VIEW_RADIUS)
                             : viewRadius + ZOOM_INCREMENT;
      return true;
    case 'a':
      camX += CAM_INCREMENT;
      return true;
    case 'd':
      camZ += CAM_INCREMENT;
      return true;
    case 's':
      camY += CAM_INCREMENT;
      return true;
    case 'z':
      viewRadius = handRates ? viewRadius / HUD_ZOOM_FACTOR : viewRadius - ZOOM_INCREMENT;
      if (viewRadius < MIN_VIEW_RADIUS) {
        viewRadius = MIN_VIEW_RADIUS;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace brakkafell
