/*
 * Forwards the calls of tools and benchmarks to the one GameShell, the game loop's callbacks and
 * the game's globals, and keeps no state of its own. Whatever is set or started here is therefore
 * shared by the whole process, and the queries at the end read that same state back.
 */
#include "shell/MatchDriver.h"

#include <utility>

#include "shell/GameGlobals.h"
#include "shell/GameLoop.h"
#include "shell/GameShell.h"
#include "shell/Help.h"

namespace brakkafell {

std::optional<RecordingProblem> MatchDriver::recordTo(const std::string& path,
                                                      const std::optional<std::string>& computer) {
  return GameShell::current().recordTo(path, computer);
}

std::optional<RecordingProblem> MatchDriver::replayFrom(const std::string& path) {
  return GameShell::current().replayFrom(path);
}

void MatchDriver::playComputerSeats(const ComputerSeats& seats) {
  GameShell::current().playComputerSeats(seats);
}

// Does nothing without a playback, so it has to follow a successful replayFrom.
void MatchDriver::cutIdleWaitsTo(long long steps) {
  if (ReplaySeats* replay = GameShell::current().replay()) {
    replay->setLongestIdleWait(steps);
  }
}

void MatchDriver::printControls() {
  help();
}

void MatchDriver::askPlayers() {
  read();
}

// Assigning GameWorld destroys the match it held, so references from an earlier startMatch or
// world() dangle afterwards.
World& MatchDriver::startMatch(int players) {
  GameWorld = std::make_unique<World>(players);
  return *GameWorld;
}

World& MatchDriver::startMatch(int players, std::uint32_t seed) {
  GameWorld = std::make_unique<World>(players, seed);
  return *GameWorld;
}

void MatchDriver::pressKey(unsigned char key) {
  keyboard(key, 0, 0);
}

void MatchDriver::tick() {
  timeStep(1);
}

void MatchDriver::drawFrame() {
  display();
}

void MatchDriver::placeCamera() {
  GameShell::current().camera().place();
}

void MatchDriver::closeWindow() {
  windowClosed();
}

std::unique_ptr<Hud> MatchDriver::exchangeHud(std::unique_ptr<Hud> hud) {
  return GameShell::current().exchangeHud(std::move(hud));
}

// After the swap the parameter owns the former match, which passes to the caller undestroyed;
// references to either match stay valid while its owner keeps it.
std::unique_ptr<World> MatchDriver::exchangeWorld(std::unique_ptr<World> world) {
  std::swap(GameWorld, world);
  return world;
}

// Needs a match in place: GameWorld is dereferenced unchecked.
const World& MatchDriver::world() {
  return *GameWorld;
}

bool MatchDriver::running() {
  return again;
}

bool MatchDriver::singleStepPending() {
  return step;
}

long long MatchDriver::stepsTaken() {
  return GameShell::current().stepsTaken();
}

long long MatchDriver::idleStepsSkipped() {
  const ReplaySeats* replay = GameShell::current().replay();
  return replay != nullptr ? replay->idleStepsSkipped() : 0;
}

bool MatchDriver::computerDrivesTurn() {
  return GameShell::current().computerDrivesTurn();
}

}  // namespace brakkafell
