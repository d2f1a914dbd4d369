#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "replay/Descriptor.h"
#include "replay/RecordingProblem.h"
#include "world/MatchOnlooker.h"
#include "world/MatchOperation.h"

namespace brakkafell {

class World;

// Writes a match as it is played, in the format of RecordingFormat: each line
// written whole at once, so that a match killed at any moment leaves a file
// that replays up to its last line.
class MatchRecorder {
 public:
  // Creates (or empties) the file and writes the format and version lines,
  // the --computer value when given and the pace (steps a second) when not
  // 0. Empty, with the reason in problem, when the file cannot be created or
  // written.
  static std::unique_ptr<MatchRecorder> create(const std::string& path,
                                               const std::optional<std::string>& computer, int pace,
                                               RecordingProblem& problem);

  // The players were answered after `prompts` prompts; the World is placed.
  void matchBegins(int prompts, const World& world);
  // Standard input ended at the prompt, after `prompts` prompts.
  void inputEnded(int prompts);
  void operation(long long step, MatchOperation performed);
  void help(long long step);
  // Before a step: when it is the one that ends the match, the end line.
  void beforeStep(const World& world, long long step);
  // After a step: when the turn passed in it, the turn's checksum line.
  void afterStep(const World& world, long long step, int previousPlayer);
  void windowClosed(const World& world, long long step);
  // The game stops here from outside (a closed window, a signal, a lost
  // display): the end line that says so.
  void stopped(const World& world, long long step, MatchStop cause);

  // Set once a write has failed; nothing more is written then.
  const std::optional<RecordingProblem>& failure() const { return failed; }

 private:
  MatchRecorder(int fd, std::string _path);
  // Writes the line and its end whole, straight to the file (the kernel has
  // it then: a process killed a moment later loses nothing of it), or, when
  // that fails, cuts the file back to its last whole line.
  bool line(const std::string& text);

  Descriptor file;
  std::string path;
  // The length of the file's whole lines.
  off_t kept = 0;
  long long turns = 0;
  bool ended = false;
  std::optional<RecordingProblem> failed;
};

}  // namespace brakkafell
