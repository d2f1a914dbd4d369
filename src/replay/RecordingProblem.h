#pragma once

#include <string>

namespace brakkafell {

// Why a recorded match cannot go on: the one line to print and the exit
// status that goes with it.
struct RecordingProblem {
  std::string line;
  int status;
};

}  // namespace brakkafell
