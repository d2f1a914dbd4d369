/*
 * Turns the text of --seats into a joiner number per seat, and those numbers into one bit mask of
 * seats per joiner. parse() walks the comma-separated items and stops at the first bad one with a
 * reason. conflictWith() checks the plan against the computer's seats, and joinerSeats() applies
 * it to the number of players, or deals the seats out itself when no plan was given.
 */
#include "seats/SeatPlan.h"

#include <algorithm>
#include <cctype>

#include "replay/RecordingReader.h"

namespace brakkafell {

namespace {

constexpr std::string_view OPTION = "--seats: ";

std::string quoted(std::string_view word) {
  return "'" + RecordingReader::printable(word) + "'";
}

std::optional<int> seatNamed(std::string_view word) {
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    const std::string_view name = World::SEAT_NAMES[seat];
    // The four-iterator std::equal also compares lengths, so a mere prefix of a name does not
    // match. The casts keep std::tolower defined for bytes that are negative as char.
    if (std::equal(word.begin(), word.end(), name.begin(), name.end(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        })) {
      return seat;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> SeatPlan::parse(std::string_view value, SeatPlan& plan) {
  if (value.empty()) {
    return std::string(OPTION) + "no seat given";
  }
  SeatPlan taken;
  taken.given = true;
  // Quoted now because remove_prefix() below shortens value item by item.
  const std::string whole = quoted(value);
  int highest = 0;
  std::uint32_t numbers = 0;
  for (;;) {
    const std::size_t comma = value.find(',');
    const std::string_view item = value.substr(0, comma);
    const std::size_t equals = item.find('=');
    // A trailing comma ends up here as well: after "Green=1," the rest is empty.
    if (item.empty()) {
      return std::string(OPTION) + "an empty item in " + whole;
    }
    if (equals == std::string_view::npos) {
      return std::string(OPTION) + quoted(item) + " is not SEAT=JOINER";
    }
    const std::optional<int> seat = seatNamed(item.substr(0, equals));
    if (!seat) {
      return std::string(OPTION) + "unknown seat " + quoted(item.substr(0, equals));
    }
    if (*seat == 0) {
      return std::string(OPTION) + "Red is the host's";
    }
    if (taken.joinerOf[*seat] != 0) {
      return std::string(OPTION) + "seat " + quoted(item.substr(0, equals)) + " is given twice";
    }
    const std::string_view number = item.substr(equals + 1);
    if (number.size() != 1 || number[0] < '1' || number[0] > '0' + MAX_JOINERS) {
      return std::string(OPTION) + "joiner " + quoted(number) + " is not a number from 1 to " +
             std::to_string(MAX_JOINERS);
    }
    const int joiner = number[0] - '0';
    taken.joinerOf[*seat] = joiner;
    numbers |= 1u << joiner;
    highest = std::max(highest, joiner);
    if (comma == std::string_view::npos) {
      break;
    }
    value.remove_prefix(comma + 1);
  }
  // With "Green=1,Blue=3" highest is 3 and numbers has bits 1 and 3 set, so joiner 2 is found
  // missing.
  for (int joiner = 1; joiner < highest; ++joiner) {
    if ((numbers & (1u << joiner)) == 0) {
      return std::string(OPTION) + "joiner " + std::to_string(joiner) +
             " has no seat: number the joiners from 1 on";
    }
  }
  plan = taken;
  return std::nullopt;
}

std::optional<std::string> SeatPlan::conflictWith(const ComputerSeats& computer) const {
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    if (joinerOf[seat] != 0 && computer.levelOf(seat)) {
      return "--computer names " + std::string(World::SEAT_NAMES[seat]) + ", which --seats gives " +
             "to joiner " + std::to_string(joinerOf[seat]);
    }
  }
  return std::nullopt;
}

std::vector<std::uint32_t> SeatPlan::joinerSeats(int players, const ComputerSeats& computer) const {
  std::vector<std::uint32_t> seats;
  for (int seat = 1; seat < players && seat < World::MAX_PLAYERS; ++seat) {
    if (!given) {
      if (!computer.levelOf(seat)) {
        seats.push_back(1u << seat);
      }
    } else if (joinerOf[seat] != 0) {
      // Seats may name joiners in any order, so the list grows to the highest number seen and
      // never shrinks. If seat 1 is joiner 2's and seat 2 is joiner 1's, it goes from {0, 2} to
      // {4, 2}. An entry left at 0 is a joiner without a seat in a match of this size.
      seats.resize(std::max<std::size_t>(seats.size(), joinerOf[seat]), 0u);
      seats[joinerOf[seat] - 1] |= 1u << seat;
    }
  }
  return seats;
}

}  // namespace brakkafell
