#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "replay/LineShape.h"
#include "world/MatchOnlooker.h"
#include "world/MatchOperation.h"

namespace brakkafell {

// The kinds of line of a recorded match, in the order a file has them.
enum class RecordLine {
  Format,       // the format's name and version
  Game,         // the version of the game that recorded it
  Rules,        // the rules it was played under (MatchRules); from version 2
  Computer,     // the --computer value, only when it was given
  Pace,         // the steps a second it ran at, only when not 0; from version 3
  Prompts,      // how often the prompt was written
  Players,      // its answer
  Seed,         // the placement's seed
  Operation,    // a match operation at a step count
  Help,         // a key without an action printed the controls
  Turn,         // a turn passed; the match's checksum then
  Over,         // the step after this one ends the match
  Closed,       // the window was closed
  Terminated,   // the game was ended by SIGTERM
  Interrupted,  // by SIGINT
  HungUp,       // by SIGHUP
  DisplayLost,  // the connection to the display was lost
  InputEnded,   // standard input ended at the prompt (right after prompts)
};

// One kind of line and its fields (LineShape).
using RecordLineShape = LineShape<RecordLine, 4>;

// An operation and its name in the file.
struct OperationName {
  MatchOperation operation;
  std::string_view name;
};

// The text format of a recorded match, one line per fact: the one table the
// recorder writes from, the reader reads by, and the fuzzer's dictionary and
// the format's documentation are checked against.
struct RecordingFormat {
  static constexpr std::string_view NAME = "brakkafell-match";
  // The newest version this game reads.
  static constexpr int VERSION = 3;
  // The first version with a rules line; before it, every recording's
  // rules are MatchRules::FIRST.
  static constexpr int RULES_SINCE = 2;
  static constexpr int MAX_RULES = 1000000;
  // The first version with a pace line; before it a recording says nothing
  // of its pace.
  static constexpr int PACE_SINCE = 3;
  // A pace line's steps a second, as --pace takes them (0 is not written).
  static constexpr int MAX_PACE = 100000;
  // A file is written in the oldest version that has every line it holds:
  // a recording without a pace line stays a file older games read.
  static constexpr int versionFor(int stepsPerSecond) {
    return stepsPerSecond != 0 ? PACE_SINCE : RULES_SINCE;
  }

  static constexpr std::array<RecordLineShape, 18> LINES = {{
      {RecordLine::Format, {NAME, "VERSION"}},
      {RecordLine::Game, {"game", "VERSION"}},
      {RecordLine::Rules, {"rules", "NUMBER"}},
      {RecordLine::Computer, {"computer", "SEATS"}},
      {RecordLine::Pace, {"pace", "STEPS"}},
      {RecordLine::Prompts, {"prompts", "COUNT"}},
      {RecordLine::Players, {"players", "COUNT"}},
      {RecordLine::Seed, {"seed", "SECOND"}},
      {RecordLine::Operation, {"op", "STEP", "OPERATION"}},
      {RecordLine::Help, {"help", "STEP"}},
      {RecordLine::Turn, {"turn", "TURN", "STEP", "CHECKSUM"}},
      {RecordLine::Over, {"end", "STEP", "over", "CHECKSUM"}},
      {RecordLine::Closed, {"end", "STEP", "closed", "CHECKSUM"}},
      {RecordLine::Terminated, {"end", "STEP", "term", "CHECKSUM"}},
      {RecordLine::Interrupted, {"end", "STEP", "int", "CHECKSUM"}},
      {RecordLine::HungUp, {"end", "STEP", "hup", "CHECKSUM"}},
      {RecordLine::DisplayLost, {"end", "STEP", "display-lost", "CHECKSUM"}},
      {RecordLine::InputEnded, {"end", "0", "input-ended"}},
  }};

  // The line that ends a match stopped from outside, for each cause.
  static constexpr std::array<std::pair<MatchStop, RecordLine>, 5> STOPS = {{
      {MatchStop::WindowClosed, RecordLine::Closed},
      {MatchStop::Terminated, RecordLine::Terminated},
      {MatchStop::Interrupted, RecordLine::Interrupted},
      {MatchStop::HungUp, RecordLine::HungUp},
      {MatchStop::DisplayLost, RecordLine::DisplayLost},
  }};
  static constexpr RecordLine stopLine(MatchStop cause) {
    for (const auto& [stop, line] : STOPS) {
      if (stop == cause) {
        return line;
      }
    }
    return RecordLine::Closed;
  }

  // The OPERATION of an op line.
  static constexpr std::array<OperationName, 10> OPERATIONS = {{
      {MatchOperation::UpTheta, "up-theta"},
      {MatchOperation::DownTheta, "down-theta"},
      {MatchOperation::UpPhi, "up-phi"},
      {MatchOperation::DownPhi, "down-phi"},
      {MatchOperation::UpPower, "up-power"},
      {MatchOperation::DownPower, "down-power"},
      {MatchOperation::Fire, "fire"},
      {MatchOperation::Pause, "pause"},
      {MatchOperation::Resume, "resume"},
      {MatchOperation::Step, "step"},
  }};

  static constexpr const RecordLineShape& shape(RecordLine line) {
    return LINES[static_cast<std::size_t>(line)];
  }
  // The line with its values, in the order its fields take them.
  static std::string line(RecordLine line, std::initializer_list<std::string_view> values = {});
  // Whether the fields have the line's shape: as many, and its own words
  // where it has them (the values are for the caller to read).
  static bool shaped(RecordLine line, const std::vector<std::string_view>& fields);
  // Caps on what a reader takes from a file: a longer line or a larger file
  // is refused rather than read.
  static constexpr std::size_t MAX_LINE = 256;
  static constexpr std::size_t MAX_FILE = 16 * 1024 * 1024;
  static constexpr long long MAX_STEP = 1000000000000LL;
  static constexpr int MAX_PROMPTS = 100000;
  // Each help line prints the controls screen (778 bytes): at most this many
  // keep what a replay prints of them under 8 MB.
  static constexpr int MAX_HELPS = 10000;
  // The game's version and the --computer value, printable and without
  // spaces.
  static constexpr std::size_t MAX_TEXT = 200;

  // The operation's name in the file ("up-theta", "fire", ...).
  static std::string_view operationName(MatchOperation operation);
  static std::optional<MatchOperation> operationNamed(std::string_view name);
  // The text as a field: each space or byte outside printable ASCII as '?',
  // cut at MAX_TEXT (empty as "?").
  static std::string field(std::string_view text);
  // A checksum as 16 lower-case hexadecimal digits.
  static std::string hex(std::uint64_t value);
};

}  // namespace brakkafell
