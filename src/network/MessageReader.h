#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "network/NetworkMessage.h"

namespace brakkafell {

// Reads the messages a peer sends, untrusted bytes as they come off the
// network in pieces of any size, and checks each one whole before it is
// handed on: its kind, its shape, every number within its bounds, one
// spelling only. Memory is bounded: a message longer than
// NetworkFormat::MAX_MESSAGE is refused as soon as that many bytes came
// without a newline, and more than MAX_UNREAD bytes waiting to be read are
// refused rather than kept. After a refusal the reader takes nothing more.
class MessageReader {
 public:
  struct Read {
    enum class State { Message, Waiting, Refused };
    State state = State::Waiting;
    NetworkMessage message;
    // Why the peer's bytes were refused: one line of printable text.
    std::string why;
  };

  // Bytes as they came; false once the reader has refused (these bytes too,
  // when they are more than may wait).
  bool take(std::string_view bytes);
  // The next whole message, Waiting for more bytes, or Refused with why.
  Read next();

  std::size_t unread() const { return pending.size() - start; }
  bool refused() const { return !refusal.empty(); }

 private:
  Read refuse(std::string why);

  std::string pending;
  std::size_t start = 0;
  long long messages = 0;
  std::string refusal;
};

}  // namespace brakkafell
