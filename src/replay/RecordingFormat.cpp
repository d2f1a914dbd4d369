/*
 * Turns operations, free text and checksums into the fields of a recording, and operation names
 * back into operations.
 */
#include "replay/RecordingFormat.h"

#include <array>
#include <utility>

namespace brakkafell {

namespace {

// Both lookups use this one table, so a name written is also the name read back. An operation
// missing here would be written as "?", which operationNamed does not find.
constexpr std::array<std::pair<MatchOperation, std::string_view>, 10> NAMES = {{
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

}  // namespace

std::string_view RecordingFormat::operationName(MatchOperation operation) {
  for (const auto& [op, name] : NAMES) {
    if (op == operation) {
      return name;
    }
  }
  return "?";
}

std::optional<MatchOperation> RecordingFormat::operationNamed(std::string_view name) {
  for (const auto& [op, text] : NAMES) {
    if (text == name) {
      return op;
    }
  }
  return std::nullopt;
}

// A space has to go because it separates fields: "1:2 3" becomes "1:2?3". An empty text becomes
// "?" since the reader refuses empty fields.
std::string RecordingFormat::field(std::string_view text) {
  std::string out(text.substr(0, MAX_TEXT));
  for (char& c : out) {
    if (c <= ' ' || c > '~') {
      c = '?';
    }
  }
  return out.empty() ? "?" : out;
}

// Fills from the right, four bits a digit; the leading zeros stay, so 0xab gives fourteen zeros
// and "ab".
std::string RecordingFormat::hex(std::uint64_t value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = DIGITS[value & 0xF];
    value >>= 4;
  }
  return text;
}

}  // namespace brakkafell
