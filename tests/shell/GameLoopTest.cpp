#include "shell/GameLoop.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

// The allocator's count: the sanitizer's own under AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define BRAKKAFELL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAKKAFELL_ADDRESS_SANITIZER 1
#endif
#endif
#if BRAKKAFELL_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "ShellFixture.h"
#include "shell/Prompt.h"

namespace brakkafell {
namespace {

using test::CueRecorder;

const std::string PROMPT = "Please enter the number of players (max 8): ";

std::string prompts(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += PROMPT;
  }
  return text;
}

struct PromptCase {
  std::string input;
  std::optional<int> players;
  int prompts;
};

void PrintTo(const PromptCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.input.size() > 40 ? c.input.substr(0, 40) + "..." : c.input);
}

class AskNumberOfPlayers : public testing::TestWithParam<PromptCase> {};

TEST_P(AskNumberOfPlayers, RepeatsThePromptUntilTwoToEightOrTheEndOfInput) {
  const PromptCase& c = GetParam();
  std::istringstream in(c.input);
  test::RecordingBuffer buffer;
  std::ostream out(&buffer);

  EXPECT_EQ(askNumberOfPlayers(in, out), c.players);
  EXPECT_EQ(buffer.text(), prompts(c.prompts));
  // The prompt is never flushed by itself: reading std::cin does it.
  EXPECT_TRUE(buffer.flushes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, AskNumberOfPlayers,
    testing::Values(PromptCase{"2\n", 2, 1}, PromptCase{"8\n", 8, 1},
                    PromptCase{"1\n9\n0\n-3\nabc\n2\n", 2, 6},
                    // Numbers outside 2..8 on one line are each answered.
                    PromptCase{"1 9 5\n", 5, 3},
                    // A word that is not a whole number drops its whole line.
                    PromptCase{"abc 7\n3\n", 3, 2}, PromptCase{"2.5\n4\n", 4, 2},
                    PromptCase{"4x\n+4\n", 4, 2}, PromptCase{"99999999999999999999999\n5\n", 5, 2},
                    // A number too large for any type is still a whole number:
                    // it is answered alone and the rest of its line stays.
                    PromptCase{"99999999999999999999999 5\n", 5, 2},
                    // The end of input: no further prompt.
                    PromptCase{"", std::nullopt, 1}, PromptCase{"9", std::nullopt, 1},
                    PromptCase{"abc", std::nullopt, 1}, PromptCase{"1\n", std::nullopt, 2},
                    // A last number without its newline still counts.
                    PromptCase{"3", 3, 1},
                    // A carriage return ends a line as a newline does.
                    PromptCase{"abc\r3\r", 3, 2}, PromptCase{"abc 7\r3\n", 3, 2},
                    PromptCase{"abc\r\n4\n", 4, 2},
                    // A NUL byte ends the input, wherever it comes.
                    PromptCase{std::string("\0 3\n", 4), std::nullopt, 1},
                    PromptCase{std::string("abc\0\n3\n", 7), std::nullopt, 1},
                    PromptCase{std::string("1\0 3\n", 5), std::nullopt, 1},
                    PromptCase{std::string("3\0", 2), 3, 1},
                    // Words longer than any long long: leading zeros change no
                    // number, more digits make one too large, and a long word
                    // that is no number drops its line.
                    PromptCase{std::string(100000, '0') + "4\n", 4, 1},
                    PromptCase{"+" + std::string(100000, '0') + "3 5\n", 3, 1},
                    PromptCase{std::string(100000, '9') + " 5\n", 5, 2},
                    PromptCase{"-" + std::string(100000, '9') + " 6\n", 6, 2},
                    PromptCase{std::string(100000, '1') + "x 7\n3\n", 3, 2},
                    PromptCase{std::string(100000, 'a') + " 7\n3\n", 3, 2},
                    // Signs: one, in front, and never alone.
                    PromptCase{"+-5\n-+5\n+\n-\n-0\n+007\n", 7, 6}));

// Bytes the allocator holds at the moment.
std::size_t allocatedBytes() {
#if BRAKKAFELL_ADDRESS_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A word of the given length made of one character, served a piece at a
// time as it is read, then the rest of the input; it notes the most bytes
// the allocator held meanwhile.
class LongWord : public std::streambuf {
 public:
  LongWord(char fill, std::size_t length, std::string rest)
      : piece_(PIECE, fill), left_(length), rest_(std::move(rest)) {}
  std::size_t mostAllocated() const { return most_; }

 protected:
  int_type underflow() override {
    most_ = std::max(most_, allocatedBytes());
    if (left_ > 0) {
      const std::size_t n = std::min(left_, PIECE);
      left_ -= n;
      setg(piece_.data(), piece_.data(), piece_.data() + n);
    } else if (!restServed_) {
      restServed_ = true;
      setg(rest_.data(), rest_.data(), rest_.data() + rest_.size());
    } else {
      return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
  }

 private:
  static constexpr std::size_t PIECE = 65536;
  std::string piece_;
  std::size_t left_;
  std::string rest_;
  bool restServed_ = false;
  std::size_t most_ = 0;
};

struct LongWordCase {
  char fill;
  int players;
};

void PrintTo(const LongWordCase& c, std::ostream* out) {
  *out << "'" << c.fill << "'";
}

class AskNumberOfPlayersLongWord : public testing::TestWithParam<LongWordCase> {};

TEST_P(AskNumberOfPlayersLongWord, TakesNoMoreMemoryForIt) {
  constexpr std::size_t LENGTH = 16 << 20;
  LongWord word(GetParam().fill, LENGTH, " 7\n3\n");
  std::istream in(&word);
  test::RecordingBuffer buffer;
  std::ostream out(&buffer);
  const std::size_t before = allocatedBytes();

  // Not a number: dropped with its line; digits: a number too large, and the
  // 7 after it on the line is answered.
  EXPECT_EQ(askNumberOfPlayers(in, out), GetParam().players);
  EXPECT_EQ(buffer.text(), prompts(2));
  EXPECT_LT(word.mostAllocated(), before + (1u << 20));
}

INSTANTIATE_TEST_SUITE_P(Fills, AskNumberOfPlayersLongWord,
                         testing::Values(LongWordCase{'a', 3}, LongWordCase{'9', 7}));

// Standard input (the file descriptor the prompt reads) is a pipe holding
// the text, then its end, while this lives.
class StdinFrom {
 public:
  explicit StdinFrom(const std::string& text) : saved_(::dup(STDIN_FILENO)) {
    int ends[2];
    if (::pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      return;
    }
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    ::dup2(ends[0], STDIN_FILENO);
    ::close(ends[0]);
  }
  ~StdinFrom() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }
  StdinFrom(const StdinFrom&) = delete;
  StdinFrom& operator=(const StdinFrom&) = delete;

 private:
  int saved_;
};

TEST(Read, CreatesTheWorldForTheFirstValidAnswer) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  test::resetShell();
  CueRecorder cues;
  {
    StdinFrom input("abc\n1\n3\n");
    test::ConsoleCapture console;
    read();
    EXPECT_EQ(console.text().substr(0, 3 * PROMPT.size()), prompts(3));
  }
  ASSERT_TRUE(GameWorld);
  EXPECT_EQ(GameWorld->getNumPlayers(), 3);
  // Input queued in the window while the console waited is dispatched once,
  // before the World exists; then the first frame is asked for.
  EXPECT_EQ(test::glutCalls().mainLoopEvents, 1);
  EXPECT_EQ(test::glutCalls().postRedisplay, 1);
  test::resetShell();
}

TEST(Read, EndsTheProgramWithStatusTwoAtTheEndOfInput) {
  const test::ChildResult child = test::runInChild([] {
    StdinFrom input("1\n");
    read();
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.status, END_OF_INPUT_STATUS);
  EXPECT_EQ(child.out, prompts(2));
  EXPECT_EQ(child.err, "");
}

void expectOneTickArmed() {
  const auto& timers = test::glutCalls().timers;
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].milliseconds, 1u);
  EXPECT_EQ(timers[0].callback, &timeStep);
  EXPECT_EQ(timers[0].value, 1);
}

TEST(TimeStep, WithoutAWorldOnlyArmsTheNextTick) {
  test::resetShell();
  timeStep(1);
  expectOneTickArmed();
  test::resetShell();
}

class TimeStepWithWorld : public test::ShellWithWorld {
 protected:
  // A shell in flight shows each step as one less on its fuse.
  void SetUp() override {
    ShellWithWorld::SetUp();
    world().fire();
    life_ = world().getBullet()->getLife();
  }
  int stepsTaken() const { return life_ - GameWorld->getBullet()->getLife(); }

 private:
  int life_ = 0;
};

TEST_F(TimeStepWithWorld, StepsOncePerTickWhileRunning) {
  for (int tick = 1; tick <= 3; ++tick) {
    test::resetGlutCalls();
    timeStep(1);
    EXPECT_EQ(stepsTaken(), tick);
    expectOneTickArmed();
  }
}

TEST_F(TimeStepWithWorld, StepsNotWhilePausedButKeepsTicking) {
  again = false;
  for (int tick = 0; tick < 3; ++tick) {
    test::resetGlutCalls();
    timeStep(1);
    expectOneTickArmed();
  }
  EXPECT_EQ(stepsTaken(), 0);
}

TEST_F(TimeStepWithWorld, ServesOneSingleStepRequestThenStaysPaused) {
  again = false;
  step = true;
  timeStep(1);
  EXPECT_EQ(stepsTaken(), 1);
  EXPECT_FALSE(step);
  timeStep(1);
  timeStep(1);
  EXPECT_EQ(stepsTaken(), 1);
  EXPECT_EQ(test::glutCalls().timers.size(), 3u);
}

TEST(Reshape, SetsOnlyTheViewport) {
  test::HeadlessGL gl;
  BRAKKAFELL_REQUIRE_GL(gl);
  float projection[16];
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glGetFloatv(GL_PROJECTION_MATRIX, projection);

  reshape(640, 200);

  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 640);
  EXPECT_EQ(viewport[3], 200);
  float after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(after[i], projection[i]) << i;
  }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

}  // namespace
}  // namespace brakkafell
