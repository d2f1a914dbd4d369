#pragma once

namespace brakkafell {

// Prints the controls screen, 20 lines, each followed by a newline and a
// flush: once at start and again for every key without an action.
void help();

}  // namespace brakkafell
