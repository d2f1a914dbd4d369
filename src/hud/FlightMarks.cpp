/*
 * Draws two aids in the current player's colour: a line over the ground along the tank's aim, and
 * a mark for the shell in flight. The line is made of world coordinates and needs the scene's
 * matrices in place, while the shell's mark is drawn between beginPixels and endPixels.
 */
#include "hud/FlightMarks.h"

#include <GL/gl.h>

#include <cmath>

#include "hud/PixelSpace.h"

namespace brakkafell {

namespace {

void colour(const Vector& c) {
  glColor3d(c.x, c.y, c.z);
}

}  // namespace

void FlightMarks::drawBearing(const World& world) {
  const Tank& tank = world.getTank(world.getCurrentPlayer());
  const Vector aim = tank.aimDirection();
  const double along = std::hypot(aim.x, aim.z);
  // An aim straight up or down has no bearing, and dividing by along would blow up.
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
    // Dividing by along makes d a horizontal distance whatever the elevation: aim x 3 and z 4 give
    // along 5, so x moves 0.6 d and z 0.8 d.
    const double x = tank.getLoc().x + aim.x / along * d;
    const double z = tank.getLoc().z + aim.z / along * d;
    glVertex3d(x, world.getTerrain().heightAt(x, z) + LIFT, z);
  }
  glEnd();
  glPopAttrib();
}

void FlightMarks::drawShell(const World& world, const Box& field) {
  const Bullet* shell = world.getBullet();
  if (shell == nullptr) {
    return;
  }
  const Vector c = world.getTank(world.getCurrentPlayer()).getColor();
  const std::optional<HudMarker> at =
      markerTowards(shell->getLoc(), field, ARROW_INSET, ARROW_SIZE);
  if (!at) {
    return;
  }
  beginPixels();
  if (at->atEdge) {
    drawArrow(*at, c);
  } else {
    drawDisc(at->tipX, at->tipY, c);
  }
  endPixels();
}

// A dark rim, then the seat's colour: seen over sky and ground alike.
void FlightMarks::drawDisc(double x, double y, const Vector& c) {
  glEnable(GL_POINT_SMOOTH);
  glPointSize(SHELL_RIM);
  glColor3d(0.1, 0.1, 0.1);
  glBegin(GL_POINTS);
  glVertex2d(x, y);
  glEnd();
  // GL ignores a new point size between glBegin and glEnd, so each disc needs its own pair.
  glPointSize(SHELL_SIZE);
  colour(c);
  glBegin(GL_POINTS);
  glVertex2d(x, y);
  glEnd();
}

// An arrow at the edge pointing on towards the shell, rimmed dark.
void FlightMarks::drawArrow(const HudMarker& at, const Vector& c) {
  for (const double grow : {3.0, 0.0}) {
    if (grow > 0) {
      glColor3d(0.1, 0.1, 0.1);
    } else {
      colour(c);
    }
    // With grow 3 the tip moves 3 forward and back is 3 longer, so both triangles share one base
    // line and the rim shows along the slanting sides.
    const double back = ARROW_SIZE + grow;
    const double side = ARROW_SIZE / 2 + grow;
    const double x = at.tipX + at.dx * grow;
    const double y = at.tipY + at.dy * grow;
    glBegin(GL_TRIANGLES);
    glVertex2d(x, y);
    glVertex2d(x - at.dx * back - at.dy * side, y - at.dy * back + at.dx * side);
    glVertex2d(x - at.dx * back + at.dy * side, y - at.dy * back - at.dx * side);
    glEnd();
  }
}

}  // namespace brakkafell
