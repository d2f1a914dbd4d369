#pragma once

#include <cstdint>
#include <string>

#include "world/MatchOperation.h"

namespace brakkafell {

// The kinds of message between the machines of a match, in the order of the
// protocol's table.
enum class NetworkLine {
  Hello,      // the first message each way: protocol, game, rules
  Seats,      // the host tells a joiner the match and which seats are its own
  Operation,  // a seat's operation at a step
  Through,    // the sender has sent all its operations up to this step
  Turn,       // a turn passed at a step; the sender's checksum of the match then
  Goodbye,    // the sender leaves, and why
  Facets,     // the checksum of the sender's terrain facets, once its match is placed
};

// Why a machine leaves a match.
enum class GoodbyeReason {
  Closed,      // its window was closed or its player quit
  Over,        // the match is over
  Desync,      // a turn's checksum differed
  Version,     // the game's version differs from the host's
  Protocol,    // the protocol's version differs
  Rules,       // the rules differ
  Facets,      // the terrain's facets differ
  Full,        // the host has no seat or place left
  Misbehaved,  // a message that was refused (malformed, out of order, too many)
};

// One message, read or to be written. Only the fields of its kind mean
// anything; the others keep their defaults.
struct NetworkMessage {
  NetworkLine kind = NetworkLine::Goodbye;
  // Hello
  int protocol = 0;
  std::string game;
  int rules = 0;
  // Facets
  std::uint64_t facets = 0;
  // Seats: the players, the prompts the host wrote, the placement's seed and
  // the seats the receiver plays (bit seat-1; none: it watches).
  int players = 0;
  int prompts = 0;
  std::uint32_t seed = 0;
  std::uint32_t seats = 0;
  // Operation, Through, Turn
  long long step = 0;
  int seat = 0;
  MatchOperation operation = MatchOperation::Fire;
  long long turn = 0;
  std::uint64_t checksum = 0;
  // Goodbye
  GoodbyeReason reason = GoodbyeReason::Closed;
};

}  // namespace brakkafell
