// Feeds arbitrary bytes to the reader of network messages, from memory, in
// pieces whose size the input's first byte decides, under the address and
// undefined-behaviour checkers. Besides any memory fault, the run stops on a
// refusal that is not one printable line, on a message after a refusal, on
// more bytes kept than the bound, and on accepted messages that are not
// exactly the bytes they came from (one spelling for each message).
#include <cstdint>
#include <string>
#include <string_view>

#include "network/MessageReader.h"
#include "network/NetworkFormat.h"

using brakkafell::MessageReader;
using brakkafell::NetworkFormat;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // A first byte of 0 sends the rest at once, so that more than the reader
  // may keep can come in one piece.
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t piece = data[0] == 0 ? input.size() + 1 : 1 + data[0] % 64u;
  MessageReader reader;
  std::string written;
  bool refused = false;
  for (std::size_t at = 0; at < input.size() && !refused; at += piece) {
    reader.take(input.substr(at, piece));
    if (reader.unread() > NetworkFormat::MAX_UNREAD) {
      __builtin_trap();
    }
    for (;;) {
      const MessageReader::Read read = reader.next();
      if (read.state == MessageReader::Read::State::Waiting) {
        break;
      }
      if (read.state == MessageReader::Read::State::Refused) {
        if (read.why.empty() || read.why.size() > 200) {
          __builtin_trap();
        }
        for (const char c : read.why) {
          if (c < ' ' || c > '~') {
            __builtin_trap();
          }
        }
        refused = true;
        break;
      }
      const std::string text = NetworkFormat::write(read.message);
      if (text.size() > NetworkFormat::MAX_MESSAGE) {
        __builtin_trap();
      }
      written += text;
    }
  }
  if (input.substr(0, written.size()) != written) {
    __builtin_trap();
  }
  if (refused && reader.next().state != MessageReader::Read::State::Refused) {
    __builtin_trap();
  }
  return 0;
}
