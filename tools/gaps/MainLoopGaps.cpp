// Measures how long the game's main loop goes without serving a frame or a
// tick, during the computer's turns against a person's, in one match: the
// game's own window and callbacks, eight seats placed as the end-to-end tests
// place them, every other seat the computer's at the hard level (unless
// another --computer value is given) and the rest played by a script
// through the keyboard callback, at the computer's pace, so that the two
// kinds of turn alternate through the match and meet the same load on the
// machine. Every served event (a frame, or a tick of a 1 ms probe chain
// beside the game's own) is timed; the gap before it counts for the turn then
// under way, while it aims (the computer plans and keys in its aim) or while
// its shell flies. The report comes when the match ends. Run by
// tools/gaps.sh.
#include <GL/freeglut.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "computer/ComputerSeats.h"
#include "options/CommandLine.h"
#include "seats/ComputerTurns.h"
#include "shell/MatchDriver.h"
#include "sound/CueSink.h"
#include "sound/SoundCue.h"
#include "window/GameWindow.h"

namespace {

using Clock = std::chrono::steady_clock;
using brakkafell::ComputerTurns;
using brakkafell::MatchDriver;

// The second the end-to-end tests fix the clock at: a known placement.
constexpr std::uint32_t SEED = 1704067201;
constexpr int PLAYERS = 8;
constexpr const char* DEFAULT_COMPUTER = "green:hard,pink:hard,cyan:hard,orange:hard";
// The first frames (the window mapped, the driver's first compiles) are left out.
constexpr std::chrono::milliseconds WARM_UP{1000};
// The scripted person thinks this long, then keys in its aim at the
// computer's pace.
constexpr std::chrono::milliseconds PERSON_THINKS{1000};

// The cues go nowhere: a waiting cue would hold the loop whoever's turn it is.
class Silence : public brakkafell::CueSink {
 public:
  void take(std::string_view, brakkafell::CueMode) override {}
};

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

Silence silence;
NullBuffer nullBuffer;
std::streambuf* console = nullptr;
brakkafell::ComputerSeats seats;
std::string computerValue = DEFAULT_COMPUTER;
Clock::time_point start;
std::optional<Clock::time_point> lastEvent;
// Gaps before each served event, in microseconds, by whose turn it was and
// whether it aimed or its shell flew (up to the next turn).
enum Kind { PERSON_AIMS, PERSON_FLIES, COMPUTER_AIMS, COMPUTER_FLIES, KINDS };
constexpr const char* KIND_NAMES[KINDS] = {"person aims", "person's shell flies", "computer aims",
                                           "computer's shell flies"};
std::vector<double> gaps[KINDS];
// From the start of a computer turn to its plan being ready, inferred from
// its first action (which comes OPERATION_INTERVAL after the plan, or
// FIRE_DELAY after it for a plan of only a shot), in milliseconds.
std::vector<double> readiness;
int shots = 0;

// The turn under way.
int turnSeat = -1;
bool turnBegun = false;
bool actionSeen = false;
Clock::time_point turnStart;
double startTheta = 0;
double startPhi = 0;
int startPower = 0;
// The scripted person's keys for this turn and how far it got; each seat
// lowers its barrel on its first turn.
std::vector<unsigned char> personKeys;
std::size_t personNext = 0;
Clock::time_point personLast;
int personTurns = 0;
bool lowered[brakkafell::World::MAX_PLAYERS] = {};

bool isComputer(int seat) {
  return seats.levelOf(seat).has_value();
}

void note(Clock::time_point now) {
  if (lastEvent && now - start > WARM_UP) {
    const double gap = std::chrono::duration<double, std::micro>(now - *lastEvent).count();
    const bool computer = isComputer(MatchDriver::world().getCurrentPlayer());
    const bool flies = MatchDriver::world().isShotTaken() || MatchDriver::world().isBulletActive();
    gaps[(computer ? COMPUTER_AIMS : PERSON_AIMS) + (flies ? 1 : 0)].push_back(gap);
  }
  lastEvent = now;
}

void followTurn(Clock::time_point now) {
  const brakkafell::World& world = MatchDriver::world();
  const int seat = world.getCurrentPlayer();
  const brakkafell::Tank& tank = world.getTank(seat);
  if (seat != turnSeat) {
    turnSeat = seat;
    turnBegun = false;
  }
  if (!turnBegun) {
    if (!tank.isAlive() || world.isBulletActive() || world.isShotTaken()) {
      return;
    }
    turnBegun = true;
    actionSeen = false;
    turnStart = now;
    startTheta = tank.getTheta();
    startPhi = tank.getPhi();
    startPower = tank.getPower();
    personNext = 0;
    personKeys.clear();
    if (!isComputer(seat)) {
      // Down towards the horizon on the first turn, then a little further
      // round each time, and fire.
      ++personTurns;
      if (!lowered[seat]) {
        lowered[seat] = true;
        personKeys.assign(24, '8');
        personKeys.insert(personKeys.end(), {'-', '-', '-'});
      }
      personKeys.insert(personKeys.end(), {'6', '6', '6', '6', ' '});
      personLast = now + PERSON_THINKS - ComputerTurns::OPERATION_INTERVAL;
    }
  }
  if (!actionSeen) {
    const bool aimed =
        tank.getTheta() != startTheta || tank.getPhi() != startPhi || tank.getPower() != startPower;
    if (aimed || world.isBulletActive()) {
      actionSeen = true;
      ++shots;
      if (isComputer(seat)) {
        const auto wait =
            aimed ? std::chrono::duration<double, std::milli>(ComputerTurns::OPERATION_INTERVAL)
                  : std::chrono::duration<double, std::milli>(ComputerTurns::FIRE_DELAY);
        readiness.push_back(
            (std::chrono::duration<double, std::milli>(now - turnStart) - wait).count());
      }
    }
  }
  if (!isComputer(seat) && personNext < personKeys.size() &&
      now - personLast >= ComputerTurns::OPERATION_INTERVAL) {
    MatchDriver::pressKey(personKeys[personNext++]);
    personLast = now;
  }
}

void probe(int) {
  const Clock::time_point now = Clock::now();
  note(now);
  followTurn(now);
  glutTimerFunc(1, probe, 0);
}

void measuredDisplay() {
  note(Clock::now());
  MatchDriver::drawFrame();
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

double loadAverage() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

double loadAtStart = 0;

void printGaps(const char* what, const std::vector<double>& values) {
  std::cout << std::left << std::setw(24) << what << std::right << std::setw(9) << values.size()
            << std::fixed << std::setprecision(2) << std::setw(11) << percentile(values, 0.5) / 1000
            << std::setw(11) << percentile(values, 0.99) / 1000 << std::setw(11)
            << percentile(values, 0.999) / 1000 << std::setw(11) << percentile(values, 1.0) / 1000
            << "\n";
}

void report() {
  std::cout.rdbuf(console);
  std::cout << "Match of " << PLAYERS << " seats, the computer's: " << computerValue << "; "
            << shots << " shots, " << personTurns << " of them keyed in by the script; "
            << std::fixed << std::setprecision(1)
            << std::chrono::duration<double>(Clock::now() - start).count() << " s; "
            << std::thread::hardware_concurrency() << " hardware threads, load average "
            << std::setprecision(2) << loadAtStart << " at start, " << loadAverage()
            << " at end.\n\n"
            << "gap before a frame or tick, ms\n"
            << std::left << std::setw(24) << "turn" << std::right << std::setw(9) << "events"
            << std::setw(11) << "median" << std::setw(11) << "99 %" << std::setw(11) << "99.9 %"
            << std::setw(11) << "longest"
            << "\n";
  for (int kind = 0; kind < KINDS; ++kind) {
    printGaps(KIND_NAMES[kind], gaps[kind]);
  }
  const auto ratio = [](double p) {
    const double person = percentile(gaps[PERSON_AIMS], p);
    return person > 0 ? percentile(gaps[COMPUTER_AIMS], p) / person : 0.0;
  };
  std::cout << std::setprecision(2) << "\ncomputer aims / person aims: longest gap " << ratio(1.0)
            << ", 99.9 % " << ratio(0.999) << ", 99 % " << ratio(0.99) << "\n";
  std::cout << std::setprecision(1) << "plan ready after the turn began, ms, over "
            << readiness.size() << " computer turns: median " << percentile(readiness, 0.5)
            << ", 99 % " << percentile(readiness, 0.99) << ", longest "
            << percentile(readiness, 1.0) << "\n"
            << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && argv[1][0] != '-') {
    computerValue = argv[1];
    for (int i = 1; i < argc; ++i) {
      argv[i] = argv[i + 1];
    }
    --argc;
  }
  if (const std::optional<std::string> refusal =
          brakkafell::ComputerSeats::parse(computerValue, seats)) {
    std::cout << brakkafell::usageRefusal(*refusal) << std::endl;
    return brakkafell::USAGE_STATUS;
  }
  brakkafell::redirectCues(&silence);
  brakkafell::openGameWindow(&argc, argv, measuredDisplay);
  // The game's console lines are not the report; the match ends in exit(1).
  console = std::cout.rdbuf(&nullBuffer);
  MatchDriver::startMatch(PLAYERS, SEED);
  MatchDriver::playComputerSeats(seats);
  std::atexit(report);
  loadAtStart = loadAverage();
  start = Clock::now();
  glutTimerFunc(1, probe, 0);
  glutMainLoop();
  return 0;
}
