/*
 * Turns the record and replay options into at most one call that opens a file. Conflicting options
 * are refused before either call, so a refused command line neither creates a record file nor
 * reads a replay.
 */
#include "shell/RecordedMatchOptions.h"

#include "shell/RecordedMatch.h"

namespace brakkafell {

std::optional<RecordingProblem> openRecordedMatch(const GameOptions& options) {
  if (options.record && options.replay) {
    return RecordingProblem{usageRefusal("--record and --replay cannot be given together"),
                            USAGE_STATUS};
  }
  if (options.replay && options.computer) {
    return RecordingProblem{
        usageRefusal("--computer cannot be given with --replay (the recording has its seats)"),
        USAGE_STATUS};
  }
  if (options.record) {
    return recordMatchTo(*options.record, options.computer);
  }
  if (options.replay) {
    return replayMatchFrom(*options.replay);
  }
  return std::nullopt;
}

}  // namespace brakkafell
