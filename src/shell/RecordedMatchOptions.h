#pragma once

#include <optional>

#include "options/CommandLine.h"
#include "replay/RecordingProblem.h"

namespace brakkafell {

// --record and --replay, before the window opens: refuses the two together
// and --replay with --computer (a replay plays the recorded seats), then
// creates the record file or reads and checks the whole replay file. The
// line to print and the status to end with when the game cannot go on.
std::optional<RecordingProblem> openRecordedMatch(const GameOptions& options);

}  // namespace brakkafell
