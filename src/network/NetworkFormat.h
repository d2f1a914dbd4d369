#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/NetworkMessage.h"
#include "replay/LineShape.h"

namespace brakkafell {

// One kind of message and its fields (LineShape), the message ended by a
// newline.
using NetworkLineShape = LineShape<NetworkLine, 5>;

struct GoodbyeName {
  GoodbyeReason reason;
  std::string_view name;
};

// The messages between the machines of a match: lines of text as a recording
// has them, one spelling for each message. The one table the writer writes
// from and the reader reads by; the fuzzer's dictionary is checked against it.
struct NetworkFormat {
  // Changes whenever a message changes; machines of two versions do not play.
  static constexpr int PROTOCOL = 3;
  static constexpr int MAX_PROTOCOL = 1000000;
  // The port --host listens on and --join connects to when none is given.
  static constexpr int DEFAULT_PORT = 47615;

  static constexpr std::array<NetworkLineShape, 7> LINES = {{
      {NetworkLine::Hello, {"hello", "PROTOCOL", "GAME", "RULES"}},
      {NetworkLine::Seats, {"seats", "PLAYERS", "PROMPTS", "SEED", "MINE"}},
      {NetworkLine::Operation, {"op", "STEP", "SEAT", "OPERATION"}},
      {NetworkLine::Through, {"through", "STEP"}},
      {NetworkLine::Turn, {"turn", "TURN", "STEP", "CHECKSUM"}},
      {NetworkLine::Goodbye, {"bye", "REASON"}},
      {NetworkLine::Facets, {"facets", "CHECKSUM"}},
  }};

  // The REASON of a goodbye.
  static constexpr std::array<GoodbyeName, 9> GOODBYES = {{
      {GoodbyeReason::Closed, "closed"},
      {GoodbyeReason::Over, "over"},
      {GoodbyeReason::Desync, "desync"},
      {GoodbyeReason::Version, "version"},
      {GoodbyeReason::Protocol, "protocol"},
      {GoodbyeReason::Rules, "rules"},
      {GoodbyeReason::Facets, "facets"},
      {GoodbyeReason::Full, "full"},
      {GoodbyeReason::Misbehaved, "misbehaved"},
  }};

  // MINE when the receiver has no seat.
  static constexpr std::string_view NO_SEATS = "none";

  // Bounds on what a reader takes: a message is at most MAX_MESSAGE bytes
  // with its newline, and at most MAX_UNREAD bytes wait unread.
  static constexpr std::size_t MAX_MESSAGE = 128;
  static constexpr std::size_t MAX_UNREAD = 64 * 1024;
  static constexpr std::size_t MAX_GAME = 64;
  static constexpr int MIN_PLAYERS = 2;
  static constexpr int MAX_PLAYERS = 8;

  static constexpr const NetworkLineShape& shape(NetworkLine line) {
    return LINES[static_cast<std::size_t>(line)];
  }
  // The message as it goes on the wire, newline included.
  static std::string write(const NetworkMessage& message);

  static std::string_view goodbyeName(GoodbyeReason reason);
  static std::optional<GoodbyeReason> goodbyeNamed(std::string_view name);
  // The seats as MINE writes them: their numbers ascending, separated by
  // commas ("1,3"), or NO_SEATS.
  static std::string seatList(std::uint32_t seats);
};

}  // namespace brakkafell
