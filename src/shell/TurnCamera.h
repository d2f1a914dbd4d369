#pragma once

#include <chrono>

namespace brakkafell {

// The camera serving the turn, with the in-window display on. When a turn
// starts, once the last shell's landing has been in the picture for
// LANDING_HOLD, the camera glides to the turn's view (TurnView): the tank
// whose turn it is, its barrel and the enemy it most likely aims at. The
// turn-view key brings that view back at any time; the player's own moves of
// the camera (a drag, its keys) stop a glide where it is. Only what the
// window shows changes: the match, its steps and the console are untouched.

using CameraClock = std::chrono::steady_clock;

// Long enough to see where the shell came down before the picture moves on.
constexpr std::chrono::milliseconds LANDING_HOLD{900};
// The key that brings the turn's view back.
constexpr unsigned char TURN_VIEW_KEY = 'c';

// From each tick: starts the glide a new turn calls for and moves the camera
// along it. True while the camera moves (it wants frames).
bool followTurn(CameraClock::time_point now);
// The shell in flight is gone (landed, hit, fuse out) at now.
void shellLanded(CameraClock::time_point now);
// The turn-view key.
void showTurnView(CameraClock::time_point now);
// A drag or a camera key: the player moves the camera themselves.
void cameraTakenByPlayer();
// Back to the state at start (a new match).
void resetTurnCamera();

}  // namespace brakkafell
