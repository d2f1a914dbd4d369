/*
 * Checks how the texts of --seats and --computer decide which seats each joiner plays. A value is
 * parsed into a SeatPlan, and joinerSeats() turns that plan, the number of players and the
 * computer's seats into one bit mask per joiner. Parsing returns std::nullopt on success and the
 * reason as text on failure. Two parameterized suites cover accepted and refused values, and a
 * last test covers a seat claimed by both options.
 */
#include "seats/SeatPlan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace brakkafell {
namespace {

// EXPECT, not ASSERT: a fatal assertion returns void and would not compile in a function that
// returns a value.
ComputerSeats computerOf(const std::string& value) {
  ComputerSeats seats;
  EXPECT_EQ(ComputerSeats::parse(value, seats), std::nullopt) << value;
  return seats;
}

// Which seats each joiner the match waits for plays (bit seat, Red's 0).
struct Assignment {
  const char* name;
  const char* seats;     // --seats, or nullptr for none
  const char* computer;  // --computer, or nullptr for none
  int players;
  // Index 0 is joiner 1. A joiner without a seat in this match keeps a 0 if a later one has a
  // seat: "yellow=1,green=2" with 2 players gives {0, 0b10}. At the end it is left out:
  // "green=1,yellow=2" with 3 players gives {0b10}.
  std::vector<std::uint32_t> joiners;
};

class SeatPlanAssigns : public testing::TestWithParam<Assignment> {};

TEST_P(SeatPlanAssigns, EachJoinerItsSeats) {
  const Assignment& a = GetParam();
  SeatPlan plan;
  if (a.seats != nullptr) {
    ASSERT_EQ(SeatPlan::parse(a.seats, plan), std::nullopt);
  }
  const ComputerSeats computer = a.computer != nullptr ? computerOf(a.computer) : ComputerSeats{};
  EXPECT_EQ(plan.joinerSeats(a.players, computer), a.joiners);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Assignment.
void PrintTo(const Assignment& a, std::ostream* out) {
  *out << a.name;
}

INSTANTIATE_TEST_SUITE_P(
    SeatPlan, SeatPlanAssigns,
    testing::Values(
        // By default every seat but Red and the computer's goes to the next joiner.
        Assignment{"TwoPlayers", nullptr, nullptr, 2, {0b10}},
        Assignment{"EightPlayers",
                   nullptr,
                   nullptr,
                   8,
                   {0b10, 0b100, 0b1000, 0b10000, 0b100000, 0b1000000, 0b10000000}},
        Assignment{"ComputerSeatsStayHome", nullptr, "green,pink", 4, {0b100}},
        Assignment{"AllComputer", nullptr, "red,green", 2, {}},
        // --seats: the seats it names go to those joiners, the rest stay.
        Assignment{"Swapped", "blue=1,green=2", "red", 3, {0b100, 0b10}},
        Assignment{"TwoSeatsOneJoiner", "green=1,pink=1", nullptr, 4, {0b1010}},
        Assignment{"SeatsPastThePlayers", "green=1,yellow=2", nullptr, 3, {0b10}},
        Assignment{"OnlyASecondJoinerInThisMatch", "yellow=1,green=2", nullptr, 2, {0, 0b10}}),
    [](const testing::TestParamInfo<Assignment>& a) { return std::string(a.param.name); });

// Bad values of --seats: the reason names the bad word, the plan stays.
struct BadPlan {
  const char* name;
  const char* value;
  const char* reason;
};

class SeatPlanRefuses : public testing::TestWithParam<BadPlan> {};

TEST_P(SeatPlanRefuses, WithItsReason) {
  SeatPlan plan;
  // A good value comes first so that a refused one has something to spoil.
  ASSERT_EQ(SeatPlan::parse("green=1", plan), std::nullopt);
  EXPECT_EQ(SeatPlan::parse(GetParam().value, plan), std::string(GetParam().reason));
  // An untouched default plan would give {0b10, 0b100} for 3 players, so the single mask shows
  // that "green=1" survived.
  EXPECT_EQ(plan.joinerSeats(3, ComputerSeats{}), std::vector<std::uint32_t>{0b10});
}

void PrintTo(const BadPlan& bad, std::ostream* out) {
  *out << bad.name;
}

// Seat names match in any case, but the reason quotes them as typed.
INSTANTIATE_TEST_SUITE_P(
    SeatPlan, SeatPlanRefuses,
    testing::Values(
        BadPlan{"Empty", "", "--seats: no seat given"},
        BadPlan{"EmptyItem", "green=1,,blue=2", "--seats: an empty item in 'green=1,,blue=2'"},
        BadPlan{"NoJoiner", "green", "--seats: 'green' is not SEAT=JOINER"},
        BadPlan{"UnknownSeat", "grey=1", "--seats: unknown seat 'grey'"},
        BadPlan{"Red", "RED=1", "--seats: Red is the host's"},
        BadPlan{"Twice", "green=1,Green=2", "--seats: seat 'Green' is given twice"},
        BadPlan{"JoinerZero", "green=0", "--seats: joiner '0' is not a number from 1 to 7"},
        BadPlan{"JoinerEight", "green=8", "--seats: joiner '8' is not a number from 1 to 7"},
        BadPlan{"JoinerTwoDigits", "green=01", "--seats: joiner '01' is not a number from 1 to 7"},
        BadPlan{"NotPrintable", "gr\x01n=1", "--seats: unknown seat 'gr?n'"},
        BadPlan{"Gap", "green=1,blue=3",
                "--seats: joiner 2 has no seat: number the joiners from 1 on"}),
    [](const testing::TestParamInfo<BadPlan>& bad) { return std::string(bad.param.name); });

TEST(SeatPlan, ASeatForTheComputerAndAJoinerIsRefused) {
  SeatPlan plan;
  ASSERT_EQ(SeatPlan::parse("green=1,blue=2", plan), std::nullopt);
  // Red is the computer's too but raises no conflict, as no joiner has it.
  EXPECT_EQ(plan.conflictWith(computerOf("red,blue:hard")),
            std::string("--computer names Blue, which --seats gives to joiner 2"));
  EXPECT_EQ(plan.conflictWith(computerOf("red,yellow")), std::nullopt);
}

}  // namespace
}  // namespace brakkafell
