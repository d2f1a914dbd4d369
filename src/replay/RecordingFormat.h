#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "world/MatchOperation.h"

namespace brakkafell {

// The text format of a recorded match, one line per fact (see the README):
//
//   brakkafell-match 2
//   game 1.0.0
//   rules 1                 the rules of the match (MatchRules); from version 2
//   computer 1:2            only when --computer was given
//   prompts 1
//   players 2
//   seed 1704067201
//   op 120 down-phi         a match operation at a step count
//   help 300                a key without an action printed the controls
//   turn 1 512 0123456789abcdef   turn 1 passed at step 512; the checksum
//   end 900 over 0123456789abcdef  the step that ends the match follows
//
// A run whose input ended at the prompt has "end 0 input-ended" after its
// prompts line; a closed window ends with "end STEP closed HEX".
struct RecordingFormat {
  static constexpr std::string_view NAME = "brakkafell-match";
  static constexpr int VERSION = 2;
  // The first version with a rules line; before it, every recording's
  // rules are MatchRules::FIRST.
  static constexpr int RULES_SINCE = 2;
  static constexpr int MAX_RULES = 1000000;
  // Caps on what a reader takes from a file: a longer line or a larger file
  // is refused rather than read.
  static constexpr std::size_t MAX_LINE = 256;
  static constexpr std::size_t MAX_FILE = 16 * 1024 * 1024;
  static constexpr long long MAX_STEP = 1000000000000LL;
  static constexpr int MAX_PROMPTS = 100000;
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
