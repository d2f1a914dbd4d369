/*
 * Checks how ComputerSeats::parse turns the text of a --computer option into a level for each
 * seat, and which reason it returns when it refuses. Two tables of values drive the parameterised
 * tests, one of accepted texts and one of refused ones. parse returns nullopt on success and fills
 * its second argument; otherwise it returns the message and must leave that argument alone.
 * levelsOf reads all seats back into an array, so a test sees the seats that should have stayed
 * untouched as well.
 */
#include "computer/ComputerSeats.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>

namespace brakkafell {
namespace {

// A seat without a level is one that no computer plays.
constexpr std::optional<ComputerLevel> PERSON = std::nullopt;
constexpr ComputerLevel EASY = ComputerLevel::Easy;
constexpr ComputerLevel NORMAL = ComputerLevel::Normal;
constexpr ComputerLevel HARD = ComputerLevel::Hard;

using Levels = std::array<std::optional<ComputerLevel>, World::MAX_PLAYERS>;

// The index is the seat number, so the result compares directly with a table row written in seat
// order.
Levels levelsOf(const ComputerSeats& seats) {
  Levels levels;
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    levels[seat] = seats.levelOf(seat);
  }
  return levels;
}

struct GoodValue {
  const char* value;
  Levels levels;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter as its text
// instead of as raw bytes.
void PrintTo(const GoodValue& value, std::ostream* os) {
  *os << "'" << value.value << "'";
}

class ComputerSeatsGood : public testing::TestWithParam<GoodValue> {};

TEST_P(ComputerSeatsGood, GiveTheirSeatsAndLevels) {
  ComputerSeats seats;
  EXPECT_EQ(ComputerSeats::parse(GetParam().value, seats), std::nullopt);
  EXPECT_EQ(levelsOf(seats), GetParam().levels);
  EXPECT_FALSE(seats.empty());
}

// Rows list the seats as Red, Green, Blue, Pink, Purple, Cyan, Yellow, Orange. A name without a
// level means normal, and letter case is ignored in both parts. So "yellow,cyan:hard,purple" sets
// index 6 to normal, 5 to hard and 4 to normal.
INSTANTIATE_TEST_SUITE_P(
    Values, ComputerSeatsGood,
    testing::Values(
        GoodValue{"red", {NORMAL, PERSON, PERSON, PERSON, PERSON, PERSON, PERSON, PERSON}},
        GoodValue{"Green:hard", {PERSON, HARD, PERSON, PERSON, PERSON, PERSON, PERSON, PERSON}},
        GoodValue{"ORANGE:Easy", {PERSON, PERSON, PERSON, PERSON, PERSON, PERSON, PERSON, EASY}},
        GoodValue{"bLuE:NORMAL,pink:easy",
                  {PERSON, PERSON, NORMAL, EASY, PERSON, PERSON, PERSON, PERSON}},
        // The order of the items is free.
        GoodValue{"yellow,cyan:hard,purple",
                  {PERSON, PERSON, PERSON, PERSON, NORMAL, HARD, NORMAL, PERSON}},
        GoodValue{"red:hard,green:hard,blue:hard,pink:hard,purple:hard,cyan:hard,yellow:hard,"
                  "orange:hard",
                  {HARD, HARD, HARD, HARD, HARD, HARD, HARD, HARD}}));

// The reason is the complete message, compared word for word, so a change of wording in parse must
// be made here too.
struct BadValue {
  const char* value;
  const char* reason;
};

void PrintTo(const BadValue& value, std::ostream* os) {
  *os << "'" << value.value << "'";
}

class ComputerSeatsBad : public testing::TestWithParam<BadValue> {};

// Cyan is set first so that "unchanged" can be told from "cleared". Values such as "red,gren:hard"
// start with a good item, which must not take effect when a later one is refused.
TEST_P(ComputerSeatsBad, AreRefusedNamingTheBadWordAndChangeNothing) {
  ComputerSeats seats;
  ASSERT_EQ(ComputerSeats::parse("cyan:easy", seats), std::nullopt);
  EXPECT_EQ(ComputerSeats::parse(GetParam().value, seats), std::string(GetParam().reason));
  EXPECT_EQ(levelsOf(seats),
            (Levels{PERSON, PERSON, PERSON, PERSON, PERSON, EASY, PERSON, PERSON}));
}

// An item splits at its first colon, so "blue:hard:hard" complains of the level 'hard:hard'. Seat
// words are quoted as typed, with their case and spaces kept, and repeats are found by seat, so
// "red,RED:hard" names the second spelling.
INSTANTIATE_TEST_SUITE_P(
    Values, ComputerSeatsBad,
    testing::Values(
        BadValue{"", "--computer: no seat given"},
        BadValue{"mauve",
                 "--computer: unknown seat 'mauve': the seats are Red, Green, Blue, Pink, Purple, "
                 "Cyan, Yellow, Orange"},
        BadValue{"red,gren:hard",
                 "--computer: unknown seat 'gren': the seats are Red, Green, Blue, Pink, Purple, "
                 "Cyan, Yellow, Orange"},
        BadValue{"1",
                 "--computer: unknown seat '1': the seats are Red, Green, Blue, Pink, Purple, "
                 "Cyan, Yellow, Orange"},
        BadValue{" red",
                 "--computer: unknown seat ' red': the seats are Red, Green, Blue, Pink, Purple, "
                 "Cyan, Yellow, Orange"},
        // Whatever the word holds, the reason stays on one line.
        BadValue{"re\nd",
                 "--computer: unknown seat 're\\x0Ad': the seats are Red, Green, Blue, Pink, "
                 "Purple, Cyan, Yellow, Orange"},
        BadValue{"red:expert",
                 "--computer: unknown level 'expert' for Red: the levels are easy, normal, hard"},
        BadValue{"blue:hard:hard",
                 "--computer: unknown level 'hard:hard' for Blue: the levels are easy, normal, "
                 "hard"},
        BadValue{"red:", "--computer: no level after 'red:'"},
        BadValue{":hard", "--computer: no seat before ':hard'"},
        BadValue{"red,RED:hard", "--computer: seat 'RED' is given twice"},
        BadValue{"green:easy,blue,green:easy", "--computer: seat 'green' is given twice"},
        BadValue{",", "--computer: an empty item in ','"},
        BadValue{"red,", "--computer: an empty item in 'red,'"},
        BadValue{"red,,blue", "--computer: an empty item in 'red,,blue'"},
        BadValue{",red", "--computer: an empty item in ',red'"}));

TEST(ComputerSeats, ANewValueHasNoComputerSeat) {
  const ComputerSeats seats;
  EXPECT_TRUE(seats.empty());
  EXPECT_EQ(levelsOf(seats), Levels{});
  // Seats just outside the range on either side must give nullopt, not read past the stored
  // levels.
  EXPECT_EQ(seats.levelOf(-1), std::nullopt);
  EXPECT_EQ(seats.levelOf(World::MAX_PLAYERS), std::nullopt);
}

// Ties the names that parse accepts to World::SEAT_NAMES: each name must set the seat at its own
// index.
TEST(ComputerSeats, EverySeatIsTakenByItsName) {
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    ComputerSeats seats;
    ASSERT_EQ(ComputerSeats::parse(World::SEAT_NAMES[seat], seats), std::nullopt);
    EXPECT_EQ(seats.levelOf(seat), NORMAL);
  }
}

}  // namespace
}  // namespace brakkafell
