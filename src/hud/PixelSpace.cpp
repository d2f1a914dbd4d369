/*
 * Switches OpenGL to window pixels and back, and works out where a marker of a world point belongs
 * on the screen. beginPixels pushes attributes and both matrices, and endPixels pops them, so the
 * two must be paired. markerTowards reads the matrices in force, so it has to run while the
 * camera's are loaded, outside such a pair.
 */
#include "hud/PixelSpace.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace brakkafell {

void beginPixels() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit is one pixel, and the depth range holds the z of 0 that flat vertices have.
  glOrtho(0.0, v[2], 0.0, v[3], -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void endPixels() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  // The pushed attributes leave out the matrix mode, so modelview is the mode left current.
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

std::optional<HudMarker> markerTowards(const Vector& point, const Box& field, double inset,
                                       double size) {
  std::array<GLdouble, 16> modelview{};
  std::array<GLdouble, 16> projection{};
  std::array<GLint, 4> view{};
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  glGetIntegerv(GL_VIEWPORT, view.data());
  const Vector& at = point;
  GLdouble x = 0;
  GLdouble y = 0;
  GLdouble z = 0;
  if (gluProject(at.x, at.y, at.z, modelview.data(), projection.data(), view.data(), &x, &y, &z) ==
      GL_FALSE) {
    return std::nullopt;
  }
  // Whether the point lies in front of the eye: its depth in eye space.
  const double eyeZ =
      modelview[2] * at.x + modelview[6] * at.y + modelview[10] * at.z + modelview[14];
  // The eye looks along negative z.
  const bool inFront = eyeZ < 0;
  const double width = field.width();
  const double height = field.height();
  const double middleX = field.left + width / 2;
  const double middleY = field.bottom + height / 2;
  if (inFront && x >= field.left && x < field.right && y >= field.bottom && y < field.top) {
    return HudMarker{x, y, 0.0, -1.0, false};
  }
  // Behind the eye the projection comes out mirrored through the centre.
  double dx = x - middleX;
  double dy = y - middleY;
  if (!inFront) {
    dx = -dx;
    dy = -dy;
  }
  const double length = std::hypot(dx, dy);
  if (length > 0) {
    dx /= length;
    dy /= length;
  } else {
    // Straight behind the eye there is no direction to scale, so down is chosen.
    dy = -1;
  }
  // Where the ray from the centre meets the inset edge.
  const double reachX = dx != 0 ? (width / 2 - inset) / std::abs(dx) : 1e9;
  const double reachY = dy != 0 ? (height / 2 - inset) / std::abs(dy) : 1e9;
  // The nearer edge wins. In an 800 by 600 field with inset 20, direction (0.8, 0.6) gives 475 and
  // 466.7, so the top edge is met first. An inset beyond half the field gives 0.
  const double reach = std::max(0.0, std::min(reachX, reachY));
  return HudMarker{middleX + dx * (reach + size), middleY + dy * (reach + size), dx, dy, true};
}

}  // namespace brakkafell
