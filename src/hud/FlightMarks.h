#pragma once

#include "hud/PixelSpace.h"
#include "world/World.h"

namespace brakkafell {

// What the in-window display adds to the picture so that a shot can be
// aimed and followed: the barrel's bearing drawn on the ground in the seat's
// colour while it aims (what "Turn" turns), and the shell in flight as a
// disc several pixels wide, or, while it is out of the picture, an arrow at
// the edge of the field (the window less the display's bands) pointing the
// way to it. Drawn over the frame with its camera in force: the bearing
// before the display's plates, the shell after them (a name tag or a panel
// never hides it); reads the match only.
class FlightMarks {
 public:
  // The bearing line's length along the ground (world units) and its width.
  static constexpr double BEARING_LENGTH = 2.5;
  static constexpr float BEARING_WIDTH = 3.0f;
  // The shell's disc and its rim, in window pixels.
  static constexpr float SHELL_SIZE = 9.0f;
  static constexpr float SHELL_RIM = 13.0f;
  // An edge arrow's length and its distance from the field's edge.
  static constexpr double ARROW_SIZE = 12.0;
  static constexpr double ARROW_INSET = 10.0;

  static void drawBearing(const World& world);
  // The field: the window's pixels the bands leave free.
  static void drawShell(const World& world, const Box& field);

 private:
  static void drawDisc(double x, double y, const Vector& c);
  static void drawArrow(const HudMarker& at, const Vector& c);
};

}  // namespace brakkafell
