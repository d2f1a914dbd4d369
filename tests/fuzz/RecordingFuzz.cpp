// Feeds arbitrary bytes to the reader of recorded matches, from memory, under
// the address and undefined-behaviour checkers. Besides any memory fault, the
// run stops on a refusal that is not one line with the bad-file or the
// other-rules status, and
// on an accepted file that is not exactly the text its recording writes back
// (the format has one spelling for everything, so the reader may accept only
// that).
#include <cstdint>
#include <string>
#include <string_view>

#include "replay/RecordingFormat.h"
#include "replay/RecordingReader.h"
#include "replay/ReplayStatus.h"

namespace {

using brakkafell::RecordedEvent;
using brakkafell::Recording;
using brakkafell::RecordingFormat;

std::string text(const Recording& r) {
  std::string out = std::string(RecordingFormat::NAME) + " " + std::to_string(r.formatVersion) +
                    "\ngame " + r.gameVersion + "\n";
  if (r.formatVersion >= RecordingFormat::RULES_SINCE) {
    out += "rules " + std::to_string(r.rules) + "\n";
  }
  if (r.computer) {
    out += "computer " + *r.computer + "\n";
  }
  if (r.pace != 0) {
    out += "pace " + std::to_string(r.pace) + "\n";
  }
  out += "prompts " + std::to_string(r.prompts) + "\n";
  if (r.players != 0) {
    out += "players " + std::to_string(r.players) + "\nseed " + std::to_string(r.seed) + "\n";
  }
  for (const RecordedEvent& e : r.events) {
    const std::string step = std::to_string(e.step);
    switch (e.kind) {
      case RecordedEvent::Kind::Operation:
        out += "op " + step + " " + std::string(RecordingFormat::operationName(e.operation));
        break;
      case RecordedEvent::Kind::Help:
        out += "help " + step;
        break;
      case RecordedEvent::Kind::Turn:
        out +=
            "turn " + std::to_string(e.turn) + " " + step + " " + RecordingFormat::hex(e.checksum);
        break;
      case RecordedEvent::Kind::Over:
        out += "end " + step + " over " + RecordingFormat::hex(e.checksum);
        break;
      case RecordedEvent::Kind::Closed:
        out += RecordingFormat::line(RecordingFormat::stopLine(e.stop),
                                     {step, RecordingFormat::hex(e.checksum)});
        break;
      case RecordedEvent::Kind::InputEnded:
        out += "end " + step + " input-ended";
        break;
    }
    out += "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const brakkafell::RecordingReader::Result read =
      brakkafell::RecordingReader::fromText("fuzz", input);
  if (read.recording) {
    if (text(*read.recording) != input) {
      __builtin_trap();
    }
    return 0;
  }
  const std::string& line = read.problem.line;
  // A file is refused as it stands, or as of other rules than the game's.
  if ((read.problem.status != brakkafell::BAD_RECORDING_STATUS &&
       read.problem.status != brakkafell::OTHER_RULES_STATUS) ||
      line.rfind("brakkafell: fuzz: ", 0) != 0 || line.find('\n') != std::string::npos ||
      line.size() > 400) {
    __builtin_trap();
  }
  return 0;
}
