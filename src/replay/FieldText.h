#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace brakkafell {

// The fields of a line of text, split at each single space (two spaces give
// an empty field, for the reader to refuse).
std::vector<std::string_view> fields(std::string_view line);
// A whole number in plain decimal (no sign, no leading zero) within min..max.
std::optional<long long> wholeNumber(std::string_view text, long long min, long long max);
// A checksum as 16 lower-case hexadecimal digits.
std::optional<std::uint64_t> checksum(std::string_view text);

}  // namespace brakkafell
