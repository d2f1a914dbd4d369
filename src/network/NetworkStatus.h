#pragma once

namespace brakkafell {

// Exit statuses of a match played across machines, beside the game's own.
// A turn's checksum differed between two machines: the line names the turn.
constexpr int DESYNC_STATUS = 6;
// Another machine went away (closed, killed, the network gone) before the
// match was over.
constexpr int PEER_GONE_STATUS = 7;
// The host cannot listen, or the joiner cannot reach it (EX_UNAVAILABLE).
constexpr int NETWORK_UNAVAILABLE_STATUS = 69;
// The other machine plays another protocol, version or rules, or sent what
// is not a message (EX_PROTOCOL).
constexpr int NETWORK_PROTOCOL_STATUS = 76;

}  // namespace brakkafell
