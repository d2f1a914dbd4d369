#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "sound/CueSink.h"

namespace brakkafell {

// What a match played without a window did besides its console text: every
// sound cue at its step count, and the checksum of the match after each turn
// passed, as they happen, one line each and flushed at once (game over ends
// the process inside a step):
//
//   cue 722 TERRAIN_HIT waiting
//   turn 1 724 4916bdd4a7d39bf7
//
// The same for the match as recorded and as replayed: the two logs agree.
class MatchLog : public CueSink {
 public:
  // Writes nowhere when path is empty; false when the file cannot be made.
  bool open(const std::string& path);
  void take(std::string_view name, CueMode mode) override;
  // One tick of the game loop (timeStep), with the line of the turn that
  // passes in it.
  void tick();
  long long turns() const { return turnsPassed; }

 private:
  struct FileCloser {
    void operator()(std::FILE* handle) const { std::fclose(handle); }
  };
  void line(const std::string& text);

  std::unique_ptr<std::FILE, FileCloser> file;
  long long turnsPassed = 0;
};

}  // namespace brakkafell
