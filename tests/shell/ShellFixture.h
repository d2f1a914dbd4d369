#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "CueRecorder.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "WorldProbe.h"
#include "seats/ComputerTurns.h"
#include "shell/Controls.h"
#include "shell/GameLoop.h"
#include "sound/SoundCue.h"
#include "world/World.h"

namespace brakkafell::test {

// Puts the shell's globals back to their values at start.
inline void resetShell() {
  GameWorld.reset();
  again = true;
  step = false;
  camera = OrbitCamera{};
  hud.reset();
  windowAnswer.reset();
  heldExitStatus.reset();
  World::setExitHandler(nullptr);
  computerTurns = ComputerTurns();
  resetGlutCalls();
}

// The shell with a two-player match in GameWorld, on a headless GL context,
// with the sound cues recorded instead of played.
class ShellWithWorld : public testing::Test {
 protected:
  static constexpr std::uint32_t SEED = 1704067200;

  void SetUp() override {
    ASSERT_TRUE(gl_.ok()) << "headless OpenGL context unavailable: " << gl_.error();
    resetShell();
    GameWorld = WorldProbe::newSeeded(2, SEED);
    resetGlutCalls();
  }
  void TearDown() override { resetShell(); }

  World& world() { return *GameWorld; }
  const CueRecorder& cues() const { return cues_; }

 private:
  HeadlessGL gl_;
  CueRecorder cues_;
};

}  // namespace brakkafell::test
