#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "replay/RecordingProblem.h"
#include "world/MatchOperation.h"

namespace brakkafell {

class World;

// Writes a match as it is played, in the format of RecordingFormat: each line
// written whole and flushed at once, so that a match killed at any moment
// leaves a file that replays up to its last line.
class MatchRecorder {
 public:
  // Creates (or empties) the file and writes the format and version lines,
  // and the --computer value when given. Empty, with the reason in problem,
  // when the file cannot be created or written.
  static std::unique_ptr<MatchRecorder> create(const std::string& path,
                                               const std::optional<std::string>& computer,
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

  // Set once a write has failed; nothing more is written then.
  const std::optional<RecordingProblem>& failure() const { return failed; }

 private:
  struct FileCloser {
    void operator()(std::FILE* handle) const { std::fclose(handle); }
  };

  MatchRecorder(std::FILE* _file, std::string _path);
  bool line(const std::string& text);

  std::unique_ptr<std::FILE, FileCloser> file;
  std::string path;
  long long turns = 0;
  bool ended = false;
  std::optional<RecordingProblem> failed;
};

}  // namespace brakkafell
