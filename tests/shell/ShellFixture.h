#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "CueRecorder.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "ShellProbe.h"
#include "WorldProbe.h"
#include "shell/GameGlobals.h"
#include "shell/GameLoop.h"
#include "shell/GameShell.h"
#include "sound/SoundCue.h"
#include "world/World.h"

namespace brakkafell::test {

// Puts the shell's globals back to their values at start.
inline void resetShell() {
  GameWorld.reset();
  again = true;
  step = false;
  ShellProbe::reset();
  World::setExitHandler(nullptr);
  // The display's mode sets the World's own redisplay request too.
  World::setRedisplayRequest(nullptr);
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
