#include "shell/Controls.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

#include "geometry/Constants.h"
#include "geometry/Vector.h"
#include "shell/GameLoop.h"
#include "shell/Help.h"

namespace brakkafell {

namespace camera {

double theta = VIEW_THETA;
double phi = VIEW_PHI;
double viewRadius = INIT_VIEW_RADIUS;
double camX = INIT_CAM_X;
double camY = INIT_CAM_Y;
double camZ = INIT_CAM_Z;
int width = REFERENCE_WIDTH;
int height = REFERENCE_HEIGHT;
int currX = -1;
int currY = -1;

}  // namespace camera

void placeCamera() {
  using namespace camera;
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

void display() {
  // Before the players are known there is nothing to draw (the window may be
  // exposed while the console waits).
  if (!GameWorld) {
    return;
  }
  placeCamera();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GameWorld->display();
  glutSwapBuffers();
}

void keyboard(unsigned char key, int /*x*/, int /*y*/) {
  using namespace camera;
  if (!GameWorld) {
    return;
  }
  switch (key) {
    case ' ':
      GameWorld->fire();
      break;
    case '+':
      GameWorld->upPower();
      break;
    case '-':
      GameWorld->downPower();
      break;
    case '.':
      again = false;
      step = true;
      std::cout << "Stepping..." << std::endl;
      break;
    case '2':
      GameWorld->downPhi();
      break;
    case '4':
      GameWorld->downTheta();
      break;
    case '6':
      GameWorld->upTheta();
      break;
    case '8':
      GameWorld->upPhi();
      break;
    case 'A':
      camX -= CAM_INCREMENT;
      break;
    case 'D':
      camZ -= CAM_INCREMENT;
      break;
    case 'S':
      camY -= CAM_INCREMENT;
      break;
    case 'Z':
      viewRadius += ZOOM_INCREMENT;
      break;
    case 'a':
      camX += CAM_INCREMENT;
      break;
    case 'd':
      camZ += CAM_INCREMENT;
      break;
    case 'p':
      // Resuming arms no timer: the one chain of ticks never stopped.
      again = !again;
      step = false;
      std::cout << (again ? "Resumed." : "Paused.") << std::endl;
      break;
    case 's':
      camY += CAM_INCREMENT;
      break;
    case 'z':
      viewRadius -= ZOOM_INCREMENT;
      if (viewRadius < MIN_VIEW_RADIUS) {
        viewRadius = MIN_VIEW_RADIUS;
      }
      break;
    default:
      help();
      break;
  }
  glutPostRedisplay();
}

void motion(int x, int y) {
  using namespace camera;
  // A drag starting far from where the last one ended (or the very first
  // event) only re-anchors, so the camera never jumps.
  if (currX > 0) {
    const int dx = x - currX;
    const int dy = y - currY;
    if (std::abs(dx) < width / 6 && std::abs(dy) < height / 6) {
      phi += (static_cast<double>(dx) / width) * PI;
      theta += (static_cast<double>(dy) / height) * PI;
      if (theta < -THETA_LIMIT) {
        theta = -THETA_LIMIT;
      } else if (theta > THETA_LIMIT) {
        theta = THETA_LIMIT;
      }
    }
  }
  currX = x;
  currY = y;
  glutPostRedisplay();
}

}  // namespace brakkafell
