/*
 * Gathers what the match has to show into a MatchView, lets HudLayout place it, and draws the
 * resulting frame with fixed-function OpenGL. beginPicture and drawMatch both pass through update,
 * which keeps the last layout while the view stays equal, so the places masked before the picture
 * are those the plates cover after it, provided the world, camera and arguments have not changed
 * in between. The window's size and the tanks' places are read back from GL, so the match's camera
 * must be in force for both calls. endPicture belongs between them, to lift the scissor.
 */
#include "hud/Hud.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <string>

#include "hud/HudText.h"
#include "hud/PixelSpace.h"

namespace brakkafell {

namespace {

struct Viewport {
  int width;
  int height;
};

Viewport viewport() {
  std::array<GLint, 4> v{};
  glGetIntegerv(GL_VIEWPORT, v.data());
  return Viewport{v[2], v[3]};
}

// Where the point falls in the window with the camera in force, and whether
// it lies in front of the eye.
SeatTag project(const Vector& at) {
  std::array<GLdouble, 16> modelview{};
  std::array<GLdouble, 16> projection{};
  std::array<GLint, 4> view{};
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());
  glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
  glGetIntegerv(GL_VIEWPORT, view.data());
  SeatTag tag;
  GLdouble z = 0;
  if (gluProject(at.x, at.y, at.z, modelview.data(), projection.data(), view.data(), &tag.x, &tag.y,
                 &z) == GL_FALSE) {
    tag.inFront = false;
    return tag;
  }
  // The third row of the column-major modelview matrix gives the depth in eye space, where the eye
  // looks down negative z: a point 5 units ahead has eyeZ -5. The window position alone cannot
  // tell, because the projection also yields x and y for points behind the eye.
  const double eyeZ =
      modelview[2] * at.x + modelview[6] * at.y + modelview[10] * at.z + modelview[14];
  tag.inFront = eyeZ < 0;
  return tag;
}

}  // namespace

Hud::Hud() : layout(type) {}

Hud::~Hud() = default;

void Hud::beginPicture(const World& world, bool paused, bool held, bool again) const {
  update(world, paused, held, again);
  const Box& field = drawnFrame.field;
  glEnable(GL_SCISSOR_TEST);
  glScissor(field.left, field.bottom, field.width(), field.height());
  // The plates will cover their places whatever is drawn there: marked
  // nearest in depth first, those places fail the picture's depth test, and
  // the ground costs no texturing under the controls or a name chip.
  beginPixels();
  glPushAttrib(GL_DEPTH_BUFFER_BIT | GL_COLOR_BUFFER_BIT);
  // Depth is written only while the depth test is enabled, so the test is switched on and made to
  // pass everywhere by GL_ALWAYS. With the colour mask off, the quads leave nothing but depth. The
  // pop below brings back the picture's own depth function and colour mask.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_ALWAYS);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glBegin(GL_QUADS);
  for (const Plate& plate : drawnFrame.plates) {
    // z 1 is the near end of the pixel space's depth: depth 0.
    const Box& b = plate.box;
    glVertex3i(b.left, b.bottom, 1);
    glVertex3i(b.right, b.bottom, 1);
    glVertex3i(b.right, b.top, 1);
    glVertex3i(b.left, b.top, 1);
  }
  glEnd();
  glPopAttrib();
  endPixels();
}

// Has to come before drawMatch: the bands lie outside the field, and the scissor would cut them
// away.
void Hud::endPicture() const {
  glDisable(GL_SCISSOR_TEST);
}

void Hud::drawPrompt(const std::vector<std::string>& waiting) const {
  const Viewport v = viewport();
  beginPixels();
  type.draw(waiting.empty() ? layout.prompt(v.width, v.height, promptText(), promptHintText())
                            : layout.prompt(v.width, v.height, waiting.front(), waitingHintText()));
  endPixels();
}

MatchView Hud::view(const World& world, bool paused, bool held, bool again) const {
  const Viewport v = viewport();
  MatchView m;
  m.width = v.width;
  m.height = v.height;
  const int seat = world.getCurrentPlayer();
  m.over = world.getTanksLeft() <= 1;
  m.turn = m.over ? gameOverText() : turnText(world);
  m.turnColour = world.getTank(seat).getColor();
  if (!watch.outcome().empty()) {
    m.outcome = outcomeText(world, watch.outcomeShooter(), watch.outcome());
  }
  m.paused = paused;
  m.aim = aimText(world.getTank(seat));
  m.watching = watching;
  for (int each = 0; each < world.getNumPlayers(); ++each) {
    const Tank& tank = world.getTank(each);
    if (!tank.isAlive()) {
      continue;
    }
    SeatTag tag = project(tank.getLoc() + Vector(0.0, MARKER_LIFT, 0.0));
    // The tag is projected from a point above the tank and the body from its centre, so one can be
    // in the picture without the other. A centre behind the eye leaves body empty.
    if (const SeatTag centre = project(tank.getLoc()); centre.inFront) {
      tag.body = std::make_pair(centre.x, centre.y);
    }
    tag.name = world.getColorName(each);
    tag.colour = tank.getColor();
    // Once the match is over no tag is current, so the layout draws neither a pointer nor an edge
    // arrow.
    tag.current = each == seat && !m.over;
    m.tags.push_back(tag);
  }
  m.controls = controls;
  m.result = m.over;
  if (m.result) {
    m.winner = winnerText(world);
    // When no tank is alive, seat 0 stays chosen, so winnerColour still comes from an existing
    // tank.
    int winner = 0;
    for (int each = 0; each < world.getNumPlayers(); ++each) {
      winner = world.getTank(each).isAlive() ? each : winner;
    }
    m.winnerColour = world.getTank(winner).getColor();
    for (int each = 0; each < world.getNumPlayers(); ++each) {
      m.scores.emplace_back(killsText(world, each, watch.suicides(each)),
                            world.getTank(each).getColor());
    }
    if (held) {
      m.endHint = endHintText(again);
    }
  }
  return m;
}

void Hud::update(const World& world, bool paused, bool held, bool again) const {
  MatchView now = view(world, paused, held, again);
  // The first call finds no drawnView and lays out. Later, the view includes the projected tag
  // positions, so a moving camera also brings a new layout. The layout must be made before now is
  // moved into drawnView.
  if (!drawnView || *drawnView != now) {
    drawnFrame = layout.match(now);
    drawnView = std::move(now);
  }
}

void Hud::drawMatch(const World& world, bool paused, bool held, bool again) const {
  // The trails are in world coordinates, so they are drawn before beginPixels changes to window
  // pixels.
  drawTrails(world);
  update(world, paused, held, again);
  beginPixels();
  glBegin(GL_TRIANGLES);
  for (const Marker& marker : drawnFrame.markers) {
    glColor3d(marker.colour.x, marker.colour.y, marker.colour.z);
    for (int i = 0; i < 6; i += 2) {
      glVertex2d(marker.points[i], marker.points[i + 1]);
    }
  }
  glEnd();
  plates.draw(drawnFrame.plates);
  endPixels();
}

// Each seat's last shot as a faint line in its colour, the landing point
// stronger; the ground hides them where it is in front, the plates drawn
// after them wherever they lie.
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
    // The landing is held apart from the path and closes the line when there is one; otherwise the
    // trail ends at the path's last point.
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

}  // namespace brakkafell
