#pragma once

#include <iosfwd>
#include <optional>

namespace brakkafell {

constexpr int MIN_PLAYERS = 2;
// Exit status when standard input ends at the prompt (1 means a finished match).
constexpr int END_OF_INPUT_STATUS = 2;

// Writes the prompt and reads whole numbers until one is 2..8. A word that is
// not a whole number is dropped with the rest of its line (up to a newline or
// a carriage return); either way the prompt is written again. A word of any
// length is read in the same small memory. Empty when the input ends first,
// or reaches a NUL byte, which no text holds: no further prompt is written
// then. Counts the prompts written into *prompts when given.
std::optional<int> askNumberOfPlayers(std::istream& in, std::ostream& out, int* prompts = nullptr);

}  // namespace brakkafell
