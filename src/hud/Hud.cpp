#include "hud/Hud.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "hud/HudText.h"

namespace brakkafell {

namespace {

const Vector WHITE(1.0, 1.0, 1.0);

struct Viewport {
  int width;
  int height;
};

Viewport viewport() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return Viewport{v[2], v[3]};
}

// Window pixels, origin at the bottom left, nothing depth tested, until the
// next endPixels.
void beginPixels() {
  const Viewport v = viewport();
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, v.width, 0.0, v.height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void endPixels() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

void color(const Vector& c) {
  glColor3d(c.x, c.y, c.z);
}

// One line of text from (x, y), its baseline's left end.
void text(int x, int y, const std::string& line, const Vector& c, void* font) {
  color(c);
  glRasterPos2i(x, y);
  glutBitmapString(font, reinterpret_cast<const unsigned char*>(line.c_str()));
}

// A dark translucent band behind text, so that it reads over sky and ground
// alike (cheaper than a shadow under every letter).
void band(int left, int bottom, int right, int top) {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(0.0, 0.0, 0.0, 0.45);
  glRecti(left, bottom, right, top);
  glDisable(GL_BLEND);
}

int widthOf(const std::string& line, void* font) {
  return glutBitmapLength(font, reinterpret_cast<const unsigned char*>(line.c_str()));
}

void centredText(int y, const std::string& line, const Vector& c, void* font) {
  text((viewport().width - widthOf(line, font)) / 2, y, line, c, font);
}

}  // namespace

void Hud::drawPrompt() const {
  beginPixels();
  const int middle = viewport().height / 2;
  band(0, middle - LINE_HEIGHT - 12, viewport().width, middle + 24);
  centredText(middle + 4, promptText(), WHITE, GLUT_BITMAP_HELVETICA_18);
  centredText(middle - LINE_HEIGHT - 4, promptHintText(), WHITE, GLUT_BITMAP_HELVETICA_12);
  endPixels();
}

void Hud::drawMatch(const World& world, bool paused, bool held) const {
  drawTrails(world);
  drawMarker(world);
  beginPixels();
  const Viewport v = viewport();
  const int seat = world.getCurrentPlayer();
  const int top = v.height - MARGIN - 12;
  const bool outcome = !watch.outcome().empty();
  band(0, top - (outcome ? LINE_HEIGHT + 10 : 6), v.width, v.height);
  band(0, 0, v.width, MARGIN + LINE_HEIGHT);
  if (world.getTanksLeft() > 1) {
    text(MARGIN, top, turnText(world), world.getTank(seat).getColor(), GLUT_BITMAP_HELVETICA_18);
  } else {
    text(MARGIN, top, gameOverText(), WHITE, GLUT_BITMAP_HELVETICA_18);
  }
  if (outcome) {
    text(MARGIN, top - LINE_HEIGHT - 4, watch.outcome(), WHITE, GLUT_BITMAP_HELVETICA_12);
  }
  if (paused) {
    const std::string line = "Paused.";
    text(v.width - MARGIN - widthOf(line, GLUT_BITMAP_HELVETICA_18), top, line, WHITE,
         GLUT_BITMAP_HELVETICA_18);
  }
  text(MARGIN, MARGIN, aimText(world.getTank(seat)), WHITE, GLUT_BITMAP_HELVETICA_12);
  endPixels();
  if (world.getTanksLeft() <= 1) {
    drawResult(world, held);
  }
}

// Each seat's last shot as a faint line in its colour, the landing point
// stronger; the ground hides them where it is in front.
void Hud::drawTrails(const World& world) const {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POINT_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glPointSize(LANDING_POINT_SIZE);
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    const std::optional<Shot>& shot = watch.lastShot(seat);
    if (!shot) {
      continue;
    }
    const Vector c = world.getTank(seat).getColor();
    glColor4d(c.x, c.y, c.z, TRAIL_ALPHA);
    glBegin(GL_LINE_STRIP);
    for (const Vector& p : shot->path) {
      glVertex3d(p.x, p.y, p.z);
    }
    if (shot->landing) {
      glVertex3d(shot->landing->x, shot->landing->y, shot->landing->z);
    }
    glEnd();
    if (shot->landing) {
      glColor4d(c.x, c.y, c.z, 0.9);
      glBegin(GL_POINTS);
      glVertex3d(shot->landing->x, shot->landing->y, shot->landing->z);
      glEnd();
    }
  }
  glPopAttrib();
}

// A triangle in the seat's colour pointing down at the current tank; when the
// tank is out of the picture, one at the window's edge pointing the way to it.
void Hud::drawMarker(const World& world) const {
  const Tank& tank = world.getTank(world.getCurrentPlayer());
  if (!tank.isAlive()) {
    return;
  }
  std::array<GLdouble, 16> modelview{};
  std::array<GLdouble, 16> projection{};
  std::array<GLint, 4> view{};
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  glGetIntegerv(GL_VIEWPORT, view.data());
  const Vector at = tank.getLoc() + Vector(0.0, MARKER_LIFT, 0.0);
  GLdouble x = 0;
  GLdouble y = 0;
  GLdouble z = 0;
  if (gluProject(at.x, at.y, at.z, modelview.data(), projection.data(), view.data(), &x, &y, &z) ==
      GL_FALSE) {
    return;
  }
  // Whether the point lies in front of the eye: its depth in eye space.
  const double eyeZ =
      modelview[2] * at.x + modelview[6] * at.y + modelview[10] * at.z + modelview[14];
  const bool inFront = eyeZ < 0;
  const double width = view[2];
  const double height = view[3];
  const bool inside = inFront && x >= 0 && x < width && y >= 0 && y < height;

  beginPixels();
  color(tank.getColor());
  const double s = MARKER_SIZE;
  glBegin(GL_TRIANGLES);
  if (inside) {
    glVertex2d(x, y);
    glVertex2d(x + s, y + 1.6 * s);
    glVertex2d(x - s, y + 1.6 * s);
  } else {
    // Behind the eye the projection comes out mirrored through the centre.
    double dx = x - width / 2;
    double dy = y - height / 2;
    if (!inFront) {
      dx = -dx;
      dy = -dy;
    }
    const double length = std::hypot(dx, dy);
    if (length > 0) {
      dx /= length;
      dy /= length;
    } else {
      dy = -1;
    }
    // Where the ray from the centre meets the inset edge.
    const double reachX = dx != 0 ? (width / 2 - EDGE_INSET) / std::abs(dx) : 1e9;
    const double reachY = dy != 0 ? (height / 2 - EDGE_INSET) / std::abs(dy) : 1e9;
    const double reach = std::max(0.0, std::min(reachX, reachY));
    const double tipX = width / 2 + dx * reach + dx * s;
    const double tipY = height / 2 + dy * reach + dy * s;
    glVertex2d(tipX, tipY);
    glVertex2d(tipX - dx * 1.6 * s - dy * s, tipY - dy * 1.6 * s + dx * s);
    glVertex2d(tipX - dx * 1.6 * s + dy * s, tipY - dy * 1.6 * s - dx * s);
  }
  glEnd();
  endPixels();
}

// The winner and every seat's kills, on a dark panel in the middle.
void Hud::drawResult(const World& world, bool held) const {
  beginPixels();
  const Viewport v = viewport();
  const int lines = world.getNumPlayers() + (held ? 3 : 2);
  const int panelHeight = lines * LINE_HEIGHT + 2 * MARGIN + 8;
  const int bottom = (v.height - panelHeight) / 2;
  band(MARGIN * 4, bottom, v.width - MARGIN * 4, bottom + panelHeight);
  int y = bottom + panelHeight - MARGIN - 16;
  int winner = 0;
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    winner = world.getTank(seat).isAlive() ? seat : winner;
  }
  centredText(y, winnerText(world), world.getTank(winner).getColor(), GLUT_BITMAP_HELVETICA_18);
  y -= LINE_HEIGHT + 8;
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    centredText(y, killsText(world, seat), world.getTank(seat).getColor(),
                GLUT_BITMAP_HELVETICA_12);
    y -= LINE_HEIGHT;
  }
  if (held) {
    y -= 4;
    centredText(y, endHintText(), WHITE, GLUT_BITMAP_HELVETICA_12);
  }
  endPixels();
}

}  // namespace brakkafell
