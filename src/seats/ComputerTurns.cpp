#include "seats/ComputerTurns.h"

#include "seats/MatchControls.h"

namespace brakkafell {

ComputerTurns::ComputerTurns(const ComputerSeats& _seats) : seats(_seats) {}

std::optional<MatchOperation> ComputerTurns::nextOperation(World& world, bool running,
                                                           bool singleStep, Clock::time_point now) {
  if (seats.empty()) {
    return std::nullopt;
  }
  if (!playersMade) {
    for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
      if (const std::optional<ComputerLevel> level = seats.levelOf(seat)) {
        players[seat].emplace(seat, *level, world.getPlacementSeed());
      }
    }
    playersMade = true;
  }
  const Clock::duration elapsed = lastTick ? now - *lastTick : Clock::duration::zero();
  lastTick = now;

  const int seat = world.getCurrentPlayer();
  if (seat != turnSeat) {
    turnSeat = -1;
  }
  std::optional<ComputerPlayer>& player = players[seat];
  if (!player || !world.getTank(seat).isAlive()) {
    return std::nullopt;
  }
  if (turnSeat != seat) {
    // The turn begins once the last shell is gone and the seat has not shot.
    if (world.isBulletActive() || world.isShotTaken()) {
      return std::nullopt;
    }
    player->beginTurn(world);
    turnSeat = seat;
    phase = Phase::Planning;
    next = 0;
    sinceLastAction = Clock::duration::zero();
  }
  if (phase == Phase::Planning) {
    // The tick that finishes the plan does nothing more: the slice was its share.
    if (player->plan(PLAN_SLICE)) {
      phase = Phase::Aiming;
    }
    return std::nullopt;
  }
  if (phase == Phase::Fired || !(running || singleStep)) {
    return std::nullopt;
  }
  // The operations up to the first Fire turn the barrel and set the power;
  // anything that acts on the game loop instead (pause, step) is passed over.
  const std::vector<MatchOperation>& operations = player->operations();
  while (next < operations.size() && !isAimOrFire(operations[next])) {
    ++next;
  }
  const bool aimLeft = next < operations.size() && operations[next] != MatchOperation::Fire;
  if (running) {
    sinceLastAction += elapsed;
  }
  const Clock::duration wait =
      aimLeft ? Clock::duration(OPERATION_INTERVAL) : Clock::duration(FIRE_DELAY);
  if (running && sinceLastAction < wait) {
    return std::nullopt;
  }
  sinceLastAction = Clock::duration::zero();
  if (aimLeft) {
    return operations[next++];
  }
  phase = Phase::Fired;
  return MatchOperation::Fire;
}

bool ComputerTurns::drives(int seat) const {
  return seats.levelOf(seat).has_value();
}

bool ComputerTurns::tick(World& world, Clock::time_point now, MatchControls& controls) {
  if (const std::optional<MatchOperation> operation =
          nextOperation(world, controls.running(), controls.singleStepPending(), now)) {
    controls.hand(*this, *operation);
  }
  return true;
}

}  // namespace brakkafell
