#pragma once

#include <string>
#include <vector>

namespace brakkafell::test {

// The lines the game writes when one tank is left, each flushed on its own:
// the winner, then every seat's kills in seat order. A suicide counts among
// the kills, so `kills` is what the game counts, not enemies destroyed.
inline std::vector<std::string> gameOverLines(const std::string& winner,
                                              const std::vector<int>& kills) {
  static const char* const SEATS[] = {"Red",    "Green", "Blue",   "Pink",
                                      "Purple", "Cyan",  "Yellow", "Orange"};
  std::vector<std::string> lines = {"Game Over.  " + winner + " is the winner!\n", "\n",
                                    "The scores for each of the players are as follows: \n", "\n"};
  for (std::size_t seat = 0; seat < kills.size(); ++seat) {
    lines.push_back(std::string(SEATS[seat]) + " killed " + std::to_string(kills[seat]) +
                    " enemy tanks.\n");
  }
  lines.push_back("\n");
  return lines;
}

// The same lines as one text, as the console shows them.
inline std::string gameOverText(const std::string& winner, const std::vector<int>& kills) {
  std::string text;
  for (const std::string& line : gameOverLines(winner, kills)) {
    text += line;
  }
  return text;
}

}  // namespace brakkafell::test
