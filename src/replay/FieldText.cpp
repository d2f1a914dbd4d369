/*
 * Splits a line into views and reads its numbers strictly, so that each value has one accepted
 * spelling. The views point into the caller's text, which must outlive them.
 */
#include "replay/FieldText.h"

namespace brakkafell {

// An empty line gives one empty field, never an empty list.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t space = line.find(' ', start);
    out.push_back(line.substr(start, space == std::string_view::npos ? line.npos : space - start));
    if (space == std::string_view::npos) {
      return out;
    }
    start = space + 1;
  }
}

std::optional<long long> wholeNumber(std::string_view text, long long min, long long max) {
  // Eighteen digits stay below 10^18, so value cannot overflow a long long.
  if (text.empty() || text.size() > 18 || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value < min || value > max) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint64_t> checksum(std::string_view text) {
  if (text.size() != 16) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    // Sixteen digits of four bits each fill the 64 bits exactly.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace brakkafell
