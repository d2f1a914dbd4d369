/*
 * Turns the text of --computer into a level for each seat it names and answers which seats have
 * one. Parsing takes comma-separated items off the front of the value, splits each at its first
 * colon and matches both words against fixed names. The result gathers in a local copy that
 * replaces the caller's seats after the last item is accepted, so a refusal leaves them unchanged.
 */
#include "computer/ComputerSeats.h"

#include <cstdio>

namespace brakkafell {

namespace {

constexpr std::string_view OPTION = "--computer: ";

struct LevelName {
  std::string_view name;
  ComputerLevel level;
};

// The refusal of an unknown level in parse spells these names out again, so a new level has to be
// added there too.
constexpr LevelName LEVEL_NAMES[] = {
    {"easy", ComputerLevel::Easy},
    {"normal", ComputerLevel::Normal},
    {"hard", ComputerLevel::Hard},
};

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds ASCII letters only, whatever the locale: 'R' (82) becomes 'r' (114).
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) {
      return false;
    }
  }
  return true;
}

// A word of the command line in quotes, on one line whatever it holds: bytes
// outside printable ASCII are written as \xNN.
std::string quoted(std::string_view word) {
  std::string text = "'";
  for (const char c : word) {
    // Unsigned, so that a byte such as 0xC3 prints as two hex digits even where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\') {
      // Holds a backslash, an x, two hex digits and the closing zero.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text + "'";
}

std::string seatList() {
  std::string list;
  for (const std::string_view name : World::SEAT_NAMES) {
    list += (list.empty() ? "" : ", ") + std::string(name);
  }
  return list;
}

}  // namespace

std::optional<std::string> ComputerSeats::parse(std::string_view value, ComputerSeats& seats) {
  // Quoted before the loop, because value shrinks as its items are taken off.
  const std::string whole = quoted(value);
  if (value.empty()) {
    return std::string(OPTION) + "no seat given";
  }
  ComputerSeats taken;
  for (;;) {
    const std::size_t comma = value.find(',');
    // Without a comma the position is npos and substr takes all that is left. "Red:hard,Blue"
    // gives "Red:hard", then "Blue".
    const std::string_view item = value.substr(0, comma);
    const std::size_t colon = item.find(':');
    const std::string_view seatWord = item.substr(0, colon);
    // Also catches a trailing comma: "Red," leaves an empty value for the next round.
    if (item.empty()) {
      return std::string(OPTION) + "an empty item in " + whole;
    }
    if (seatWord.empty()) {
      return std::string(OPTION) + "no seat before " + quoted(item);
    }
    int seat = 0;
    // The bound is tested before the name is read, so an unknown word stops at MAX_PLAYERS without
    // indexing past the table.
    while (seat < World::MAX_PLAYERS && !sameIgnoringCase(seatWord, World::SEAT_NAMES[seat])) {
      ++seat;
    }
    if (seat == World::MAX_PLAYERS) {
      return std::string(OPTION) + "unknown seat " + quoted(seatWord) + ": the seats are " +
             seatList();
    }
    if (taken.levels[seat]) {
      return std::string(OPTION) + "seat " + quoted(seatWord) + " is given twice";
    }
    ComputerLevel level = ComputerLevel::Normal;
    // "Red" keeps Normal, while "Red:" has a colon with nothing behind it and is refused.
    if (colon != std::string_view::npos) {
      const std::string_view levelWord = item.substr(colon + 1);
      if (levelWord.empty()) {
        return std::string(OPTION) + "no level after " + quoted(item);
      }
      const LevelName* found = nullptr;
      for (const LevelName& candidate : LEVEL_NAMES) {
        if (sameIgnoringCase(levelWord, candidate.name)) {
          found = &candidate;
        }
      }
      if (found == nullptr) {
        return std::string(OPTION) + "unknown level " + quoted(levelWord) + " for " +
               std::string(World::SEAT_NAMES[seat]) + ": the levels are easy, normal, hard";
      }
      level = found->level;
    }
    taken.levels[seat] = level;
    if (comma == std::string_view::npos) {
      break;
    }
    value.remove_prefix(comma + 1);
  }
  seats = taken;
  return std::nullopt;
}

std::optional<ComputerLevel> ComputerSeats::levelOf(int seat) const {
  // A number outside the table counts as a seat the computer does not play.
  if (seat < 0 || seat >= World::MAX_PLAYERS) {
    return std::nullopt;
  }
  return levels[seat];
}

bool ComputerSeats::empty() const {
  for (const std::optional<ComputerLevel>& level : levels) {
    if (level) {
      return false;
    }
  }
  return true;
}

}  // namespace brakkafell
