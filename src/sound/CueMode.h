#pragma once

namespace brakkafell {

// How a sound cue relates to the game going on.
enum class CueMode {
  // Returns at once; the cue plays on while the game goes on, and a later cue
  // replaces one still playing.
  NotWaiting,
  // Returns when the cue has ended; the whole game waits.
  Waiting,
};

}  // namespace brakkafell
