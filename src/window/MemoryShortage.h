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
// - a fault (SIGSEGV, SIGBUS), an abort (SIGABRT) or an exception nobody
//   caught (a thread that could not start) while the address space is all
//   but used up; any other goes on to the handler there was before, a crash;
// - a window system that fails while the address space is all but used up
//   (the driver could not be loaded, or could not make its context):
//   endWithWindowSystemError asks addressSpaceRanOut;
// - too little room left once the window is open for the driver's threads
//   and the match to come (checkMemoryHeadroom): the driver would otherwise
//   wait for ever for threads it could not start.
// Installed first of all.
void endOnMemoryShortage();

// Called once the window is open.
void checkMemoryHeadroom();

// Whether an address-space limit is set and all but used up: what went
// wrong just now is then most likely for want of memory.
bool addressSpaceRanOut();
// The line and OUT_OF_MEMORY_STATUS, without exit handlers; safe in a
// signal handler.
[[noreturn]] void endOutOfMemory();

}  // namespace brakkafell
