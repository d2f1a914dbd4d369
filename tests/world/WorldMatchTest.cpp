#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameOverTranscript.h"
#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

// A whole match on the real terrain, played only through the operations the
// keys and the timer reach.
class WorldMatch : public ::testing::Test {
 protected:
  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }

  void repeat(void (World::*operation)(), int times) {
    for (int i = 0; i < times; ++i) {
      (world.get()->*operation)();
    }
  }
  // Fires and steps until the shell is gone, then once more to pass the turn.
  void shootAndPass() {
    world->fire();
    for (int i = 0; i <= Bullet::INITIAL_LIFE + 1 && world->isBulletActive(); ++i) {
      world->step();
    }
    ASSERT_FALSE(world->isBulletActive());
    world->step();
  }

  HeadlessGL gl;
  ConsoleCapture console;
  CueRecorder cues;
  ExitRecorder exits{&console};
  std::unique_ptr<World> world;
};

TEST_F(WorldMatch, ThreePlayersToTheEnd) {
  startOfRun();
  world = WorldProbe::newSeeded(3, 20240101u);

  // Red lobs a weak shell at 45 degrees onto the ground nearby.
  repeat(&World::upPhi, 24);
  repeat(&World::downPower, 6);
  shootAndPass();
  // Green and then Blue drop a shell at rest onto their own tanks.
  repeat(&World::downPower, 11);
  shootAndPass();
  repeat(&World::downPower, 11);
  world->fire();
  while (world->getTanksLeft() > 1 && exits.calls() == 0) {
    world->step();
  }
  Random::seed(stateBeforeDraw(20000));
  world->step();

  // No line for Red's first turn; each suicide is among its shooter's kills.
  std::vector<std::string> transcript{"Whiff!\n",
                                      "Green's turn.\n",
                                      "Green has committed suicide!\n",
                                      "Green's turn is over.\n",
                                      "It's Blue's turn!\n",
                                      "Blue has committed suicide!\n"};
  const std::vector<std::string> gameOver = gameOverLines("Red", {0, 1, 1});
  transcript.insert(transcript.end(), gameOver.begin(), gameOver.end());
  EXPECT_EQ(console.flushes(), transcript);
  EXPECT_EQ(exits.calls(), 1);
  EXPECT_EQ(exits.status(), 1);
  ASSERT_FALSE(cues.cues().empty());
  EXPECT_EQ(cues.cues().back().name, "PEACE2");
}

}  // namespace
}  // namespace brakkafell::test
