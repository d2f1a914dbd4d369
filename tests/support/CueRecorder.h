#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sound/CueMode.h"
#include "sound/CueSink.h"

namespace brakkafell::test {

// While one of these lives, cues are handed to it instead of being played:
// tests see which cues play, in which mode and order. onCue, when given, runs
// at the moment of each cue (for checking what had happened by then). A
// recorder hides the one that was live before it until it ends.
class CueRecorder : public CueSink {
 public:
  struct Cue {
    std::string name;
    CueMode mode;
    bool operator==(const Cue& other) const { return name == other.name && mode == other.mode; }
  };

  explicit CueRecorder(std::function<void(const Cue&)> onCue = {});
  ~CueRecorder() override;
  CueRecorder(const CueRecorder&) = delete;
  CueRecorder& operator=(const CueRecorder&) = delete;

  void take(std::string_view name, CueMode mode) override;

  const std::vector<Cue>& cues() const { return cues_; }
  void clear() { cues_.clear(); }

 private:
  std::function<void(const Cue&)> onCue_;
  std::vector<Cue> cues_;
  CueSink* previous_;
};

}  // namespace brakkafell::test
