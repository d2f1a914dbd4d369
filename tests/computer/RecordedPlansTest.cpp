#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "computer/ComputerPlayer.h"
#include "computer/ComputerSeats.h"
#include "geometry/Random.h"
#include "replay/RecordingReader.h"

namespace brakkafell::test {
namespace {

bool aimsOrFires(MatchOperation operation) {
  return operation != MatchOperation::Pause && operation != MatchOperation::Resume &&
         operation != MatchOperation::Step;
}

// The matches of the corpus, by name, from its list.
std::vector<std::string> corpusMatches() {
  std::ifstream list(BRAKKAFELL_REPLAYS_DIR "/CORPUS");
  std::vector<std::string> names;
  std::string name;
  int status = 0;
  while (list >> name >> status) {
    names.push_back(name);
  }
  return names;
}

// Plays a recorded match again on a live World, its operations at their
// step counts, and at the start of every turn of a computer seat lets a live
// computer player plan it: what it plans must be what the recording holds
// for that turn, operation for operation. The number of turns checked.
int checkComputerTurns(const Recording& recording) {
  ComputerSeats seats;
  EXPECT_EQ(ComputerSeats::parse(*recording.computer, seats), std::nullopt);
  // The random source as a run of the game finds it, for the game's terrain.
  Random::seed(1);
  World world(recording.players, recording.seed);
  std::array<std::optional<ComputerPlayer>, World::MAX_PLAYERS> players;
  for (int seat = 0; seat < recording.players; ++seat) {
    if (const std::optional<ComputerLevel> level = seats.levelOf(seat)) {
      players[seat].emplace(seat, *level, world.getPlacementSeed());
    }
  }
  int checked = 0;
  int plannedSeat = -1;
  std::deque<MatchOperation> expected;
  // The turn of a computer seat begins once the last shell is gone and the
  // seat has not shot, as the game's driver sees it.
  const auto planIfTurnBegins = [&] {
    const int seat = world.getCurrentPlayer();
    if (seat != plannedSeat) {
      EXPECT_TRUE(expected.empty()) << "the recording left out planned operations of "
                                    << World::SEAT_NAMES[plannedSeat >= 0 ? plannedSeat : 0];
      expected.clear();
      plannedSeat = -1;
    }
    if (plannedSeat == seat || !players[seat] || !world.getTank(seat).isAlive() ||
        world.isBulletActive() || world.isShotTaken() || world.getTanksLeft() < 2) {
      return;
    }
    ComputerPlayer& computer = *players[seat];
    computer.beginTurn(world);
    while (!computer.plan(std::chrono::seconds(10))) {
    }
    expected.assign(computer.operations().begin(), computer.operations().end());
    plannedSeat = seat;
    ++checked;
  };
  long long steps = 0;
  for (const RecordedEvent& event : recording.events) {
    planIfTurnBegins();
    while (steps < event.step && world.getTanksLeft() > 1) {
      world.step();
      ++steps;
      planIfTurnBegins();
    }
    if (event.kind != RecordedEvent::Kind::Operation || !aimsOrFires(event.operation)) {
      continue;
    }
    if (plannedSeat == world.getCurrentPlayer()) {
      SCOPED_TRACE(::testing::Message()
                   << "step " << event.step << ", " << World::SEAT_NAMES[plannedSeat] << "'s turn");
      EXPECT_FALSE(expected.empty()) << "an operation the computer did not plan";
      if (!expected.empty()) {
        EXPECT_EQ(static_cast<int>(event.operation), static_cast<int>(expected.front()));
        expected.pop_front();
      }
    }
    world.perform(event.operation);
  }
  return checked;
}

TEST(RecordedPlans, TheComputerSeatsOfTheCorpusPlanExactlyTheRecordedOperations) {
  HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  CueRecorder cues;
  WorldProbe::setExitHandler([](int) {});
  std::stringbuf discard;
  std::streambuf* console = std::cout.rdbuf(&discard);
  int matches = 0;
  int turns = 0;
  for (const std::string& name : corpusMatches()) {
    const RecordingReader::Result read =
        RecordingReader::fromFile(BRAKKAFELL_REPLAYS_DIR "/" + name + ".match");
    ASSERT_TRUE(read.recording) << name << ": " << read.problem.line;
    if (!read.recording->computer || read.recording->players == 0) {
      continue;
    }
    SCOPED_TRACE(name);
    turns += checkComputerTurns(*read.recording);
    ++matches;
  }
  std::cout.rdbuf(console);
  WorldProbe::setExitHandler(nullptr);
  EXPECT_GE(matches, 5);
  EXPECT_GE(turns, 10);
}

}  // namespace
}  // namespace brakkafell::test
