#pragma once

namespace brakkafell {

// The orbit camera and the drag state. The eye sits viewRadius away from the
// look-at point (camX, camY, camZ), raised by theta above it and turned by phi
// around the vertical axis.
namespace camera {

constexpr double INIT_CAM_X = -3.0;
constexpr double INIT_CAM_Y = 11.0;
constexpr double INIT_CAM_Z = -3.0;
constexpr double INIT_VIEW_RADIUS = 0.5;
// Pan step of the look-at point along a world axis.
constexpr double CAM_INCREMENT = 0.5;
constexpr double ZOOM_INCREMENT = 1.0;
constexpr double MIN_VIEW_RADIUS = 0.5;
// 80 degrees (4 PI / 9): the line of sight never turns vertical.
constexpr double THETA_LIMIT = 1.3962634013333333;
// Size of the window at start; drags are measured against it for good.
constexpr int REFERENCE_WIDTH = 400;
constexpr int REFERENCE_HEIGHT = 400;

extern double theta;
extern double phi;
extern double viewRadius;
extern double camX;
extern double camY;
extern double camZ;
// Reference size for drags: a drag across it turns the camera by PI, and a
// jump of a sixth of it or more only re-anchors the drag.
extern int width;
extern int height;
// Pointer at the last drag event; -1 before the first one.
extern int currX;
extern int currY;

}  // namespace camera

// Sets the model-view matrix to look from the eye at the look-at point.
void placeCamera();

// The GLUT display callback: camera, clear, the match, swap.
void display();

// The GLUT keyboard callback: one action per key (case matters), then a
// redisplay. Keys without an action print the controls screen. Does nothing
// at all before the match exists.
void keyboard(unsigned char key, int x, int y);

// The GLUT motion callback (pointer moved with a button held): orbits the
// camera, then a redisplay.
void motion(int x, int y);

}  // namespace brakkafell
