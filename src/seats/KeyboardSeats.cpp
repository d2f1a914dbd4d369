/*
 * Maps keys to match operations, for the local keyboard and for JoinerSeats, which sends them to
 * the host instead.
 */
#include "seats/KeyboardSeats.h"

namespace brakkafell {

std::optional<MatchOperation> KeyboardSeats::operationForKey(unsigned char key, bool running) {
  switch (key) {
    case ' ':
      return MatchOperation::Fire;
    case '+':
      return MatchOperation::UpPower;
    case '-':
      return MatchOperation::DownPower;
    case '.':
      return MatchOperation::Step;
    case '2':
      return MatchOperation::DownPhi;
    case '4':
      return MatchOperation::DownTheta;
    case '6':
      return MatchOperation::UpTheta;
    case '8':
      return MatchOperation::UpPhi;
    case 'p':
      // One key does both, so the caller must pass the loop's current state.
      return running ? MatchOperation::Pause : MatchOperation::Resume;
    default:
      return std::nullopt;
  }
}

// An unmapped key is answered as not taken, with no operation.
KeyAnswer KeyboardSeats::key(unsigned char key, bool running) {
  const std::optional<MatchOperation> operation = operationForKey(key, running);
  return {operation.has_value(), operation};
}

}  // namespace brakkafell
