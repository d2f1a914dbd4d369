#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "combatants/Bullet.h"
#include "geometry/Vector.h"
#include "sound/SoundCue.h"
#include "terrain/Triangle.h"
#include "world/World.h"

namespace brakkafell::test {

// The state to seed the random source with so that its next draw is n.
std::uint32_t stateBeforeDraw(int n);

// Puts the random source in the state a new run of the game starts in, so that
// the next World builds the game's own terrain: its heights are drawn before
// placement seeds the source, from whatever state the source is in.
void startOfRun();

// Stands in for the process exit of game over while it lives.
class ExitRecorder {
 public:
  explicit ExitRecorder(const ConsoleCapture* console = nullptr);
  ~ExitRecorder();
  ExitRecorder(const ExitRecorder&) = delete;
  ExitRecorder& operator=(const ExitRecorder&) = delete;

  int calls() const { return calls_; }
  int status() const { return status_; }
  // The console text at the moment of the exit.
  const std::string& consoleAtExit() const { return consoleAtExit_; }

 private:
  static void record(int status);
  static ExitRecorder* active_;
  const ConsoleCapture* console_;
  int calls_ = 0;
  int status_ = -1;
  std::string consoleAtExit_;
};

// A GL context and the facet with corners (0, 0, 0), (0, 0, 1), (1, 0, 0),
// whose frame is the identity: a facet's frame comes from GL's matrix stack,
// so the facet is made once the context is there.
class IdentityFacet : public ::testing::Test {
 protected:
  void SetUp() override;

  HeadlessGL gl;
  std::unique_ptr<Triangle> facet;
};

// A match whose collision pass sees the identity facet alone, and whose tanks
// are parked far from it until a test puts them somewhere. Sound cues are
// recorded (onCue runs at each cue), the console captured and game over ends
// nothing.
class OneFacetMatch : public IdentityFacet {
 protected:
  static constexpr std::uint32_t SEED = 7;

  void SetUp() override;
  void TearDown() override;
  // Replaces the match by a new one with this many players.
  void newMatch(int players);
  // Moves every tank far away from the facet and from each other.
  void parkTanks();
  // Puts the shell in flight for the current player and runs one pass.
  void detectShell(const Vector& loc, const Vector& vel);
  // Steps until the shell in flight is gone (at most a fuse's worth).
  void stepUntilShellEnds();
  std::vector<std::string> cueNames() const;

  ConsoleCapture console;
  std::function<void(const CueRecorder::Cue&)> onCue;
  CueRecorder cues{[this](const CueRecorder::Cue& cue) {
    if (onCue) {
      onCue(cue);
    }
  }};
  ExitRecorder exits{&console};
  std::unique_ptr<World> world;
};

}  // namespace brakkafell::test
