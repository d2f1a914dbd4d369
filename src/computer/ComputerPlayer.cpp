#include "computer/ComputerPlayer.h"

namespace brakkafell {

ComputerPlayer::ComputerPlayer(int _seat, ComputerLevel _level, std::uint32_t _matchSeed)
    : seat(_seat), level(_level), matchSeed(_matchSeed) {}

void ComputerPlayer::beginTurn(const World& world) {
  (void)world;
  planned = {MatchOperation::Fire};
}

bool ComputerPlayer::plan(std::chrono::microseconds budget) {
  (void)budget;
  return true;
}

}  // namespace brakkafell
