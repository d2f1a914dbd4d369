#include "hud/Hud.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "hud/HudText.h"
#include "hud/PixelSpace.h"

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

void color(const Vector& c) {
  glColor3d(c.x, c.y, c.z);
}

void* fontOf(bool heading) {
  return heading ? GLUT_BITMAP_HELVETICA_18 : GLUT_BITMAP_HELVETICA_12;
}

// How far the letters of each font reach above and below their baseline.
constexpr int HEADING_ASCENT = 14;
constexpr int HEADING_DESCENT = 4;
constexpr int LINE_ASCENT = 9;
constexpr int LINE_DESCENT = 3;

int widthOf(const std::string& line, bool heading) {
  return glutBitmapLength(fontOf(heading), reinterpret_cast<const unsigned char*>(line.c_str()));
}

HudText textAt(int x, int y, const std::string& line, const Vector& c, bool heading) {
  return HudText{line,
                 c,
                 heading,
                 x,
                 y,
                 widthOf(line, heading),
                 heading ? HEADING_ASCENT : LINE_ASCENT,
                 heading ? HEADING_DESCENT : LINE_DESCENT};
}

HudText centredText(int width, int y, const std::string& line, const Vector& c, bool heading) {
  return textAt((width - widthOf(line, heading)) / 2, y, line, c, heading);
}

// A dark translucent band behind text, so that it reads over sky and ground
// alike (cheaper than a shadow under every letter).
void paint(const HudLayout& layout) {
  beginPixels();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glColor4d(0.0, 0.0, 0.0, 0.45);
  for (const HudBand& b : layout.bands) {
    glRecti(b.left, b.bottom, b.right, b.top);
  }
  glDisable(GL_BLEND);
  for (const HudText& t : layout.texts) {
    color(t.colour);
    glRasterPos2i(t.x, t.y);
    glutBitmapString(fontOf(t.heading), reinterpret_cast<const unsigned char*>(t.text.c_str()));
  }
  endPixels();
}

}  // namespace

HudLayout Hud::promptLayout(int width, int height) const {
  HudLayout layout;
  const int middle = height / 2;
  layout.bands.push_back(HudBand{0, middle - LINE_HEIGHT - 12, width, middle + 24});
  layout.texts.push_back(centredText(width, middle + 4, promptText(), WHITE, true));
  layout.texts.push_back(
      centredText(width, middle - LINE_HEIGHT - 4, promptHintText(), WHITE, false));
  return layout;
}

HudLayout Hud::matchLayout(const World& world, bool paused, bool held, int width,
                           int height) const {
  HudLayout layout;
  const int seat = world.getCurrentPlayer();
  const int top = height - MARGIN - 12;
  const bool outcome = !watch.outcome().empty();
  layout.bands.push_back(HudBand{0, top - (outcome ? LINE_HEIGHT + 10 : 6), width, height});
  const int bottomLines = 1 + static_cast<int>(watching.size());
  layout.bands.push_back(HudBand{0, 0, width, MARGIN + bottomLines * LINE_HEIGHT});
  for (std::size_t i = 0; i < watching.size(); ++i) {
    layout.texts.push_back(
        textAt(MARGIN, MARGIN + static_cast<int>(i + 1) * LINE_HEIGHT, watching[i], WHITE, false));
  }
  if (world.getTanksLeft() > 1) {
    layout.texts.push_back(
        textAt(MARGIN, top, turnText(world), world.getTank(seat).getColor(), true));
  } else {
    layout.texts.push_back(textAt(MARGIN, top, gameOverText(), WHITE, true));
  }
  if (outcome) {
    layout.texts.push_back(textAt(MARGIN, top - LINE_HEIGHT - 4, watch.outcome(), WHITE, false));
  }
  if (paused) {
    const std::string line = "Paused.";
    layout.texts.push_back(textAt(width - MARGIN - widthOf(line, true), top, line, WHITE, true));
  }
  layout.texts.push_back(textAt(MARGIN, MARGIN, aimText(world.getTank(seat)), WHITE, false));
  if (world.getTanksLeft() <= 1) {
    addResult(world, held, width, height, layout);
  }
  return layout;
}

std::vector<Vector> Hud::trail(int seat) const {
  const std::optional<Shot>& shot = watch.lastShot(seat);
  if (!shot) {
    return {};
  }
  std::vector<Vector> points = shot->path;
  if (shot->landing) {
    points.push_back(*shot->landing);
  }
  return points;
}

void Hud::drawPrompt() const {
  const Viewport v = viewport();
  paint(promptLayout(v.width, v.height));
}

void Hud::drawMatch(const World& world, bool paused, bool held) const {
  drawTrails(world);
  drawMarker(world);
  const Viewport v = viewport();
  paint(matchLayout(world, paused, held, v.width, v.height));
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
    for (const Vector& p : trail(seat)) {
      glVertex3d(p.x, p.y, p.z);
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

// Where the marker goes: just above the current tank, pointing down at it;
// when the tank is out of the picture, at the window's edge pointing the
// way to it.
std::optional<HudMarker> Hud::marker(const World& world) const {
  const Tank& tank = world.getTank(world.getCurrentPlayer());
  if (!tank.isAlive()) {
    return std::nullopt;
  }
  return markerTowards(tank.getLoc() + Vector(0.0, MARKER_LIFT, 0.0), EDGE_INSET, MARKER_SIZE);
}

// A triangle in the seat's colour, its tip at the marker's place.
void Hud::drawMarker(const World& world) const {
  const std::optional<HudMarker> m = marker(world);
  if (!m) {
    return;
  }
  beginPixels();
  color(world.getTank(world.getCurrentPlayer()).getColor());
  const double s = MARKER_SIZE;
  const double dx = m->dx;
  const double dy = m->dy;
  glBegin(GL_TRIANGLES);
  glVertex2d(m->tipX, m->tipY);
  glVertex2d(m->tipX - dx * 1.6 * s - dy * s, m->tipY - dy * 1.6 * s + dx * s);
  glVertex2d(m->tipX - dx * 1.6 * s + dy * s, m->tipY - dy * 1.6 * s - dx * s);
  glEnd();
  endPixels();
}

// The winner and every seat's kills, on a dark panel in the middle.
void Hud::addResult(const World& world, bool held, int width, int height, HudLayout& layout) const {
  const int lines = world.getNumPlayers() + (held ? 3 : 2);
  const int panelHeight = lines * LINE_HEIGHT + 2 * MARGIN + 8;
  const int bottom = (height - panelHeight) / 2;
  layout.bands.push_back(HudBand{MARGIN * 4, bottom, width - MARGIN * 4, bottom + panelHeight});
  int y = bottom + panelHeight - MARGIN - 16;
  int winner = 0;
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    winner = world.getTank(seat).isAlive() ? seat : winner;
  }
  layout.texts.push_back(
      centredText(width, y, winnerText(world), world.getTank(winner).getColor(), true));
  y -= LINE_HEIGHT + 8;
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    layout.texts.push_back(
        centredText(width, y, killsText(world, seat), world.getTank(seat).getColor(), false));
    y -= LINE_HEIGHT;
  }
  if (held) {
    y -= 4;
    layout.texts.push_back(centredText(width, y, endHintText(), WHITE, false));
  }
}

}  // namespace brakkafell
