#pragma once

namespace brakkafell {

// Exit statuses of recorded matches, beside the game's own (0 window closed,
// 1 match over or window system failure, 2 input ended at the prompt, 64 a
// refused command line). The file statuses follow the sysexits convention.
// The replay differs from the recording: a checksum or the step of a turn.
constexpr int REPLAY_DIFFERS_STATUS = 3;
// The recording stops before the match was over (a killed match): the replay
// has shown all of it.
constexpr int RECORDING_UNFINISHED_STATUS = 4;
// The recording was played under other rules than this game's (another
// physics): the line names the game that recorded it, which replays it.
constexpr int OTHER_RULES_STATUS = 5;
// The replay file is not a recording this game can play (EX_DATAERR).
constexpr int BAD_RECORDING_STATUS = 65;
// The replay file cannot be opened or read (EX_NOINPUT).
constexpr int UNREADABLE_RECORDING_STATUS = 66;
// The record file cannot be created or written (EX_CANTCREAT).
constexpr int UNWRITABLE_RECORDING_STATUS = 73;

}  // namespace brakkafell
