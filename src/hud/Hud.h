#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hud/HudLayout.h"
#include "hud/PlateCache.h"
#include "hud/ShotWatch.h"
#include "hud/Typesetter.h"
#include "world/MatchOnlooker.h"
#include "world/World.h"

namespace brakkafell {

// The in-window display: what the console tells, shown over the picture as
// well, in a scalable font sized from the window, on dark plates; the
// controls panel; each tank's name over it. It reads the match only and
// changes nothing in it.
class Hud : public MatchOnlooker {
 public:
  // How faint a seat's last trail is, and how large its landing point.
  static constexpr double TRAIL_ALPHA = 0.45;
  static constexpr float LANDING_POINT_SIZE = 7.0f;
  // Where a tank's name tag points: this far above the tank's centre
  // (world units), over the top of its power bar (the bead at the most
  // power included), so that the tag hides nothing of the tank: neither the
  // barrel, which stands straight up at a seat's first turn, nor the bar.
  static constexpr double MARKER_LIFT = Tank::POWER_BAR_OFFSET + Tank::POWER_BAR_HEIGHT + 0.1;

  Hud();
  ~Hud() override;
  Hud(const Hud&) = delete;
  Hud& operator=(const Hud&) = delete;

  // Follows the shots before and after each step.
  void beforeStep(const World& world, long long /*step*/) override { watch.observe(world); }
  void afterStep(const World& world, long long /*step*/, int /*previousPlayer*/) override {
    watch.observe(world);
  }
  const ShotWatch& shots() const { return watch; }
  // A new match in the same window: nothing of the last one is shown.
  void newMatch() { watch = ShotWatch(); }

  // The controls panel: shown at the first turn and on the help keys,
  // closed by the first key of the game and by Esc.
  void showControls() { controls = true; }
  void hideControls() { controls = false; }
  bool controlsShown() const { return controls; }

  // Around the picture of the match, with the camera in force: it is drawn
  // only where this frame's bands leave it in view (they cover the rest,
  // opaque). The same arguments as drawMatch's.
  void beginPicture(const World& world, bool paused, bool held, bool again) const;
  void endPicture() const;
  // What the bands leave of the window for the picture, as last laid out.
  const Box& field() const { return drawnFrame.field; }

  // The question of the prompt, over the sky; or, for a machine whose
  // prompt another answers, what it waits for.
  void drawPrompt(const std::vector<std::string>& waiting = {}) const;
  // Over the frame just drawn, with its camera still in force: the seats'
  // last trails, the tanks' names, whose turn it is, the aim, the last
  // outcome, "Paused.", the controls and, once one tank is left, the result.
  // held: the game waits for a key or the window's closing to end;
  // again: Enter then plays another match.
  void drawMatch(const World& world, bool paused, bool held, bool again) const;
  // Lines about the match being watched (a replay's speed, turn and keys),
  // over the aim, the first lowest.
  void showWatching(std::vector<std::string> lines) { watching = std::move(lines); }

 private:
  void drawTrails(const World& world) const;
  MatchView view(const World& world, bool paused, bool held, bool again) const;
  // Lays the frame out unless it is the last one again.
  void update(const World& world, bool paused, bool held, bool again) const;

  ShotWatch watch;
  Typesetter type;
  HudLayout layout;
  mutable PlateCache plates{type};
  bool controls = true;
  std::vector<std::string> watching;
  // The last frame's view and its layout: a frame like the last one (the
  // usual case: nothing moved) is not laid out again.
  mutable std::optional<MatchView> drawnView;
  mutable HudFrame drawnFrame;
};

}  // namespace brakkafell
