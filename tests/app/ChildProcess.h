#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

namespace brakkafell::test {

// What a forked child wrote and how it ended.
struct ChildResult {
  std::string out;
  std::string err;
  bool exited = false;
  int status = -1;
  // The signal that ended it, when it did not exit.
  int signal = 0;
};

namespace detail {

inline std::string drain(int fd) {
  std::string text;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace detail

// Runs body in a forked child with its standard output and error captured,
// for code that ends the process. A body that returns exits with status 0.
// The outputs are small, so reading one pipe after the other cannot block.
inline ChildResult runInChild(const std::function<void()>& body) {
  int out[2];
  int err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) {
    return {};
  }
  std::cout.flush();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::close(err[0]);
    ::close(err[1]);
    body();
    std::exit(0);
  }
  ::close(out[1]);
  ::close(err[1]);
  ChildResult result;
  result.out = detail::drain(out[0]);
  result.err = detail::drain(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return result;
}

}  // namespace brakkafell::test
