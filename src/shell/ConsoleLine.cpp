#include "shell/ConsoleLine.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace brakkafell {

namespace {

// Lock-free, so that a signal handler may read it.
std::atomic<bool> inLine{false};
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

ConsoleLine::ConsoleLine() : next(std::cout.rdbuf(this)) {}

ConsoleLine::~ConsoleLine() {
  std::cout.rdbuf(next);
}

bool ConsoleLine::midLine() {
  return inLine.load(std::memory_order_relaxed);
}

// Nothing is kept here: each character goes on at once, so that the order
// against anything written to standard output another way stays as it was.
ConsoleLine::int_type ConsoleLine::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  const int_type written = next->sputc(traits_type::to_char_type(c));
  if (!traits_type::eq_int_type(written, traits_type::eof())) {
    inLine.store(traits_type::to_char_type(c) != '\n', std::memory_order_relaxed);
  }
  return written;
}

std::streamsize ConsoleLine::xsputn(const char* s, std::streamsize n) {
  const std::streamsize written = next->sputn(s, n);
  if (written > 0) {
    inLine.store(s[written - 1] != '\n', std::memory_order_relaxed);
  }
  return written;
}

int ConsoleLine::sync() {
  return next->pubsync();
}

void ConsoleLine::writeNow(const char* text) {
  std::size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, text, left);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    text += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace brakkafell
