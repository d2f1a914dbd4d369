#pragma once

#include "geometry/Constants.h"

namespace brakkafell {

// The orbit camera and the drag state. The eye sits viewRadius away from the
// look-at point (camX, camY, camZ), raised by theta above it and turned by phi
// around the vertical axis. A new value is the camera at start.
struct OrbitCamera {
  // Starting elevation above the look-at point (30 degrees) and azimuth
  // around the vertical axis (135 degrees).
  static constexpr double VIEW_THETA = PI / 6;
  static constexpr double VIEW_PHI = 3 * PI / 4;
  static constexpr double INIT_CAM_X = -3.0;
  static constexpr double INIT_CAM_Y = 11.0;
  static constexpr double INIT_CAM_Z = -3.0;
  static constexpr double INIT_VIEW_RADIUS = 0.5;
  // Pan step of the look-at point along a world axis.
  static constexpr double CAM_INCREMENT = 0.5;
  static constexpr double ZOOM_INCREMENT = 1.0;
  static constexpr double MIN_VIEW_RADIUS = 0.5;
  // 80 degrees (4 PI / 9): the line of sight never turns vertical.
  static constexpr double THETA_LIMIT = 1.3962634013333333;
  // With the in-window display: a drag turns the camera by 0.2 degrees a
  // pixel (a deliberate 100-pixel stroke turns it by 20 degrees, the whole
  // field in a sweep of the hand across the window), and each zoom key
  // moves the eye by a quarter of its distance (from nearest to farthest in
  // under twenty presses, or a second of the key held), up to where the
  // whole field fits the picture.
  static constexpr double HUD_DRAG_RATE = PI / 900;
  static constexpr double HUD_ZOOM_FACTOR = 1.25;
  static constexpr double HUD_MAX_VIEW_RADIUS = 40.0;
  // Size of the window at start; drags are measured against it for good.
  static constexpr int REFERENCE_WIDTH = 400;
  static constexpr int REFERENCE_HEIGHT = 400;

  double theta = VIEW_THETA;
  double phi = VIEW_PHI;
  double viewRadius = INIT_VIEW_RADIUS;
  double camX = INIT_CAM_X;
  double camY = INIT_CAM_Y;
  double camZ = INIT_CAM_Z;
  // Reference size for drags: a drag across it turns the camera by PI, and a
  // jump of a sixth of it or more only re-anchors the drag.
  int width = REFERENCE_WIDTH;
  int height = REFERENCE_HEIGHT;
  // Pointer at the last drag event; -1 before the first one.
  int currX = -1;
  int currY = -1;
  // Drags and zoom at the in-window display's rates (HUD_DRAG_RATE,
  // HUD_ZOOM_FACTOR).
  bool handRates = false;

  // Sets the model-view matrix to look from the eye at the look-at point.
  void place() const;
  // The pointer moved with a button held: turns the camera.
  void drag(int x, int y);
  // The pan and zoom keys: moves the camera and true for one of them.
  bool key(unsigned char key);
};

}  // namespace brakkafell
