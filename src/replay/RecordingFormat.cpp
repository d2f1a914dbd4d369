/*
 * Turns recording lines and their fields into text and back, driven by the tables in the header.
 * Writer and reader share those tables, so a new line or operation is added there and not here.
 */
#include "replay/RecordingFormat.h"

namespace brakkafell {

namespace {

// The table lists the kinds of line in their own order.
constexpr bool inOrder() {
  for (std::size_t i = 0; i < RecordingFormat::LINES.size(); ++i) {
    // A row out of place would make shape() return another line's fields; this stops the build
    // instead.
    if (static_cast<std::size_t>(RecordingFormat::LINES[i].line) != i) {
      return false;
    }
  }
  return true;
}
static_assert(inOrder(), "RecordingFormat::LINES is indexed by RecordLine");

}  // namespace

std::string RecordingFormat::line(RecordLine kind, std::initializer_list<std::string_view> values) {
  return shape(kind).write(values);
}

bool RecordingFormat::shaped(RecordLine kind, const std::vector<std::string_view>& fields) {
  const RecordLineShape& lineShape = shape(kind);
  // Compared first, so that the loop can index both sides.
  if (fields.size() != lineShape.size()) {
    return false;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    // Fixed words must match, values may be anything: "end 5 over X" has the shape of Over but not
    // of Closed.
    if (!RecordLineShape::isValue(lineShape.fields[i]) && fields[i] != lineShape.fields[i]) {
      return false;
    }
  }
  return true;
}

std::string_view RecordingFormat::operationName(MatchOperation operation) {
  for (const auto& [op, name] : OPERATIONS) {
    if (op == operation) {
      return name;
    }
  }
  return "?";
}

std::optional<MatchOperation> RecordingFormat::operationNamed(std::string_view name) {
  for (const auto& [op, text] : OPERATIONS) {
    if (text == name) {
      return op;
    }
  }
  return std::nullopt;
}

std::string RecordingFormat::field(std::string_view text) {
  std::string out(text.substr(0, MAX_TEXT));
  for (char& c : out) {
    // Holds whether char is signed or not: bytes above 127 are either negative or greater than
    // '~'.
    if (c <= ' ' || c > '~') {
      c = '?';
    }
  }
  return out.empty() ? "?" : out;
}

std::string RecordingFormat::hex(std::uint64_t value) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string text(16, '0');
  // Filled from the last digit back, so 42 becomes fourteen zeros and "2a".
  for (int i = 15; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = DIGITS[value & 0xF];
    value >>= 4;
  }
  return text;
}

}  // namespace brakkafell
