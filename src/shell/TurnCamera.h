#pragma once

#include <chrono>
#include <optional>

#include "camera/CameraGlide.h"
#include "pace/FrameRequests.h"
#include "shell/OrbitCamera.h"
#include "world/World.h"

namespace brakkafell {

// The camera serving the turn, with the in-window display on. When a turn
// starts, once the last shell's landing has been in the picture for
// LANDING_HOLD, the camera glides to the turn's view (TurnView): the tank
// whose turn it is, its barrel and the enemy it most likely aims at. The
// turn-view key brings that view back at any time; the player's own moves of
// the camera (a drag, its keys) stop a glide where it is. Only what the
// window shows changes: the match, its steps and the console are untouched.
class TurnCamera {
 public:
  using Clock = std::chrono::steady_clock;

  // Long enough to see where the shell came down before the picture moves on.
  static constexpr std::chrono::milliseconds LANDING_HOLD{900};
  // The key that brings the turn's view back.
  static constexpr unsigned char TURN_VIEW_KEY = 'c';

  // From each tick: starts the glide a new turn calls for and moves the
  // camera along it, asking frames for each of its frames, its last
  // included. True while the camera moves.
  bool follow(const World& world, Clock::time_point now, OrbitCamera& camera,
              FrameRequests& frames);
  // The shell in flight is gone (landed, hit, fuse out) at now.
  void shellLanded(Clock::time_point now) { landedAt = now; }
  // The turn-view key.
  void showTurnView(const World& world, Clock::time_point now, const OrbitCamera& camera);
  // A drag or a camera key: the player moves the camera themselves.
  void takenByPlayer() { glide.reset(); }

 private:
  void glideToTurn(const World& world, Clock::time_point now, const OrbitCamera& camera);

  std::optional<CameraGlide> glide;
  // The seat whose turn the camera last turned to; -1 before the first.
  int framedSeat = -1;
  std::optional<Clock::time_point> landedAt;
};

}  // namespace brakkafell
