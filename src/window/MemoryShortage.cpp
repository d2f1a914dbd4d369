#include "window/MemoryShortage.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "shell/ConsoleLine.h"

namespace brakkafell {

namespace {

constexpr std::size_t MB = 1024 * 1024;
// What a fault must leave free to be no shortage of memory.
constexpr std::size_t FAULT_ROOM = 256 * MB;
// What the game takes beyond an open window: its peak came 64 MB above it
// (the terrain, the first frames, the match), twice that to spare. The
// driver's threads are started with the window and have taken theirs.
constexpr std::size_t PLAY_ROOM = 128 * MB;

struct sigaction previousSegv {};
struct sigaction previousBus {};
struct sigaction previousAbort {};
std::terminate_handler previousTerminate = nullptr;

// The line, made before it is needed: a signal handler cannot make it.
char line[128] = "brakkafell: out of memory\n";

bool limited() {
  rlimit limit{};
  return ::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Whether this much address space is still to be had: mapped, untouched,
// then given back.
bool room(std::size_t size) {
  void* probe =
      ::mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) {
    return errno != ENOMEM;
  }
  ::munmap(probe, size);
  return true;
}

void fault(int signal, siginfo_t* info, void* /*context*/) {
  if (addressSpaceRanOut()) {
    endOutOfMemory();
  }
  // Not for want of memory: the handler before takes it. A fault of an
  // instruction comes again as it runs again; a signal sent is sent again.
  ::sigaction(signal,
              signal == SIGSEGV  ? &previousSegv
              : signal == SIGBUS ? &previousBus
                                 : &previousAbort,
              nullptr);
  if (info->si_code <= 0) {
    ::raise(signal);
  }
}

// An exception nobody caught: std::thread's when the thread's stack could
// not be mapped, say. Otherwise the C++ library's own handler says which it
// was and aborts, a crash.
[[noreturn]] void uncaught() {
  if (addressSpaceRanOut()) {
    endOutOfMemory();
  }
  if (previousTerminate != nullptr) {
    previousTerminate();
  }
  std::abort();
}

}  // namespace

bool addressSpaceRanOut() {
  return limited() && !room(FAULT_ROOM);
}

void endOutOfMemory() {
  if (ConsoleLine::midLine()) {
    ConsoleLine::writeNow("\n");
  }
  ConsoleLine::writeNow(line);
  ::_exit(OUT_OF_MEMORY_STATUS);
}

void endOnMemoryShortage() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    std::snprintf(line, sizeof line,
                  "brakkafell: out of memory (the address space is limited to %llu MB: ulimit "
                  "-v)\n",
                  static_cast<unsigned long long>(limit.rlim_cur / MB));
  }
  std::set_new_handler(endOutOfMemory);
  previousTerminate = std::set_terminate(uncaught);
  struct sigaction action {};
  action.sa_sigaction = fault;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO;
  ::sigaction(SIGSEGV, &action, &previousSegv);
  ::sigaction(SIGBUS, &action, &previousBus);
  // A library that cannot allocate may abort instead of failing.
  ::sigaction(SIGABRT, &action, &previousAbort);
}

void checkMemoryHeadroom() {
  if (limited() && !room(PLAY_ROOM)) {
    endOutOfMemory();
  }
}

}  // namespace brakkafell
