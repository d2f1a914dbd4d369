#pragma once

#include "hud/ShotWatch.h"
#include "world/MatchOnlooker.h"
#include "world/World.h"

namespace brakkafell {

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

  // The question of the prompt, over the sky.
  void drawPrompt() const;
  // Over the frame just drawn, with its camera still in force: the seats'
  // last trails, the marker on the current tank, whose turn it is, the aim,
  // the last outcome, "Paused." and, once one tank is left, the result.
  // held: the game waits for a key or the window's closing to end.
  void drawMatch(const World& world, bool paused, bool held) const;

 private:
  void drawTrails(const World& world) const;
  void drawMarker(const World& world) const;
  void drawResult(const World& world, bool held) const;

  ShotWatch watch;
};

}  // namespace brakkafell
