#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brakkafell {

enum class CueMode {
  // Returns at once; the cue plays on while the game goes on, and a later cue
  // replaces one still playing.
  NotWaiting,
  // Returns when the cue has ended; the whole game waits.
  Waiting,
};

// Opens the game's sound device ahead of the first cue and keeps it running
// on silence, so that a sound server has set up the game's stream by the time
// the first cue plays. Returns at once.
void startSound();

// Plays one of the game's embedded sounds by name ("TURRET_MOVE", "TANK_HIT",
// ...). An unknown name plays nothing. Without a sound device every cue
// completes at once and the game goes on.
void playCue(std::string_view name, CueMode mode);

// While one of these lives, cues are handed to it instead of being played:
// tests see which cues play, in which mode and order. onCue, when given, runs
// at the moment of each cue (for checking what had happened by then).
class CueRecorder {
 public:
  struct Cue {
    std::string name;
    CueMode mode;
    bool operator==(const Cue& other) const { return name == other.name && mode == other.mode; }
  };

  explicit CueRecorder(std::function<void(const Cue&)> onCue = {});
  ~CueRecorder();
  CueRecorder(const CueRecorder&) = delete;
  CueRecorder& operator=(const CueRecorder&) = delete;

  const std::vector<Cue>& cues() const { return cues_; }
  void clear() { cues_.clear(); }

 private:
  friend void playCue(std::string_view name, CueMode mode);
  std::function<void(const Cue&)> onCue_;
  std::vector<Cue> cues_;
  CueRecorder* previous_;
};

}  // namespace brakkafell
