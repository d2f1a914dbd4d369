// The prompt's reading of the console while the window is served: it waits
// without spinning, and a signal the game handles does not end the input.
#include "shell/ConsoleInput.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <istream>
#include <string>
#include <thread>

#include "GlutStandIn.h"

namespace brakkafell {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Pipe {
 public:
  Pipe() { ok_ = ::pipe(fds_) == 0; }
  ~Pipe() {
    closeWriting();
    ::close(fds_[0]);
  }
  bool ok() const { return ok_; }
  int reading() const { return fds_[0]; }
  void write(const std::string& text) {
    const ssize_t n = ::write(fds_[1], text.data(), text.size());
    (void)n;
  }
  void closeWriting() {
    if (fds_[1] >= 0) {
      ::close(fds_[1]);
      fds_[1] = -1;
    }
  }

 private:
  int fds_[2] = {-1, -1};
  bool ok_ = false;
};

// Every round of the window's events but the first follows a wait of
// WAIT_MS at least, however busy the machine: the rounds in a wait can be no
// more than its length allows.
void expectNoSpinning(int rounds, Clock::duration waited) {
  const auto ms = std::chrono::duration_cast<milliseconds>(waited).count();
  EXPECT_GE(ms, 300);
  EXPECT_LE(rounds, ms / ConsoleInput::WAIT_MS + 2) << "in " << ms << " ms";
  EXPECT_GE(rounds, 1);
}

TEST(ConsoleInput, WaitsForTheConsoleWithoutSpinning) {
  Pipe console;
  ASSERT_TRUE(console.ok());
  ConsoleInput input(console.reading(), nullptr);
  std::istream in(&input);
  test::resetGlutCalls();
  const Clock::time_point start = Clock::now();
  std::thread typist([&console] {
    std::this_thread::sleep_for(milliseconds(300));
    console.write("3\n");
  });
  int players = 0;
  in >> players;
  const Clock::duration waited = Clock::now() - start;
  typist.join();
  EXPECT_EQ(players, 3);
  expectNoSpinning(test::glutCalls().mainLoopEvents, waited);
}

// The console has ended, the window can still answer: the wait for it
// sleeps between its rounds too.
TEST(ConsoleInput, WaitsForTheWindowWithoutSpinningOnceTheConsoleHasEnded) {
  Pipe console;
  ASSERT_TRUE(console.ok());
  console.closeWriting();
  const Clock::time_point start = Clock::now();
  ConsoleInput input(console.reading(),
                     [start] { return Clock::now() - start >= milliseconds(300); });
  std::istream in(&input);
  test::resetGlutCalls();
  int players = 0;
  in >> players;
  EXPECT_TRUE(in.eof());
  expectNoSpinning(test::glutCalls().mainLoopEvents, Clock::now() - start);
}

void handled(int /*signal*/) {}

// A signal with a handler of the game's (a broken pipe, a child that ended,
// the window manager's) interrupts the wait; it must not end the input.
class SignalAtThePrompt : public testing::TestWithParam<int> {};

TEST_P(SignalAtThePrompt, LeavesTheInputToBeRead) {
  Pipe console;
  ASSERT_TRUE(console.ok());
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = handled;
  sigemptyset(&action.sa_mask);
  ASSERT_EQ(::sigaction(GetParam(), &action, &before), 0);
  ConsoleInput input(console.reading(), nullptr);
  std::istream in(&input);
  const pthread_t reader = ::pthread_self();
  std::atomic<bool> reading{true};
  std::thread sender([&] {
    for (int i = 0; i < 20 && reading; ++i) {
      std::this_thread::sleep_for(milliseconds(10));
      ::pthread_kill(reader, GetParam());
    }
    console.write("4\n");
  });
  int players = 0;
  in >> players;
  reading = false;
  sender.join();
  ::sigaction(GetParam(), &before, nullptr);
  EXPECT_EQ(players, 4);
  EXPECT_FALSE(in.fail());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtThePrompt, testing::Values(SIGPIPE, SIGCHLD, SIGWINCH),
                         [](const testing::TestParamInfo<int>& each) {
                           return std::string(each.param == SIGPIPE   ? "BrokenPipe"
                                              : each.param == SIGCHLD ? "ChildEnded"
                                                                      : "WindowChanged");
                         });

}  // namespace
}  // namespace brakkafell
