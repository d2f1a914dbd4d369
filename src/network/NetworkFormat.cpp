/*
 * Writes messages as the lines of text that MessageReader reads back. The kind picks a row of the
 * LINES table, which supplies the name and the shape, and the values are filled in by position.
 * Reasons for a goodbye go through one table in both directions, so a name written here is found
 * again on reading.
 */
#include "network/NetworkFormat.h"

#include <initializer_list>

#include "replay/RecordingFormat.h"

namespace brakkafell {

namespace {

// The table lists the kinds of message in their own order.
constexpr bool inOrder() {
  // shape() uses the kind's number as an index, so a row out of place would write one kind under
  // another's name. Checked while compiling.
  for (std::size_t i = 0; i < NetworkFormat::LINES.size(); ++i) {
    if (static_cast<std::size_t>(NetworkFormat::LINES[i].line) != i) {
      return false;
    }
  }
  return true;
}
static_assert(inOrder(), "NetworkFormat::LINES is indexed by NetworkLine");

// The kind's fields with its values, and the newline that ends a message.
std::string line(NetworkLine kind, std::initializer_list<std::string_view> values) {
  return NetworkFormat::shape(kind).write(values) + '\n';
}

}  // namespace

std::string NetworkFormat::write(const NetworkMessage& m) {
  // Each list gives the values in the order of the kind's row in LINES, without the name, because
  // the reader tells them apart by position alone.
  switch (m.kind) {
    case NetworkLine::Hello:
      // The game's text is cut to 64 bytes first, as the reader refuses a longer field.
      return line(m.kind,
                  {std::to_string(m.protocol), RecordingFormat::field(m.game.substr(0, MAX_GAME)),
                   std::to_string(m.rules)});
    case NetworkLine::Seats:
      return line(m.kind, {std::to_string(m.players), std::to_string(m.prompts),
                           std::to_string(m.seed), seatList(m.seats)});
    case NetworkLine::Operation:
      return line(m.kind, {std::to_string(m.step), std::to_string(m.seat),
                           RecordingFormat::operationName(m.operation)});
    case NetworkLine::Through:
      return line(m.kind, {std::to_string(m.step)});
    case NetworkLine::Turn:
      return line(m.kind, {std::to_string(m.turn), std::to_string(m.step),
                           RecordingFormat::hex(m.checksum)});
    case NetworkLine::Goodbye:
      return line(m.kind, {goodbyeName(m.reason)});
    case NetworkLine::Facets:
      return line(m.kind, {RecordingFormat::hex(m.facets)});
  }
  // Reached only when kind holds none of the enumerators, since each case returns.
  return line(NetworkLine::Goodbye, {goodbyeName(GoodbyeReason::Misbehaved)});
}

std::string_view NetworkFormat::goodbyeName(GoodbyeReason reason) {
  for (const auto& [r, name] : GOODBYES) {
    if (r == reason) {
      return name;
    }
  }
  return "misbehaved";
}

std::optional<GoodbyeReason> NetworkFormat::goodbyeNamed(std::string_view name) {
  for (const auto& [r, text] : GOODBYES) {
    if (text == name) {
      return r;
    }
  }
  return std::nullopt;
}

std::string NetworkFormat::seatList(std::uint32_t seats) {
  std::string text;
  // Counting upwards gives the ascending order the reader insists on: 5 (bits 0 and 2) becomes
  // "1,3". Bits above MAX_PLAYERS are passed over.
  for (int seat = 1; seat <= MAX_PLAYERS; ++seat) {
    if (seats & (1u << (seat - 1))) {
      if (!text.empty()) {
        text += ',';
      }
      text += std::to_string(seat);
    }
  }
  return text.empty() ? std::string(NO_SEATS) : text;
}

}  // namespace brakkafell
