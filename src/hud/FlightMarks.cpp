#include "hud/FlightMarks.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace brakkafell {

namespace {

// The ground's height under (x, z), between the height map's points.
double groundAt(const Terrain& terrain, double x, double z) {
  const double* map = terrain.getMap();
  const double column = std::clamp(x * 3.0, 0.0, Terrain::COLS - 1.001);
  const double row = std::clamp(z * 3.0, 0.0, Terrain::ROWS - 1.001);
  const int j = static_cast<int>(column);
  const int i = static_cast<int>(row);
  const double u = column - j;
  const double v = row - i;
  const auto h = [map](int r, int c) { return map[r * Terrain::COLS + c]; };
  return (h(i, j) * (1 - u) + h(i, j + 1) * u) * (1 - v) +
         (h(i + 1, j) * (1 - u) + h(i + 1, j + 1) * u) * v;
}

// A point of the world in window pixels, and whether it lies in front of
// the eye.
struct OnScreen {
  double x;
  double y;
  bool inFront;
  int width;
  int height;

  bool inside() const { return inFront && x >= 0 && x < width && y >= 0 && y < height; }
};

OnScreen project(const Vector& point) {
  std::array<GLdouble, 16> modelview{};
  std::array<GLdouble, 16> projection{};
  std::array<GLint, 4> view{};
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  glGetIntegerv(GL_VIEWPORT, view.data());
  OnScreen s{0, 0, false, view[2], view[3]};
  GLdouble z = 0;
  gluProject(point.x, point.y, point.z, modelview.data(), projection.data(), view.data(), &s.x,
             &s.y, &z);
  s.inFront =
      modelview[2] * point.x + modelview[6] * point.y + modelview[10] * point.z + modelview[14] < 0;
  return s;
}

// Window pixels from the bottom left, with nothing depth tested, for draw.
template <typename Draw>
void inPixels(int width, int height, Draw draw) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  draw();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void colour(const Vector& c) {
  glColor3d(c.x, c.y, c.z);
}

}  // namespace

void FlightMarks::draw(const World& world) {
  drawBearing(world);
  drawShell(world);
}

void FlightMarks::drawBearing(const World& world) {
  const Tank& tank = world.getTank(world.getCurrentPlayer());
  const Vector aim = tank.aimDirection();
  const double along = std::hypot(aim.x, aim.z);
  if (!tank.isAlive() || world.isBulletActive() || along < 1e-6) {
    return;
  }
  constexpr int PIECES = 24;
  constexpr double LIFT = 0.04;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glLineWidth(BEARING_WIDTH);
  colour(tank.getColor());
  glBegin(GL_LINE_STRIP);
  for (int k = 0; k <= PIECES; ++k) {
    const double d = BEARING_LENGTH * k / PIECES;
    const double x = tank.getLoc().x + aim.x / along * d;
    const double z = tank.getLoc().z + aim.z / along * d;
    glVertex3d(x, groundAt(world.getTerrain(), x, z) + LIFT, z);
  }
  glEnd();
  glPopAttrib();
}

void FlightMarks::drawShell(const World& world) {
  const Bullet* shell = world.getBullet();
  if (shell == nullptr) {
    return;
  }
  const Vector c = world.getTank(world.getCurrentPlayer()).getColor();
  const OnScreen s = project(shell->getLoc());
  inPixels(s.width, s.height, [&] {
    if (s.inside()) {
      // A dark rim, then the seat's colour: seen over sky and ground alike.
      glEnable(GL_POINT_SMOOTH);
      glPointSize(SHELL_RIM);
      glColor3d(0.1, 0.1, 0.1);
      glBegin(GL_POINTS);
      glVertex2d(s.x, s.y);
      glEnd();
      glPointSize(SHELL_SIZE);
      colour(c);
      glBegin(GL_POINTS);
      glVertex2d(s.x, s.y);
      glEnd();
      return;
    }
    // From the middle towards the shell (mirrored when it is behind the
    // eye), to where that way meets the inset edge.
    const double cx = s.width / 2.0;
    const double cy = s.height / 2.0;
    double dx = (s.inFront ? 1 : -1) * (s.x - cx);
    double dy = (s.inFront ? 1 : -1) * (s.y - cy);
    const double length = std::hypot(dx, dy);
    dx = length > 0 ? dx / length : 0;
    dy = length > 0 ? dy / length : 1;
    const double reach = std::min(dx != 0 ? (cx - ARROW_INSET - ARROW_SIZE) / std::abs(dx) : 1e9,
                                  dy != 0 ? (cy - ARROW_INSET - ARROW_SIZE) / std::abs(dy) : 1e9);
    const double tipX = cx + dx * (std::max(0.0, reach) + ARROW_SIZE);
    const double tipY = cy + dy * (std::max(0.0, reach) + ARROW_SIZE);
    const double a = ARROW_SIZE;
    for (const double grow : {3.0, 0.0}) {
      if (grow > 0) {
        glColor3d(0.1, 0.1, 0.1);
      } else {
        colour(c);
      }
      glBegin(GL_TRIANGLES);
      glVertex2d(tipX + dx * grow, tipY + dy * grow);
      glVertex2d(tipX - dx * (a + grow) - dy * (a / 2 + grow),
                 tipY - dy * (a + grow) + dx * (a / 2 + grow));
      glVertex2d(tipX - dx * (a + grow) + dy * (a / 2 + grow),
                 tipY - dy * (a + grow) - dx * (a / 2 + grow));
      glEnd();
    }
  });
}

}  // namespace brakkafell
