#include "world/ShotContact.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "HeadlessGL.h"
#include "WorldTestSupport.h"
#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "terrain/Triangle.h"

namespace brakkafell::test {
namespace {

// What each rule finds for one step over the facet with corners (0, 0, 0),
// (0, 0, 1), (1, 0, 0), whose frame is the identity. NAN marks a contact
// whose time divides by a zero speed.
struct FacetCase {
  const char* name;
  Vector loc;
  Vector vel;
  std::optional<double> face;
  std::optional<double> edge;
  std::optional<double> corner;
  std::optional<double> facet;
};

void PrintTo(const FacetCase& c, std::ostream* out) {
  *out << c.name;
}

void expectTime(const std::optional<double>& actual, const std::optional<double>& expected,
                const char* rule) {
  ASSERT_EQ(actual.has_value(), expected.has_value()) << rule;
  if (!expected) {
    return;
  }
  if (std::isnan(*expected)) {
    EXPECT_TRUE(std::isnan(*actual)) << rule << ": " << *actual;
  } else {
    EXPECT_NEAR(*actual, *expected, 1e-12) << rule;
  }
}

class ShotContactFacet : public IdentityFacet, public ::testing::WithParamInterface<FacetCase> {};

TEST_P(ShotContactFacet, EachRuleFindsItsContact) {
  const FacetCase& c = GetParam();
  const Bullet shell(c.loc, c.vel);
  const StepPath path(shell);

  expectTime(faceContactTime(*facet, shell.transformPosition(facet->getTmatrix()),
                             shell.transformVelocity(facet->getTmatrix())),
             c.face, "face");
  expectTime(edgeContactTime(*facet, path), c.edge, "edge");
  expectTime(cornerContactTime(*facet, path), c.corner, "corner");
  expectTime(facetContactTime(*facet, shell, path), c.facet, "facet");
}

constexpr std::optional<double> NONE = std::nullopt;

const FacetCase FACET_CASES[] = {
    // Down onto the face at t = (0.5 - 0.0201) / 0.6, and at 1.19975 (beyond
    // the step); the face time wins whatever else is in reach.
    {"FaceInTheStep",
     {0.25, 0.5, 0.25},
     {0, -0.6, 0},
     0.79983333333333333,
     NONE,
     NONE,
     0.79983333333333333},
    {"FaceBeyondTheStep", {0.25, 0.5, 0.25}, {0, -0.4, 0}, NONE, NONE, NONE, NONE},
    // Reaching the clearance exactly at the end of the step (time 1, to the
    // bit) belongs to the next step.
    {"FaceAtTheEndOfTheStep",
     {0.25, 0.5201, 0.25},
     {0, FACE_CLEARANCE - 0.5201, 0},
     NONE,
     NONE,
     NONE,
     NONE},
    // Reaching the clearance sooner than 0.0001 into the step does not count.
    {"FaceTooSoon", {0.25, 0.020105, 0.25}, {0, -0.1, 0}, NONE, NONE, NONE, NONE},
    // No face test for a shell moving up from below.
    {"RisingFromBelow", {0.25, -0.5, 0.25}, {0, 0.6, 0}, NONE, NONE, NONE, NONE},
    // Skimming edge 2-0 at alpha 0.625, backed off by 0.02 / 0.8.
    {"EdgeWithinReach", {0.5, 0.019, -0.5}, {0, 0, 0.8}, NONE, 0.6, NONE, 0.6},
    {"EdgeOutOfReach", {0.5, 0.021, -0.5}, {0, 0, 0.8}, NONE, NONE, NONE, NONE},
    // Exactly 0.02 above corner 2: a corner reaches that far (at most 0.02),
    // an edge does not (below 0.02); the corner backs off by 0.0201.
    {"CornerAtExactlyTheReach", {1, 0.02, -0.5}, {0, 0, 1}, NONE, NONE, 0.4799, 0.4799},
    // Sliding along edge 2-0's direction: the parallel pair (-1, -1) stands
    // for S - D and 2 corner 2 - corner 0, far apart here...
    {"ParallelSlide", {0.2, 0.01, 0}, {0.1, 0, 0}, NONE, NONE, NONE, NONE},
    // ...and 0.01 apart here, so the edge counts, floored at 0.0001.
    {"ParallelPairTakenAtItsWord", {2.1, 0.01, 0}, {0.1, 0, 0}, NONE, 0.0001, NONE, 0.0001},
    // Crossing edge 0-1 at alpha 1/12 and passing corner 2 at s = 1.3225 /
    // 1.4425 (|D| = sqrt(1.4425)): the corner's later time replaces the edge's.
    {"CornerTimeReplacesEarlierEdgeTime",
     {-0.1, 0.01, 0.05},
     {1.2, 0, -0.05},
     NONE,
     1.0 / 12 - 0.02 / std::sqrt(1.4425),
     1.3225 / 1.4425 - 0.0201 / std::sqrt(1.4425),
     1.3225 / 1.4425 - 0.0201 / std::sqrt(1.4425)},
    // At rest over edge 2-0: in reach, with a time that divides by zero.
    {"AtRestOverAnEdge", {0.5, 0.01, 0}, {0, 0, 0}, NONE, NAN, NONE, NAN},
    {"AtRestInTheOpen", {0.25, 0.5, 0.25}, {0, 0, 0}, NONE, NONE, NONE, NONE},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShotContactFacet, ::testing::ValuesIn(FACET_CASES),
                         [](const ::testing::TestParamInfo<FacetCase>& test) {
                           return std::string(test.param.name);
                         });

TEST(ShotContactFacetEdges, NextEdgeIsComparedWithTheBackedOffTime) {
  HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  // Edge 0-1 of this sliver is crossed at alpha 0.115 and backed off to
  // 0.095; edge 2-0 at 0.1 is not below that, so 0.095 stands.
  const Triangle sliver(Vector(0, 0, 0), Vector(1, 0, 0.03), Vector(1, 0, 0));
  const StepPath path(Bullet(Vector(0.5, 0.01, -0.1), Vector(0, 0, 1)));
  const std::optional<double> edge = edgeContactTime(sliver, path);
  ASSERT_TRUE(edge);
  EXPECT_NEAR(*edge, 0.095, 1e-12);
}

// Tanks of a three-seat match, all parked far away unless a case moves them.
struct TankCase {
  const char* name;
  std::vector<std::pair<int, Vector>> tanks;  // seat, centre
  std::vector<int> deadSeats;
  int numPlayers;
  std::optional<int> seat;
  double key;
};

void PrintTo(const TankCase& c, std::ostream* out) {
  *out << c.name;
}

class ShotContactTank : public ::testing::TestWithParam<TankCase> {};

TEST_P(ShotContactTank, FindsTheTankPassedMostClosely) {
  const TankCase& c = GetParam();
  std::vector<Tank> tanks;
  for (int seat = 0; seat < 3; ++seat) {
    tanks.emplace_back(Vector(100.0 + 10.0 * seat, 100.0, 100.0));
  }
  for (const auto& [seat, loc] : c.tanks) {
    tanks[seat].setLoc(loc);
  }
  for (int seat : c.deadSeats) {
    tanks[seat].die();
  }
  // From (0, 0.2, 0) one unit along +x.
  const StepPath path(Bullet(Vector(0, 0.2, 0), Vector(1, 0, 0)));

  const std::optional<TankContact> hit = nearestTankInReach(tanks, c.numPlayers, path);

  ASSERT_EQ(hit.has_value(), c.seat.has_value());
  if (hit) {
    EXPECT_EQ(hit->seat, *c.seat);
    EXPECT_NEAR(hit->key, c.key, 1e-12);
  }
}

const TankCase TANK_CASES[] = {
    {"MissedBy027IsHit", {{1, {0.5, 0.47, 0}}}, {}, 3, 1, 0.27},
    {"MissedBy028IsNot", {{1, {0.5, 0.48, 0}}}, {}, 3, {}, 0},
    // The reach is the two radii and the tolerance, 0.2701.
    {"MissedBy027005IsHit", {{1, {0.5, 0.47005, 0}}}, {}, 3, 1, 0.27005},
    {"NearerPassingWins", {{1, {0.5, 0.45, 0}}, {2, {0.6, 0.3, 0}}}, {}, 3, 2, 0.1},
    // The same miss: the lower seat, though the path reaches the other first.
    {"TieToTheLowerSeat", {{1, {0.7, 0.45, 0}}, {2, {0.3, 0.45, 0}}}, {}, 3, 1, 0.25},
    {"DeadTankIgnored", {{1, {0.5, 0.2, 0}}}, {1}, 3, {}, 0},
    {"ShootersOwnTank", {{0, {0.5, 0.3, 0}}}, {}, 3, 0, 0.1},
    // Only the seats in play count.
    {"SeatsBeyondThePlayersIgnored", {{2, {0.5, 0.2, 0}}}, {}, 2, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, ShotContactTank, ::testing::ValuesIn(TANK_CASES),
                         [](const ::testing::TestParamInfo<TankCase>& test) {
                           return std::string(test.param.name);
                         });

// What a whole step meets, as World::detect and the computer's trial shots
// both ask it: over the facet above, with tank seat 1 at `tank` (seat 0 far
// away) and the shell's fuse shortened `fuseSteps` times.
struct MeetingCase {
  const char* name;
  Vector loc;
  Vector vel;
  Vector tank;
  int fuseSteps;
  StepMeeting::Kind kind;
  int seat;
};

void PrintTo(const MeetingCase& c, std::ostream* out) {
  *out << c.name;
}

class StepMeetingCase : public ::testing::TestWithParam<MeetingCase> {
 protected:
  void SetUp() override { BRAKKAFELL_REQUIRE_GL(gl); }
  HeadlessGL gl;
};

TEST_P(StepMeetingCase, SaysWhatTheStepMeets) {
  const MeetingCase& c = GetParam();
  const Triangle facet(Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0));
  std::vector<Tank> tanks{Tank(Vector(100, 100, 100)), Tank(c.tank)};
  Bullet shell(c.loc, c.vel);
  for (int i = 0; i < c.fuseSteps; ++i) {
    shell.decrementLife();
  }

  const StepMeeting meeting = whatStepMeets(&facet, 1, nullptr, tanks, 2, shell);

  EXPECT_EQ(meeting.kind, c.kind);
  EXPECT_EQ(meeting.seat, c.seat);
  if (c.kind == StepMeeting::Kind::Ground) {
    const StepPath path(shell);
    EXPECT_EQ(meeting.time, facetContactTime(facet, shell, path).value());
  }
}

const Vector FAR_AWAY(50, 50, 50);

const MeetingCase MEETING_CASES[] = {
    {"Ground", {0.25, 0.5, 0.25}, {0, -0.6, 0}, FAR_AWAY, 1, StepMeeting::Kind::Ground, -1},
    {"Nothing", {0.25, 0.5, 0.25}, {0, -0.4, 0}, FAR_AWAY, 1, StepMeeting::Kind::Nothing, -1},
    // The fuse is tested before any contact.
    {"FuseFirst", {0.25, 0.5, 0.25}, {0, -0.6, 0}, FAR_AWAY, 121, StepMeeting::Kind::FuseOut, -1},
    {"FuseAtZeroStillFlies",
     {0.25, 0.5, 0.25},
     {0, -0.4, 0},
     FAR_AWAY,
     120,
     StepMeeting::Kind::Nothing,
     -1},
    // Face contact at 0.1332 against a tank key of 0.333: the ground.
    {"GroundBeforeTheTank",
     {0.25, 0.1, 0.25},
     {0, -0.6, 0},
     {0.45, 0.05, 0.25},
     1,
     StepMeeting::Kind::Ground,
     -1},
    // A tank key of 0.083: the tank.
    {"TankBeforeTheGround",
     {0.25, 0.1, 0.25},
     {0, -0.6, 0},
     {0.30, 0.05, 0.25},
     1,
     StepMeeting::Kind::Tank,
     1},
};

INSTANTIATE_TEST_SUITE_P(Cases, StepMeetingCase, ::testing::ValuesIn(MEETING_CASES),
                         [](const ::testing::TestParamInfo<MeetingCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace brakkafell::test
