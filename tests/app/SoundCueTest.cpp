/*
 * Checks that playCue hands every cue, name and mode, to the CueRecorder built last among those
 * still alive. A recorder takes effect on construction, so each test builds one before its first
 * cue. Nesting shows that the outer one misses the inner one's cues and gets its place back
 * afterwards.
 */
#include "app/SoundCue.h"

#include <gtest/gtest.h>

#include <vector>

namespace brakkafell {
namespace {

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
  // The callback needs the recorder's address before the recorder exists, so self is filled in
  // after construction and before the first cue.
  CueRecorder* self = nullptr;
  CueRecorder recorder([&](const Cue& cue) {
    seen.push_back(cue);
    recordedBefore = self->cues().size();
  });
  self = &recorder;
  playCue("FUSE_OUT", CueMode::Waiting);
  EXPECT_EQ(seen, (std::vector<Cue>{{"FUSE_OUT", CueMode::Waiting}}));
  // 1, not 0: the cue is already in the list when the callback runs.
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

}  // namespace
}  // namespace brakkafell
