#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace brakkafell::tools {

// The median of the times in milliseconds (0 for none).
inline double median(std::vector<long> times) {
  std::sort(times.begin(), times.end());
  const std::size_t n = times.size();
  return n == 0 ? 0 : n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
}

// "MEDIAN ms (LOWEST-HIGHEST) over N", or "none", for the measuring tools.
inline std::string medianSummary(const std::vector<long>& times) {
  if (times.empty()) {
    return "none";
  }
  const auto [low, high] = std::minmax_element(times.begin(), times.end());
  std::ostringstream text;
  text << median(times) << " ms (" << *low << "-" << *high << ") over " << times.size();
  return text.str();
}

}  // namespace brakkafell::tools
