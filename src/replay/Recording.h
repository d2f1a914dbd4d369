#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "replay/RecordedEvent.h"

namespace brakkafell {

// A recorded match as read from its file: the header and the body's events
// in file order. Read only through RecordingReader, which checks it whole.
struct Recording {
  int formatVersion = 0;
  std::string gameVersion;
  // The number of the rules it was played under (MatchRules).
  int rules = 0;
  // The --computer option's value as given to the recorded run.
  std::optional<std::string> computer;
  // The steps a second the recorded match ran at; 0 when the file does not
  // say (it ran as fast as the window's timer ticked).
  int pace = 0;
  // How often the recorded run wrote the player-count prompt.
  int prompts = 0;
  // Zero when the input ended at the prompt (no match then).
  int players = 0;
  std::uint32_t seed = 0;
  std::vector<RecordedEvent> events;

  // The recording holds the match's end (an end line).
  bool finished() const { return !events.empty() && isEnd(events.back().kind); }
  static bool isEnd(RecordedEvent::Kind kind) {
    return kind == RecordedEvent::Kind::Over || kind == RecordedEvent::Kind::Closed ||
           kind == RecordedEvent::Kind::InputEnded;
  }
};

}  // namespace brakkafell
