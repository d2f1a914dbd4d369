#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "computer/ComputerSeats.h"
#include "hud/Hud.h"
#include "replay/RecordingProblem.h"
#include "world/World.h"

namespace brakkafell {

// The match as the tools and benchmarks drive it: the game's own shell, its
// prompt, keys, ticks and frames called from a program instead of by GLUT.
// Set-up comes first, before askPlayers or startMatch.
struct MatchDriver {
  // --record, --replay and --computer as the game takes them.
  static std::optional<RecordingProblem> recordTo(const std::string& path,
                                                  const std::optional<std::string>& computer);
  static std::optional<RecordingProblem> replayFrom(const std::string& path);
  static void playComputerSeats(const ComputerSeats& seats);
  // During a replay, waits in which nothing happens are cut to this many
  // steps (none at all with 0).
  static void cutIdleWaitsTo(long long steps);

  // The controls screen, as the game prints it at start.
  static void printControls();
  // The prompt on standard input, or answered from the replay.
  static void askPlayers();
  // A match placed without the prompt: from the clock, or from a seed.
  static World& startMatch(int players);
  static World& startMatch(int players, std::uint32_t seed);

  static void pressKey(unsigned char key);
  // One tick of the game loop; it arms the next through glutTimerFunc.
  static void tick();
  static void drawFrame();
  static void placeCamera();
  static void closeWindow();
  // Puts the display given in the game's place and returns the game's.
  static std::unique_ptr<Hud> exchangeHud(std::unique_ptr<Hud> hud);
  // The same for the match (the frame benchmark draws two in turn).
  static std::unique_ptr<World> exchangeWorld(std::unique_ptr<World> world);

  static const World& world();
  static bool running();
  static bool singleStepPending();
  static long long stepsTaken();
  static long long idleStepsSkipped();
  // The seat whose turn it is is the computer's.
  static bool computerDrivesTurn();
};

}  // namespace brakkafell
