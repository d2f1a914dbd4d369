#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "replay/MatchPlayback.h"
#include "replay/Recording.h"
#include "seats/SeatController.h"
#include "world/MatchOnlooker.h"

namespace brakkafell {

// A recorded match played back (--replay): it drives every seat, answers the
// prompt as the recorded run did, hands over the recorded operations at
// their step counts, and holds the match to its recorded turns and end. A
// replay that differs from its recording ends the game with the problem's
// line and status.
//
// The watcher's keys (WATCH_KEYS): 'p' holds and releases the playback,
// '.' plays one step and holds it; '+' and '-' play faster and slower (a
// quarter of the game's pace up to 32 times it, then as fast as the machine
// goes, the picture still drawn); 'n' plays on to the next turn, a number
// and Enter to that turn, 'e' to the end, as fast as the machine goes (a
// held playback is held again there). The camera keys work as ever; the
// keys of the match and every other key do nothing. Whatever the speed,
// every step is played: the console shows what the recorded one did.
// The line a game's console ends with when its display is lost, as the
// window system's messages write it; a replay of such a game ends with it.
constexpr const char* LOST_DISPLAY_LINE =
    "Window system error: the connection to the display was lost";

class ReplaySeats : public SeatController, public MatchOnlooker {
 public:
  // A wait in which nothing happens (a player aiming without a key for longer
  // than this many steps) is cut short to it while watched: its steps would
  // change nothing, and counting them off is enough.
  static constexpr long long WATCHED_IDLE_WAIT = 1000;
  // And it is watched for a second at the most, whatever its length.
  static constexpr Clock::duration LONGEST_WATCHED_WAIT = std::chrono::seconds(1);
  // The speeds '+' and '-' go through, as steps per tick over ticks per
  // step; the last plays as fast as the machine goes.
  struct Speed {
    long long steps;
    int ticks;
  };
  static constexpr Speed SPEEDS[] = {{1, 4}, {1, 2},  {1, 1},  {2, 1},         {4, 1},
                                     {8, 1}, {16, 1}, {32, 1}, {FULL_SPEED, 1}};
  static constexpr int GAME_PACE = 2;
  // The watcher's keys, for the controls screen of --help and the display.
  static constexpr const char* WATCH_KEYS =
      "+/- speed  n next turn  12 Enter turn 12  e end  p hold  . step";

  explicit ReplaySeats(Recording recording);

  bool drives(int /*seat*/) const override { return true; }
  KeyAnswer key(unsigned char key, bool running) override;
  // Hands over what is recorded at this step count; false while the
  // watcher holds the playback.
  bool tick(World& world, Clock::time_point now, MatchControls& controls) override;
  long long stepsPerTick() const override;
  std::optional<PromptAnswers> promptAnswers() const override;
  // The steps a second the recorded match ran at; 0 when its file does not
  // say.
  int recordedPace() const { return playback.recording().pace; }

  void beforeStep(const World& world, long long step) override;
  void afterStep(const World& world, long long step, int previousPlayer) override;

  void setLongestIdleWait(long long steps) { longestIdleWait = steps; }
  // How many steps were counted off so far rather than taken.
  long long idleStepsSkipped() const { return skipped; }
  // What the display shows of the playback: its speed or where it is going,
  // the turn and a number being typed; then the watcher's keys.
  std::vector<std::string> watchLines() const;

 private:
  // Plays on as fast as it goes until the turn (counted from 1, the first)
  // has come, or the end when none.
  void playTo(std::optional<long long> turn);
  bool jumping() const { return jump.has_value(); }
  void idleWait(const World& world, Clock::time_point now, MatchControls& controls);

  MatchPlayback playback;
  // The watcher holds the playback ('p'), or has asked for one step ('.').
  bool watcherHolds = false;
  bool watcherStep = false;
  long long longestIdleWait = WATCHED_IDLE_WAIT;
  long long skipped = 0;
  int speed = GAME_PACE;
  long long ticks = 0;
  // The jump under way: to the turn, or to the end (no turn).
  std::optional<std::optional<long long>> jump;
  bool heldBeforeJump = false;
  // The digits of a turn being typed.
  std::string typed;
  // Since when the current wait with nothing happening is watched.
  std::optional<Clock::time_point> waitingSince;
  long long waitingFor = 0;
};

}  // namespace brakkafell
