#pragma once

#include <optional>
#include <string>

#include "replay/RecordingProblem.h"
#include "world/MatchOperation.h"

namespace brakkafell {

// The shell's side of recorded matches (--record and --replay): the one
// recorder or playback of the run, and the hooks the prompt, the keys and
// the ticks call. Without either option every hook does nothing.

// Before the window opens: creates the record file, or reads and checks the
// whole replay file. The problem (one line and a status) when it cannot.
std::optional<RecordingProblem> recordMatchTo(const std::string& path,
                                              const std::optional<std::string>& computer);
std::optional<RecordingProblem> replayMatchFrom(const std::string& path);
bool replayingMatch();

// The prompt, in read(). During a replay the recorded answer is given to the
// prompt, which is written as often as in the recorded run, and the World is
// placed from the recorded seed; true then, and read() is done.
bool answerPromptFromReplay();
void playersAnswered(int prompts);
void promptInputEnded(int prompts);

// The window is closing (windowClosed): the record file's end line.
void matchWindowClosed();
bool recordingMatch();

// performOperation and the keyboard's help screen report what they did.
void matchOperationPerformed(MatchOperation operation);
void helpKeyPressed();

// During a replay the watcher's keys: 'p' holds and releases the playback,
// '.' plays one step and holds it, the camera keys work as ever; the keys of
// the match and every other key do nothing. True when the key is taken.
bool watcherTakesKey(unsigned char key);

// A tick, in timeStep: during a replay hands the recorded operations due at
// this step count to performOperation; false while the watcher holds it.
// A wait in which nothing happens (a player aiming without a key for longer
// than longestIdleWait steps) is cut short to that: its steps would change
// nothing, and counting them off is enough.
bool replayTick();
constexpr long long WATCHED_IDLE_WAIT = 1000;
void setLongestIdleWait(long long steps);
// How many steps were counted off so far rather than taken.
long long idleStepsSkipped();
// Around each World::step: the recorder's end and turn lines, the
// playback's checks. A replay that differs from its recording stops here.
void beforeMatchStep();
void afterMatchStep(int previousPlayer);

}  // namespace brakkafell
