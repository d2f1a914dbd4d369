#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "GameOverTranscript.h"
#include "GlutStandIn.h"
#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

using Lines = std::vector<std::string>;

// A shell that meets the facet face-on in its first step.
const Bullet INTO_THE_FACET(Vector(0.25, 0.5, 0.25), Vector(0, -0.6, 0));
// A shell that passes 0.1 below the centre of a tank at (0.5, 0.3, 0).
const Bullet AT_THE_TARGET(Vector(0, 0.2, 0), Vector(1, 0, 0));
const Vector TARGET(0.5, 0.3, 0);

using WorldStep = OneFacetMatch;

TEST_F(WorldStep, WaitsWhileTheCurrentPlayerAims) {
  for (int i = 0; i < 3; ++i) {
    world->step();
  }
  EXPECT_EQ(world->getCurrentPlayer(), 0);
  EXPECT_EQ(console.text(), "");
  EXPECT_EQ(glutCalls().postRedisplay, 0);
}

TEST_F(WorldStep, PassesTheTurnOneStepAfterTheFlightEnds) {
  newMatch(2);
  WorldProbe::launch(*world, INTO_THE_FACET);
  world->step();
  EXPECT_EQ(console.flushes(), Lines{"Whiff!\n"});
  EXPECT_EQ(world->getCurrentPlayer(), 0);
  console.clear();

  world->step();
  EXPECT_EQ(console.flushes(), Lines{"Green's turn.\n"});
  EXPECT_EQ(world->getCurrentPlayer(), 1);
  EXPECT_FALSE(world->isShotTaken());
  // The frame drawn with the turn carries Green's power bar, the last sphere.
  EXPECT_EQ(glutCalls().postRedisplay, 1);
  ASSERT_FALSE(glutCalls().spheres.empty());
  const SphereCall& bead = glutCalls().spheres.back();
  const Vector green = world->getTank(1).getLoc();
  EXPECT_DOUBLE_EQ(bead.radius, 0.05);
  EXPECT_FLOAT_EQ(bead.modelview[12], static_cast<float>(green.x));
  EXPECT_FLOAT_EQ(bead.modelview[14], static_cast<float>(green.z));

  // Back to seat 0 after the last seat.
  WorldProbe::launch(*world, INTO_THE_FACET);
  world->step();
  world->step();
  EXPECT_EQ(world->getCurrentPlayer(), 0);
}

TEST_F(WorldStep, SuicideEndsTheTurnAtTheNextStep) {
  world->getTank(0).setLoc(TARGET);
  WorldProbe::launch(*world, AT_THE_TARGET);
  world->step();
  EXPECT_EQ(console.flushes(), Lines{"Red has committed suicide!\n"});
  console.clear();
  resetGlutCalls();

  world->step();
  EXPECT_EQ(console.flushes(), (Lines{"Red's turn is over.\n", "It's Green's turn!\n"}));
  EXPECT_EQ(world->getCurrentPlayer(), 1);
  EXPECT_FALSE(world->isShotTaken());
  EXPECT_EQ(glutCalls().postRedisplay, 1);
}

TEST_F(WorldStep, DestroyedSeatIsAnnouncedThenSkipped) {
  world->getTank(1).setLoc(TARGET);
  WorldProbe::launch(*world, AT_THE_TARGET);
  world->step();
  EXPECT_EQ(console.flushes(), Lines{"Red has killed Green!\n"});
  console.clear();

  world->step();
  EXPECT_EQ(console.flushes(), Lines{"Green's turn.\n"});
  console.clear();

  world->step();
  EXPECT_EQ(console.flushes(), (Lines{"Green's turn is over.\n", "It's Blue's turn!\n"}));
  EXPECT_EQ(world->getCurrentPlayer(), 2);
  console.clear();

  world->step();
  EXPECT_EQ(console.text(), "");
}

TEST_F(WorldStep, ShellOfADestroyedShooterIsDroppedSilently) {
  // Fire works for a dead tank in the step between its suicide and the end of
  // its turn; that shell goes without a sound or a message.
  world->getTank(0).setLoc(TARGET);
  WorldProbe::launch(*world, AT_THE_TARGET);
  world->step();
  world->fire();
  ASSERT_TRUE(world->isBulletActive());
  console.clear();
  cues.clear();

  world->step();
  EXPECT_EQ(console.flushes(), (Lines{"Red's turn is over.\n", "It's Green's turn!\n"}));
  EXPECT_TRUE(cues.cues().empty());
  EXPECT_FALSE(world->isBulletActive());
  EXPECT_FALSE(WorldProbe::holdsShell(*world));
}

TEST_F(WorldStep, SecondShotInTheWindowKeepsTheTurn) {
  WorldProbe::launch(*world, INTO_THE_FACET);
  world->step();
  ASSERT_FALSE(world->isBulletActive());

  // Before the next step passes the turn, Red fires again: level, far from
  // everything, so the shell flies until its fuse runs out.
  for (int i = 0; i < 48; ++i) {
    world->upPhi();
  }
  world->fire();
  console.clear();
  stepUntilShellEnds();
  EXPECT_EQ(console.flushes(), Lines{"Bullet's fuse ran out of time.\n"});
  EXPECT_EQ(world->getCurrentPlayer(), 0);
  console.clear();

  world->step();
  EXPECT_EQ(console.flushes(), Lines{"Green's turn.\n"});
}

TEST_F(WorldStep, GameOverWritesTheResultsPlaysTheCueAndExits) {
  // Red kills Green, Blue then kills itself: Red is left.
  world->getTank(1).setLoc(TARGET);
  WorldProbe::launch(*world, AT_THE_TARGET);
  world->step();
  world->step();
  world->step();
  ASSERT_EQ(world->getCurrentPlayer(), 2);
  world->getTank(2).setLoc(TARGET);
  WorldProbe::launch(*world, AT_THE_TARGET);
  world->step();
  ASSERT_EQ(world->getTanksLeft(), 1);

  std::string consoleAtCue;
  onCue = [&](const CueRecorder::Cue&) { consoleAtCue = console.text(); };
  cues.clear();
  Random::seed(stateBeforeDraw(16383));
  world->step();

  Lines results{"Red has killed Green!\n", "Green's turn.\n", "Green's turn is over.\n",
                "It's Blue's turn!\n", "Blue has committed suicide!\n"};
  // Blue's suicide is among its kills.
  const Lines gameOver = gameOverLines("Red", {1, 0, 1});
  results.insert(results.end(), gameOver.begin(), gameOver.end());
  EXPECT_EQ(console.flushes(), results);
  EXPECT_EQ(console.unflushed(), "");
  EXPECT_EQ(cues.cues(), (std::vector<CueRecorder::Cue>{{"PEACE1", CueMode::Waiting}}));
  const std::string all = console.text();
  EXPECT_EQ(consoleAtCue, all.substr(0, all.size() - 1));
  EXPECT_EQ(exits.calls(), 1);
  EXPECT_EQ(exits.status(), 1);
  EXPECT_EQ(exits.consoleAtExit(), all);
}

TEST_F(WorldStep, ClosingCueIsChosenByTheNextDraw) {
  const std::pair<int, const char*> choices[] = {
      {0, "PEACE1"}, {16383, "PEACE1"}, {16384, "PEACE2"}, {32767, "PEACE2"}};
  newMatch(2);
  world->getTank(1).setLoc(TARGET);
  WorldProbe::launch(*world, AT_THE_TARGET);
  world->step();
  console.clear();
  for (const auto& [draw, cue] : choices) {
    cues.clear();
    Random::seed(stateBeforeDraw(draw));
    world->step();
    EXPECT_EQ(cues.cues(), (std::vector<CueRecorder::Cue>{{cue, CueMode::Waiting}}))
        << "draw " << draw;
  }
  // No turn message on the way: the match ends at the first step after the
  // last kill.
  EXPECT_EQ(console.flushes().front(), "Game Over.  Red is the winner!\n");
  EXPECT_EQ(exits.calls(), 4);
}

TEST(WorldGameOverDeathTest, EndsTheProcessWithStatusOne) {
  // The real exit, with the game's own sound player for the closing cue.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HeadlessGL gl;
        if (!gl.ok()) {
          std::exit(2);
        }
        ConsoleCapture console;
        const Triangle facet(Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0));
        World world = WorldProbe::seeded(2, 7u);
        WorldProbe::useFacets(world, &facet, 1);
        world.getTank(0).setLoc(Vector(100, 100, 100));
        world.getTank(1).setLoc(TARGET);
        WorldProbe::launch(world, AT_THE_TARGET);
        {
          const CueRecorder quietKill;
          world.step();
        }
        world.step();
        std::exit(3);
      },
      ::testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace brakkafell::test
