#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "geometry/Vector.h"
#include "hud/PixelSpace.h"
#include "hud/ShotWatch.h"
#include "world/MatchOnlooker.h"
#include "world/World.h"

namespace brakkafell {

// A line of text the display shows: its words, its colour and where it
// stands, the left end of its baseline in window pixels (origin at the
// bottom left), and how far its letters reach above and below that line.
struct HudText {
  std::string text;
  Vector colour;
  // A heading (the turn, "Paused.", the winner) or a smaller line.
  bool heading;
  int x;
  int y;
  int width;
  int ascent;
  int descent;
};

// A dark translucent band behind text, in window pixels.
struct HudBand {
  int left;
  int bottom;
  int right;
  int top;
};

// Everything the display writes over a picture of the given size: the
// bands first, then the texts over them.
struct HudLayout {
  std::vector<HudBand> bands;
  std::vector<HudText> texts;
};

// The in-window display: what the console tells, shown over the picture as
// well. Text is drawn in GLUT's bitmap fonts, in window pixels; it reads the
// match only and changes nothing in it.
class Hud : public MatchOnlooker {
 public:
  // How faint a seat's last trail is, and how large its landing point.
  static constexpr double TRAIL_ALPHA = 0.45;
  static constexpr float LANDING_POINT_SIZE = 7.0f;
  // Window pixels between the text and the window's edge, and between lines.
  static constexpr int MARGIN = 8;
  static constexpr int LINE_HEIGHT = 16;
  // The marker over the current tank: its size, its height above the tank's
  // centre (world units) and, for an off-screen tank, its distance from the
  // window's edge.
  static constexpr int MARKER_SIZE = 9;
  static constexpr double MARKER_LIFT = 0.45;
  static constexpr int EDGE_INSET = 22;

  // Follows the shots before and after each step.
  void beforeStep(const World& world, long long /*step*/) override { watch.observe(world); }
  void afterStep(const World& world, long long /*step*/, int /*previousPlayer*/) override {
    watch.observe(world);
  }
  const ShotWatch& shots() const { return watch; }

  // What the display writes while the prompt waits, and over a match.
  HudLayout promptLayout(int width, int height) const;
  HudLayout matchLayout(const World& world, bool paused, bool held, int width, int height) const;
  // The points of the seat's last trail, from the muzzle to where it landed;
  // empty before its first shot.
  std::vector<Vector> trail(int seat) const;
  // The marker over the current tank for the camera in force (model-view,
  // projection and viewport); empty when that tank is gone.
  std::optional<HudMarker> marker(const World& world) const;

  // The question of the prompt, over the sky.
  void drawPrompt() const;
  // Over the frame just drawn, with its camera still in force: the seats'
  // last trails, the marker on the current tank, whose turn it is, the aim,
  // the last outcome, "Paused." and, once one tank is left, the result.
  // held: the game waits for a key or the window's closing to end.
  void drawMatch(const World& world, bool paused, bool held) const;
  // Lines about the match being watched (a replay's speed, turn and keys),
  // over the aim, the first lowest.
  void showWatching(std::vector<std::string> lines) { watching = std::move(lines); }

 private:
  void drawTrails(const World& world) const;
  void drawMarker(const World& world) const;
  void addResult(const World& world, bool held, int width, int height, HudLayout& layout) const;

  ShotWatch watch;
  std::vector<std::string> watching;
};

}  // namespace brakkafell
