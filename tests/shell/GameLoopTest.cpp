#include "shell/GameLoop.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>
#include <ostream>
#include <sstream>
#include <string>

#include "ChildProcess.h"
#include "ConsoleCapture.h"
#include "CueRecorder.h"
#include "GlutStandIn.h"
#include "HeadlessGL.h"
#include "ShellFixture.h"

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
  const char* input;
  std::optional<int> players;
  int prompts;
};

// Named by the input, each line end shown as '|' (the default byte dump would
// put a pointer in the test's name).
void PrintTo(const PromptCase& c, std::ostream* out) {
  if (*c.input == '\0') {
    *out << "(no input)";
  }
  for (const char* p = c.input; *p != '\0'; ++p) {
    *out << (*p == '\n' ? '|' : *p);
  }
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
                    PromptCase{"3", 3, 1}));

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
