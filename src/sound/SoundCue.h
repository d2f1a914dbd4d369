#pragma once

#include <string_view>

#include "sound/CueMode.h"

namespace brakkafell {

class CueSink;

// Opens the game's sound device ahead of the first cue and keeps it running
// on silence, so that a sound server has set up the game's stream by the time
// the first cue plays. Returns at once.
void startSound();

// Plays one of the game's embedded sounds by name ("TURRET_MOVE", "TANK_HIT",
// ...). An unknown name plays nothing. Without a sound device every cue
// completes at once and the game goes on.
void playCue(std::string_view name, CueMode mode);

// From now on every cue goes to sink rather than to the sound device; nullptr
// sends them to the device again. Returns the sink it replaces.
CueSink* redirectCues(CueSink* sink);

}  // namespace brakkafell
