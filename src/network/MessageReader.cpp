/*
 * Cuts a stream of bytes into lines and turns each line into a checked message. take() appends
 * what came to one buffer, and next() hands out one message a call from a read offset, so a caller
 * repeats next() until it answers Waiting or Refused. A line passes its checks in layers: length,
 * bytes, empty fields, the kind's name, the number of fields, then the values. The first failure
 * is final: the buffer is dropped, take() returns false from then on and next() repeats the stored
 * reason.
 */
#include "network/MessageReader.h"

#include <limits>
#include <optional>
#include <vector>

#include "network/NetworkFormat.h"
#include "replay/FieldText.h"
#include "replay/RecordingFormat.h"

namespace brakkafell {

namespace {

// MINE: seat numbers ascending, each at most players, separated by commas;
// or NO_SEATS.
std::optional<std::uint32_t> seatList(std::string_view text, int players) {
  if (text == NetworkFormat::NO_SEATS) {
    return 0u;
  }
  std::uint32_t seats = 0;
  int last = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const std::string_view part =
        text.substr(from, comma == std::string_view::npos ? text.npos : comma - from);
    // The range starts just above the last seat, which refuses duplicates and descending numbers.
    // With 4 players, "3,1" fails because after 3 the next seat must lie in 4 to 4.
    const std::optional<long long> seat = wholeNumber(part, last + 1, players);
    if (!seat) {
      return std::nullopt;
    }
    last = static_cast<int>(*seat);
    // Seat n is bit n-1, so "1,3" gives 1 | 4 = 5. The shift stays below 8, since players is at
    // most MAX_PLAYERS.
    seats |= 1u << (last - 1);
    if (comma == std::string_view::npos) {
      return seats;
    }
    from = comma + 1;
  }
}

// What a shape's line looks like, for a refusal: "expected \"op STEP ...\"".
std::string expected(NetworkLine kind) {
  // Built from the same table the reader matches against, so the text follows the format: Through
  // gives "through STEP" in quotes.
  const NetworkLineShape& shape = NetworkFormat::shape(kind);
  std::string text = "expected \"";
  for (std::size_t i = 0; i < shape.size(); ++i) {
    text += (i > 0 ? " " : "") + std::string(shape.fields[i]);
  }
  return text + "\"";
}

// The message's values, or none when one is out of its bounds.
std::optional<NetworkMessage> values(NetworkLine kind, const std::vector<std::string_view>& f) {
  // The indices below rely on next() having compared the number of fields with the kind's shape.
  // f[0] is the kind's name, so the values start at f[1].
  NetworkMessage m;
  m.kind = kind;
  constexpr long long MAX_STEP = RecordingFormat::MAX_STEP;
  switch (kind) {
    case NetworkLine::Hello: {
      const auto protocol = wholeNumber(f[1], 1, NetworkFormat::MAX_PROTOCOL);
      const auto rules = wholeNumber(f[3], 1, RecordingFormat::MAX_RULES);
      bool plain = f[2].size() <= NetworkFormat::MAX_GAME;
      for (const char c : f[2]) {
        plain = plain && c > ' ' && c <= '~';
      }
      if (!protocol || !plain || !rules) {
        return std::nullopt;
      }
      m.protocol = static_cast<int>(*protocol);
      // Copied out, because f only views the reader's buffer, which take() shifts and refuse()
      // empties.
      m.game = std::string(f[2]);
      m.rules = static_cast<int>(*rules);
      return m;
    }
    case NetworkLine::Seats: {
      const auto players =
          wholeNumber(f[1], NetworkFormat::MIN_PLAYERS, NetworkFormat::MAX_PLAYERS);
      const auto prompts = wholeNumber(f[2], 1, RecordingFormat::MAX_PROMPTS);
      const auto seed = wholeNumber(f[3], 0, std::numeric_limits<std::uint32_t>::max());
      if (!players || !prompts || !seed) {
        return std::nullopt;
      }
      // Read after the players have passed their check, because their number is the upper bound
      // for each seat.
      const auto seats = seatList(f[4], static_cast<int>(*players));
      if (!seats) {
        return std::nullopt;
      }
      m.players = static_cast<int>(*players);
      m.prompts = static_cast<int>(*prompts);
      m.seed = static_cast<std::uint32_t>(*seed);
      m.seats = *seats;
      return m;
    }
    case NetworkLine::Operation: {
      const auto step = wholeNumber(f[1], 0, MAX_STEP);
      const auto seat = wholeNumber(f[2], 1, NetworkFormat::MAX_PLAYERS);
      const auto operation = RecordingFormat::operationNamed(f[3]);
      if (!step || !seat || !operation) {
        return std::nullopt;
      }
      m.step = *step;
      m.seat = static_cast<int>(*seat);
      m.operation = *operation;
      return m;
    }
    case NetworkLine::Through: {
      const auto step = wholeNumber(f[1], 0, MAX_STEP);
      if (!step) {
        return std::nullopt;
      }
      m.step = *step;
      return m;
    }
    case NetworkLine::Turn: {
      const auto turn = wholeNumber(f[1], 1, MAX_STEP);
      const auto step = wholeNumber(f[2], 1, MAX_STEP);
      const auto sum = checksum(f[3]);
      if (!turn || !step || !sum) {
        return std::nullopt;
      }
      m.turn = *turn;
      m.step = *step;
      m.checksum = *sum;
      return m;
    }
    case NetworkLine::Goodbye: {
      const auto reason = NetworkFormat::goodbyeNamed(f[1]);
      if (!reason) {
        return std::nullopt;
      }
      m.reason = *reason;
      return m;
    }
    case NetworkLine::Facets: {
      const auto facets = checksum(f[1]);
      if (!facets) {
        return std::nullopt;
      }
      m.facets = *facets;
      return m;
    }
  }
  return std::nullopt;
}

}  // namespace

bool MessageReader::take(std::string_view bytes) {
  if (refused()) {
    return false;
  }
  // The subtraction cannot wrap: bytes are kept only when they fit, so unread() never exceeds
  // MAX_UNREAD. With 65000 bytes unread, a piece of 536 still fits and one of 537 is refused
  // whole.
  if (bytes.size() > NetworkFormat::MAX_UNREAD - unread()) {
    refuse("more than " + std::to_string(NetworkFormat::MAX_UNREAD) + " bytes unread");
    return false;
  }
  // What was read is dropped before more is kept.
  pending.erase(0, start);
  start = 0;
  pending.append(bytes);
  return true;
}

MessageReader::Read MessageReader::next() {
  if (refused()) {
    return Read{Read::State::Refused, {}, refusal};
  }
  const std::string_view rest = std::string_view(pending).substr(start);
  // The newline is looked for in the first MAX_MESSAGE bytes only, so it counts towards the limit:
  // 127 bytes of text and a newline pass, while 128 bytes without one are refused.
  const std::size_t end = rest.substr(0, NetworkFormat::MAX_MESSAGE).find('\n');
  if (end == std::string_view::npos) {
    if (rest.size() >= NetworkFormat::MAX_MESSAGE) {
      return refuse("a message longer than " + std::to_string(NetworkFormat::MAX_MESSAGE) +
                    " bytes");
    }
    return Read{};
  }
  const std::string_view text = rest.substr(0, end);
  // Moves past the newline without touching the buffer, so text and the fields cut from it stay
  // valid for the rest of this call.
  start += end + 1;
  ++messages;
  const std::string where = "message " + std::to_string(messages) + ": ";
  for (const char c : text) {
    // Bytes from 128 up fail whether char is signed (they are negative) or not (they are above
    // '~'). Tabs and carriage returns fail too.
    if (c < ' ' || c > '~') {
      return refuse(where + "a byte that is not printable text");
    }
  }
  const std::vector<std::string_view> f = fields(text);
  for (const std::string_view field : f) {
    if (field.empty()) {
      return refuse(where + "an empty field (a space too many)");
    }
  }
  for (const NetworkLineShape& shape : NetworkFormat::LINES) {
    if (shape.fields[0] != f[0]) {
      continue;
    }
    // Has to come before values(), which indexes the fields without looking at their number.
    if (f.size() != shape.size()) {
      return refuse(where + expected(shape.line));
    }
    std::optional<NetworkMessage> message = values(shape.line, f);
    if (!message) {
      return refuse(where + expected(shape.line) + " with its values in bounds");
    }
    return Read{Read::State::Message, std::move(*message), {}};
  }
  // At most 16 bytes of the unknown name are quoted, which keeps the reason short.
  return refuse(where + "no message is called \"" + RecordingFormat::field(f[0].substr(0, 16)) +
                "\"");
}

MessageReader::Read MessageReader::refuse(std::string why) {
  // The reason must not be empty: refused() tells a refusal by this string alone.
  refusal = std::move(why);
  pending.clear();
  start = 0;
  return Read{Read::State::Refused, {}, refusal};
}

}  // namespace brakkafell
