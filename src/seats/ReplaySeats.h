#pragma once

#include <optional>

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
// The watcher's keys: 'p' holds and releases the playback, '.' plays one
// step and holds it, the camera keys work as ever; the keys of the match and
// every other key do nothing.
class ReplaySeats : public SeatController, public MatchOnlooker {
 public:
  // A wait in which nothing happens (a player aiming without a key for longer
  // than this many steps) is cut short to it while watched: its steps would
  // change nothing, and counting them off is enough.
  static constexpr long long WATCHED_IDLE_WAIT = 1000;

  explicit ReplaySeats(Recording recording);

  bool drives(int /*seat*/) const override { return true; }
  KeyAnswer key(unsigned char key, bool running) override;
  // Hands over what is recorded at this step count; false while the
  // watcher holds the playback.
  bool tick(World& world, Clock::time_point now, MatchControls& controls) override;
  std::optional<PromptAnswers> promptAnswers() const override;

  void beforeStep(const World& world, long long step) override;
  void afterStep(const World& world, long long step, int previousPlayer) override;

  void setLongestIdleWait(long long steps) { longestIdleWait = steps; }
  // How many steps were counted off so far rather than taken.
  long long idleStepsSkipped() const { return skipped; }

 private:
  MatchPlayback playback;
  // The watcher holds the playback ('p'), or has asked for one step ('.').
  bool watcherHolds = false;
  bool watcherStep = false;
  long long longestIdleWait = WATCHED_IDLE_WAIT;
  long long skipped = 0;
};

}  // namespace brakkafell
