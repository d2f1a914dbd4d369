#pragma once

#include <cstdint>

#include "world/MatchOnlooker.h"
#include "world/MatchOperation.h"

namespace brakkafell {

// One line of a recording's body: what happened at which step count (the
// steps the World had taken when it happened).
struct RecordedEvent {
  enum class Kind {
    Operation,  // a match operation (op STEP NAME)
    Help,       // a key without an action printed the controls (help STEP)
    Turn,       // a turn passed; the state's checksum (turn TURN STEP HEX)
    Over,       // the next step ends the match (end STEP over HEX)
    Closed,     // the game was stopped from outside: the window closed, a
                // signal, the display lost (end STEP closed|term|int|hup|
                // display-lost HEX)
    InputEnded  // standard input ended at the prompt (end 0 input-ended)
  };

  Kind kind;
  long long step;
  MatchOperation operation = MatchOperation::Fire;  // Operation only
  long long turn = 0;                               // Turn only
  std::uint64_t checksum = 0;                       // Turn, Over, Closed
  MatchStop stop = MatchStop::WindowClosed;         // Closed only
};

}  // namespace brakkafell
