#include "CueRecorder.h"
#include "sound/SoundCue.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "ChildProcess.h"

namespace brakkafell {
namespace {

using test::CueRecorder;

using Cue = CueRecorder::Cue;

TEST(CueRecorderTest, RecordsNameAndModeInOrder) {
  CueRecorder recorder;
  playCue("TURRET_MOVE", CueMode::NotWaiting);
  playCue("TANK_HIT", CueMode::Waiting);
  playCue("NO_SUCH_CUE", CueMode::Waiting);
  EXPECT_EQ(recorder.cues(), (std::vector<Cue>{{"TURRET_MOVE", CueMode::NotWaiting},
                                               {"TANK_HIT", CueMode::Waiting},
                                               {"NO_SUCH_CUE", CueMode::Waiting}}));
  recorder.clear();
  EXPECT_TRUE(recorder.cues().empty());
}

TEST(CueRecorderTest, CallsOnCueAtTheMomentOfEachCue) {
  std::vector<Cue> seen;
  std::size_t recordedBefore = 99;
  CueRecorder* self = nullptr;
  CueRecorder recorder([&](const Cue& cue) {
    seen.push_back(cue);
    recordedBefore = self->cues().size();
  });
  self = &recorder;
  playCue("FUSE_OUT", CueMode::Waiting);
  EXPECT_EQ(seen, (std::vector<Cue>{{"FUSE_OUT", CueMode::Waiting}}));
  EXPECT_EQ(recordedBefore, 1u);
}

TEST(CueRecorderTest, NestedRecorderHidesAndThenRestoresTheOuterOne) {
  CueRecorder outer;
  playCue("POWER_UP", CueMode::NotWaiting);
  {
    CueRecorder inner;
    playCue("POWER_DOWN", CueMode::NotWaiting);
    EXPECT_EQ(inner.cues(), (std::vector<Cue>{{"POWER_DOWN", CueMode::NotWaiting}}));
  }
  playCue("PEACE2", CueMode::Waiting);
  EXPECT_EQ(outer.cues(),
            (std::vector<Cue>{{"POWER_UP", CueMode::NotWaiting}, {"PEACE2", CueMode::Waiting}}));
}

// The game's own player on the default device (none on a server: then every
// cue completes at once). Each case runs in a child, so this process never
// creates that player: a forked child could not join a worker it does not have.
TEST(PlayCueTest, GameEndsCleanlyThroughExitAfterCues) {
  struct Case {
    const char* label;
    const char* cue;
    CueMode mode;
    int status;
  };
  for (const Case& c : {Case{"game over", "POWER_UP", CueMode::Waiting, 1},
                        Case{"window closed mid-cue", "TANK_HIT", CueMode::NotWaiting, 0},
                        Case{"unknown cue", "PEACE4", CueMode::Waiting, 1}}) {
    SCOPED_TRACE(c.label);
    const test::ChildResult result = test::runInChild([&] {
      ::alarm(20);  // a hang at exit ends the child by a signal
      playCue(c.cue, c.mode);
      std::exit(c.status);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace brakkafell
