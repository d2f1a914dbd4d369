#pragma once

namespace brakkafell {

// Everything that changes the match, whoever does it: a key in the window, a
// computer seat or a recorded match played back. The camera is not part of the
// match: its keys and the mouse are not operations.
enum class MatchOperation {
  UpTheta,    // '6'
  DownTheta,  // '4'
  UpPhi,      // '8'
  DownPhi,    // '2'
  UpPower,    // '+'
  DownPower,  // '-'
  Fire,       // space
  Pause,      // 'p' while the game runs
  Resume,     // 'p' while paused
  Step,       // '.'
};

// The operations that act on the current player's tank or fire; the other
// three act on the game loop.
constexpr bool isAimOrFire(MatchOperation operation) {
  return operation != MatchOperation::Pause && operation != MatchOperation::Resume &&
         operation != MatchOperation::Step;
}

}  // namespace brakkafell
