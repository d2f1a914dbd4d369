#include "computer/AimReach.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "HeadlessGL.h"
#include "LevelRun.h"
#include "WorldProbe.h"
#include "geometry/Random.h"

namespace brakkafell::test {
namespace {

class AimReachOnTheKeys : public ::testing::Test {
 protected:
  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }

  // A match whose first tank's barrel stands turned and tilted off its start.
  std::unique_ptr<World> match() {
    Random::seed(1);
    std::unique_ptr<World> world = WorldProbe::newSeeded(2, placementSeed(1));
    for (int i = 0; i < 7; ++i) {
      world->perform(MatchOperation::UpTheta);
    }
    for (int i = 0; i < 5; ++i) {
      world->perform(MatchOperation::DownPhi);
    }
    return world;
  }

  HeadlessGL gl;
};

// Any count of presses is flown the short way round, as many presses as
// the keys need, and lands on the angles the keys give, bit for bit; half a
// turn (96) is taken upwards whichever sign it was asked with.
TEST_F(AimReachOnTheKeys, AnyCountOfPressesIsFlownAsTheKeysReachIt) {
  struct Case {
    int asked;
    int presses;  // up when positive
  };
  const Case cases[] = {{0, 0},    {1, 1},    {-1, -1},   {95, 95},  {96, 96},
                        {-96, 96}, {97, -95}, {-95, -95}, {-97, 95}, {191, -1},
                        {192, 0},  {193, 1},  {288, 96},  {-193, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(AimReach::shortest(c.asked), c.presses);
    const std::unique_ptr<World> world = match();
    const AimReach reach(world->getTank(0));
    const AimSteps steps{c.asked, c.asked, world->getTank(0).getPower()};
    const std::vector<MatchOperation> operations = reach.operations(steps);
    const auto count = [&](MatchOperation operation) {
      return static_cast<int>(std::count(operations.begin(), operations.end(), operation));
    };
    EXPECT_EQ(count(MatchOperation::UpTheta) - count(MatchOperation::DownTheta), c.presses);
    EXPECT_EQ(count(MatchOperation::UpTheta) + count(MatchOperation::DownTheta),
              std::abs(c.presses));
    EXPECT_EQ(count(MatchOperation::UpPhi) - count(MatchOperation::DownPhi), c.presses);
    EXPECT_EQ(count(MatchOperation::UpPhi) + count(MatchOperation::DownPhi), std::abs(c.presses));
    ASSERT_EQ(operations.back(), MatchOperation::Fire);
    for (std::size_t i = 0; i + 1 < operations.size(); ++i) {
      world->perform(operations[i]);
    }
    const Tank aimed = reach.aimed(steps);
    EXPECT_EQ(world->getTank(0).getTheta(), aimed.getTheta());
    EXPECT_EQ(world->getTank(0).getPhi(), aimed.getPhi());
    EXPECT_EQ(reach.theta(c.asked), aimed.getTheta());
    EXPECT_EQ(reach.phi(c.asked), aimed.getPhi());
  }
}

// The power keys stop at 0 and at 23: an aim asks for any power, the keys
// reach what they can.
TEST_F(AimReachOnTheKeys, PowerIsPressedTowardsTheAskedOneAndStopsAt0And23) {
  EXPECT_EQ(AimReach::TOP_POWER, 23);
  const int asked[] = {-5, 0, 1, 10, 22, 23, 24, 99};
  for (const int startUps : {0, 5, 13}) {
    for (const int power : asked) {
      const std::unique_ptr<World> world = match();
      for (int i = 0; i < startUps; ++i) {
        world->perform(MatchOperation::UpPower);
      }
      const AimReach reach(world->getTank(0));
      const int reached = std::clamp(power, 0, 23);
      SCOPED_TRACE(::testing::Message()
                   << "from " << world->getTank(0).getPower() << " to " << power);
      EXPECT_EQ(reach.power(power), reached);
      const std::vector<MatchOperation> operations = reach.operations(AimSteps{0, 0, power});
      for (std::size_t i = 0; i + 1 < operations.size(); ++i) {
        world->perform(operations[i]);
      }
      EXPECT_EQ(world->getTank(0).getPower(), reached);
      EXPECT_EQ(reach.aimed(AimSteps{0, 0, power}).getPower(), reached);
    }
  }
}

}  // namespace
}  // namespace brakkafell::test
