#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "network/NetworkMessage.h"
#include "network/PeerLink.h"
#include "seats/SeatController.h"
#include "world/MatchOnlooker.h"

namespace brakkafell {

// A match played by several machines over the network (--host, --join), in
// lockstep on the operations. The host is the one order of the match: it
// performs every operation, its own seats' and those its joiners ask for, at
// its own step, and sends each on to every joiner with that step; a joiner
// performs them at those steps and never steps past the last step the host
// has said it is done with ("through N": all its operations before step N
// are sent). The host, for its part, never runs more than AHEAD steps past
// its slowest joiner. Every machine sends each turn's checksum of the match,
// the host compares each joiner's with its own, each joiner the host's, and
// a difference ends the match everywhere.
//
// Before the first step the host places the match from its prompt, tells
// each joiner its seats (SeatPlan) and the terrain's facets' checksum, and
// holds until every seat that needs a joiner has one whose facets agree.
class NetworkSeats : public SeatController, public MatchOnlooker {
 public:
  static constexpr long long AHEAD = 8;
  // How long the host waits, once the match is placed, for the joiners it
  // needs; how long either side waits for the other's hello; how long a
  // joiner waits for the host to place the match.
  static constexpr std::chrono::seconds JOIN_WAIT{120};
  static constexpr std::chrono::seconds HELLO_WAIT{10};
  static constexpr std::chrono::seconds START_WAIT{600};
  // A wait shorter than this is not shown in the window.
  static constexpr std::chrono::milliseconds WAIT_SHOWN{500};
  // A joiner may ask for at most this many operations in any one second
  // (a key held down repeats some 30 times a second).
  static constexpr int MAX_ASKS_PER_SECOND = 100;

  // A tick of the game loop while no match is placed: the network's share.
  // True once the match may be placed (the host: always, it asks its prompt;
  // a joiner: once the host has told it its seats).
  virtual bool beforeMatch(Clock::time_point now) = 0;
  // What the match waits for, as the window says it ("Waiting for ..."),
  // none when it waits for nothing (or not for long yet).
  virtual std::vector<std::string> waitLines(Clock::time_point now) const = 0;
  // Where the lines of the network's refusals go (the console, from a line
  // of its own); std::cout until told otherwise.
  void sayThrough(std::function<void(const std::string&)> say) { sayLine = std::move(say); }

 protected:
  // A port as --host and --join take it: 1 to 65535, empty for the default.
  static std::optional<int> portOf(const std::string& text);
  // The seats' names ("Green, Blue"), bit seat, Red's 0.
  static std::string seatNames(std::uint32_t seats);
  static NetworkMessage hello();
  // The other side's hello against this game's: the refusal's reason, if any.
  static std::optional<std::string> mismatch(const NetworkMessage& theirs);
  static NetworkMessage message(NetworkLine kind);
  static NetworkMessage goodbye(GoodbyeReason reason);
  static NetworkMessage through(long long step);
  // "Waiting for WHAT: N s".
  static std::string waitLine(const std::string& what, Clock::duration waited);
  void say(const std::string& line) const;
  // Prints the line and ends the game with the status.
  [[noreturn]] void endWith(const std::string& line, int status) const;
  // After a step that passed the turn: the turn's checksum, kept in
  // ownTurns, as the message that tells it; none when the turn did not pass.
  std::optional<NetworkMessage> turnPassed(const World& current, long long step,
                                           int previousPlayer);

  long long turns = 0;
  std::map<long long, std::uint64_t> ownTurns;

 private:
  std::function<void(const std::string&)> sayLine;
};

}  // namespace brakkafell
