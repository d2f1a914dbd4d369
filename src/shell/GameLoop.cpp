#include "shell/GameLoop.h"

#include <GL/freeglut.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <locale>
#include <string>

#include "pace/FrameSchedule.h"
#include "pace/StepPace.h"
#include "shell/ComputerTurns.h"
#include "shell/ConsoleInput.h"
#include "shell/RecordedMatch.h"
#include "shell/TurnCamera.h"

namespace brakkafell {

std::unique_ptr<World> GameWorld;
bool again = true;
bool step = false;
long long stepsTaken = 0;
std::unique_ptr<Hud> hud;
std::optional<int> windowAnswer;
std::optional<int> heldExitStatus;
int windowWidth = 400;
int windowHeight = 400;

namespace {

using Clock = std::chrono::steady_clock;

StepPace pace(StepPace::AS_FAST_AS_TICKS);
// With the display on, the window draws only when what it shows changes.
bool drawsOnChange = false;
FrameSchedule frames(FrameSchedule::Clock::duration::zero());

// One word of the answer as `in >> word` reads it, told apart while it is
// read, so that a word of any length takes the same small memory: a whole
// number in decimal with an optional sign and nothing else, or anything
// else. Leading zeros change no number and are dropped; past the digits of
// the largest long long the number is simply out of range, and still whole.
struct Word {
  bool whole = false;
  long long number = 0;
};

constexpr char END_OF_LINE = '\n';
constexpr char CARRIAGE_RETURN = '\r';
// Text holds no NUL byte; input that does (/dev/zero, a binary file) has no
// answer to give, and ends there.
constexpr char NUL = '\0';

// The next character, straight from the stream's buffer (a long word goes
// by at its pace), or nothing at the end of the input, a NUL included,
// which then stays ended.
std::optional<char> next(std::istream& in) {
  using Traits = std::istream::traits_type;
  const Traits::int_type c = in.rdbuf()->sgetc();
  if (Traits::eq_int_type(c, Traits::eof()) || Traits::to_char_type(c) == NUL) {
    in.setstate(std::ios::eofbit);
    return std::nullopt;
  }
  return Traits::to_char_type(c);
}

void take(std::istream& in) {
  in.rdbuf()->sbumpc();
}

std::optional<Word> readWord(std::istream& in) {
  // What `in >> word` does first: flush std::cout, the prompt with it.
  const std::istream::sentry ready(in, true);
  if (!ready) {
    return std::nullopt;
  }
  const std::ctype<char>& type = std::use_facet<std::ctype<char>>(in.getloc());
  std::optional<char> c;
  while ((c = next(in)) && type.is(std::ctype_base::space, *c)) {
    take(in);
  }
  if (!c) {
    in.setstate(std::ios::failbit);
    return std::nullopt;
  }
  // The sign and the digits after the leading zeros, as many as can matter.
  constexpr std::size_t MOST_DIGITS = std::numeric_limits<long long>::digits10 + 1;
  char sign = '+';
  std::string digits;
  bool shaped = true;
  bool anyDigit = false;
  bool tooLong = false;
  for (bool first = true; c && !type.is(std::ctype_base::space, *c); first = false) {
    take(in);
    if (*c >= '0' && *c <= '9') {
      anyDigit = true;
      if (digits.size() == MOST_DIGITS) {
        tooLong = true;
      } else if (!digits.empty() || *c != '0') {
        digits.push_back(*c);
      }
    } else if (first && (*c == '+' || *c == '-')) {
      sign = *c;
    } else {
      shaped = false;
    }
    c = next(in);
  }
  Word word;
  word.whole = shaped && anyDigit;
  if (!word.whole || digits.empty()) {
    return word;
  }
  if (sign == '-') {
    digits.insert(digits.begin(), '-');
  }
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), word.number);
  if (tooLong || error == std::errc::result_out_of_range || end != digits.data() + digits.size()) {
    word.number = std::numeric_limits<long long>::max();
  }
  return word;
}

// The rest of the line, up to its end: a newline or a carriage return.
void dropRestOfLine(std::istream& in) {
  const std::istream::sentry ready(in, true);
  std::optional<char> c;
  while (ready && (c = next(in))) {
    take(in);
    if (*c == END_OF_LINE || *c == CARRIAGE_RETURN) {
      return;
    }
  }
}

}  // namespace

std::optional<int> askNumberOfPlayers(std::istream& in, std::ostream& out, int* prompts) {
  for (;;) {
    // No newline and no flush: reading std::cin flushes std::cout, its tie.
    out << "Please enter the number of players (max " << World::MAX_PLAYERS << "): ";
    if (prompts != nullptr) {
      ++*prompts;
    }
    const std::optional<Word> word = readWord(in);
    if (!word) {
      return std::nullopt;
    }
    if (word->whole && word->number >= MIN_PLAYERS && word->number <= World::MAX_PLAYERS) {
      return static_cast<int>(word->number);
    }
    if (!word->whole) {
      dropRestOfLine(in);
    }
    if (in.eof()) {
      return std::nullopt;
    }
  }
}

void read() {
  if (answerPromptFromReplay()) {
    return;
  }
  ConsoleInput console(STDIN_FILENO, hud ? +[] { return windowAnswer.has_value(); } : nullptr);
  std::istream in(&console);
  // Reading flushes the pending prompt, as std::cin would.
  in.tie(&std::cout);
  int prompts = 0;
  std::optional<int> players = askNumberOfPlayers(in, std::cout, &prompts);
  if (windowAnswer) {
    // The window answered while the console's word was still unfinished.
    players = windowAnswer;
  }
  if (!players) {
    promptInputEnded(prompts);
    std::exit(END_OF_INPUT_STATUS);
  }
  // The window is open while the console waits, and keys typed into it are
  // queued. Dispatch them now, while there is no World, so that they are
  // ignored rather than acted on once the match has begun.
  glutMainLoopEvent();
  GameWorld = std::make_unique<World>(*players);
  playersAnswered(prompts);
  glutPostRedisplay();
}

void showHud(bool swapWaitsForRefresh) {
  hud = std::make_unique<Hud>();
  // Game over's lines, cue and status stay as they are; only the end waits.
  World::setExitHandler([](int status) { heldExitStatus = status; });
  // A frame no longer asks for the next: the loop asks when something moved.
  World::setRedisplayRequest([] {});
  drawsOnChange = true;
  frames = FrameSchedule(swapWaitsForRefresh ? FASTEST_REFRESH : STEADY_REFRESH);
}

void setPace(int stepsPerSecond) {
  pace = StepPace(stepsPerSecond);
}

int stepsPerSecond() {
  return pace.stepsPerSecond();
}

void requestFrame() {
  if (!drawsOnChange || frames.request(Clock::now())) {
    glutPostRedisplay();
  }
}

void frameDrawn() {
  frames.drawn(Clock::now());
}

void windowClosed() {
  matchWindowClosed();
  if (heldExitStatus) {
    std::exit(*heldExitStatus);
  }
}

namespace {

// The match's part of a tick: the replay's operations due, then one step
// while the game runs or once on a single-step request. True when what the
// window shows moved (the shell in flight, the turn, a tank).
bool matchTick() {
  if (!GameWorld || heldExitStatus || !replayTick() || !(again || step)) {
    return false;
  }
  const int previousPlayer = GameWorld->getCurrentPlayer();
  const bool wasFlying = GameWorld->isBulletActive();
  const int tanksLeft = GameWorld->getTanksLeft();
  if (hud) {
    hud->observe(*GameWorld);
  }
  beforeMatchStep();
  GameWorld->step();
  ++stepsTaken;
  step = false;
  if (hud) {
    hud->observe(*GameWorld);
  }
  afterMatchStep(previousPlayer);
  if (hud && wasFlying && !GameWorld->isBulletActive()) {
    shellLanded(Clock::now());
  }
  return GameWorld && (wasFlying || GameWorld->isBulletActive() ||
                       GameWorld->getCurrentPlayer() != previousPlayer ||
                       GameWorld->getTanksLeft() != tanksLeft);
}

void computerTick(Clock::time_point now) {
  if (GameWorld && !heldExitStatus) {
    computerTurns.tick(*GameWorld, again, step, now);
  }
}

// How often the camera's tick comes with the display on: at the refresh of
// the screens most players have.
constexpr int CAMERA_TICK_MS = 16;

// At a steady pace: the steps due by now, several when the ticks come
// slower than the pace; while paused or held, the tick without a step.
// Returns the milliseconds until the next tick is worth serving.
int pacedTick() {
  const Clock::time_point now = Clock::now();
  computerTick(now);
  int ticks = 1;
  if (GameWorld && !heldExitStatus && again) {
    ticks = pace.stepsAt(now);
  } else {
    pace.hold();
  }
  bool moved = false;
  for (int i = 0; i < ticks; ++i) {
    moved = matchTick() || moved;
  }
  const bool cameraMoves = hud && followTurn(now);
  moved = moved || cameraMoves;
  if (moved && drawsOnChange) {
    requestFrame();
  } else if (drawsOnChange && frames.due(now)) {
    glutPostRedisplay();
  }
  int wait = pace.millisecondsToNextStep(now);
  // The computer's seat keeps its own pace in wall time, as ever.
  if (GameWorld && !heldExitStatus && computerTurns.holdsTheControls(*GameWorld)) {
    wait = 1;
  }
  if (const std::optional<int> frame = frames.millisecondsToWaiting(now)) {
    wait = std::min(wait, *frame);
  }
  // A camera on its way: its frames at the refresh.
  if (cameraMoves) {
    wait = std::min(wait, CAMERA_TICK_MS);
  }
  return wait;
}

}  // namespace

void timeStep(int /*value*/) {
  if (pace.stepsPerSecond() != StepPace::AS_FAST_AS_TICKS || drawsOnChange) {
    glutTimerFunc(static_cast<unsigned>(pacedTick()), timeStep, 1);
    return;
  }
  computerTick(Clock::now());
  matchTick();
  // The one chain of ticks: pausing only makes them skip the step.
  glutTimerFunc(1, timeStep, 1);
}

void reshape(int width, int height) {
  glViewport(0, 0, width, height);
}

}  // namespace brakkafell
