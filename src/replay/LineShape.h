#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace brakkafell {

// One kind of line of a text format (a recording's, the network's): its
// fields, separated by single spaces. A field in capitals stands for a value
// (VERSION, COUNT, STEP, CHECKSUM, ...); any other stands for itself.
template <typename Kind, std::size_t MOST>
struct LineShape {
  static constexpr std::size_t MOST_FIELDS = MOST;

  Kind line;
  std::array<std::string_view, MOST_FIELDS> fields;

  static constexpr bool isValue(std::string_view field) {
    return !field.empty() && field.front() >= 'A' && field.front() <= 'Z';
  }
  constexpr std::size_t size() const {
    std::size_t n = 0;
    while (n < MOST_FIELDS && !fields[n].empty()) {
      ++n;
    }
    return n;
  }
  // The line with its values, in the order its fields take them.
  std::string write(std::initializer_list<std::string_view> values) const {
    std::string text;
    const std::string_view* value = values.begin();
    for (std::size_t i = 0; i < size(); ++i) {
      if (i > 0) {
        text += ' ';
      }
      if (isValue(fields[i]) && value != values.end()) {
        text += *value++;
      } else {
        text += fields[i];
      }
    }
    return text;
  }
};

}  // namespace brakkafell
