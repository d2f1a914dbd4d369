#pragma once

#include <fstream>
#include <string>

namespace brakkafell::tools {

// The machine's load averages over 1, 5 and 15 minutes, as "1.00 2.00 3.00",
// for the measuring tools to print beside their figures.
inline std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one;
  std::string five;
  std::string fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace brakkafell::tools
