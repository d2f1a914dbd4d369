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
// are sent; an operation at step N says as much for the steps before N).
// What is said follows time, not the steps: a machine steps hundreds of
// times a second, most of them while a player aims and nothing changes.
// The host says `through` at most every MOVING_EVERY while its steps move
// something (a shell in flight, a turn passing), at most every STILL_EVERY
// while they change nothing, and always before the step that ends the
// match; a joiner says how far it has come at most every STILL_EVERY. A
// joiner takes the still steps it is behind in one tick (they draw
// nothing) and catches up on moving ones CATCH_UP a tick. The host holds
// while one of its joiners has not said it reached where the host was
// LATE ago. Every machine sends each turn's checksum of the match, the host
// compares each joiner's with its own, each joiner the host's, and a
// difference ends the match everywhere.
//
// Before the first step the host places the match from its prompt, tells
// each joiner its seats (SeatPlan) and the terrain's facets' checksum, and
// holds until every seat that needs a joiner has one whose facets agree.
class NetworkSeats : public SeatController, public MatchOnlooker {
 public:
  // How often `through` goes out (see above): about once a frame while the
  // steps move what the window shows, a few times a second while they do
  // not (often enough that a joiner's wait, shown after WAIT_SHOWN, is not
  // shown for it).
  static constexpr std::chrono::milliseconds MOVING_EVERY{16};
  static constexpr std::chrono::milliseconds STILL_EVERY{250};
  // The host holds while a joiner is this far behind: what it says comes
  // STILL_EVERY and a round trip late, and a match across an ocean still
  // goes on at its pace.
  static constexpr std::chrono::milliseconds LATE{1000};
  // The moving steps a joiner behind the host takes in one tick.
  static constexpr long long CATCH_UP = 8;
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
  // At the start of a tick of the match, before the loop asks how many
  // steps the tick takes: what came from the network since the last tick is
  // read, so that those steps count it.
  virtual void beforeTick(Clock::time_point /*now*/, long long /*steps*/) {}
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
  // The World's next step changes nothing (a player aims, no shell flies,
  // no turn passes, the match goes on): its picture stays as it is.
  static bool stepIsStill(const World& world);
  // How long a machine may wait before it says `through` again, by what
  // the next step does; zero before the step that ends the match (the
  // others must reach it).
  static Clock::duration throughEvery(const World& world);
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
