#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "replay/Recording.h"
#include "replay/RecordingProblem.h"

namespace brakkafell {

// Reads a recorded match, an untrusted file, and checks it whole before
// anything of it is played: the format line and version, every line's shape
// and numbers, the steps in order (none while the recorded game was paused,
// but the one a single step took), the turns counted up from 1, nothing after
// the end. A line longer than RecordingFormat::MAX_LINE or a file larger
// than MAX_FILE is refused without reading further.
class RecordingReader {
 public:
  struct Result {
    std::optional<Recording> recording;
    // Why there is none (line and status) otherwise.
    RecordingProblem problem;
  };

  // The file's text; name is what the messages call it.
  static Result fromText(std::string_view name, std::string_view text);
  static Result fromFile(const std::string& path);

  // The text with every byte outside printable ASCII as '?', so that a file
  // name cannot break the one line a message is.
  static std::string printable(std::string_view text);
};

}  // namespace brakkafell
