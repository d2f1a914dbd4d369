#pragma once

namespace brakkafell {

// Exit status when the game runs out of memory (sysexits' EX_OSERR).
constexpr int OUT_OF_MEMORY_STATUS = 71;

// The game's memory can run out, most likely under a limit on its address
// space (ulimit -v): GL's driver then fails inside, where nobody checks,
// the game's own allocations throw. Either way the game ends at once with
// one line, "brakkafell: out of memory" and the limit, and
// OUT_OF_MEMORY_STATUS:
// - an allocation of the game's own that fails;
// - a fault (SIGSEGV, SIGBUS) or an abort (SIGABRT) while the address
//   space is all but used up; any other goes on to the handler there was
//   before, a crash;
// - too little room left once the window is open for the driver's threads
//   and the match to come (checkMemoryHeadroom): the driver would otherwise
//   wait for ever for threads it could not start.
// Installed first of all.
void endOnMemoryShortage();

// Called once the window is open.
void checkMemoryHeadroom();

}  // namespace brakkafell
