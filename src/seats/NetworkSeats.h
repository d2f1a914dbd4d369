#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "computer/ComputerSeats.h"
#include "network/PeerLink.h"
#include "replay/RecordingProblem.h"
#include "seats/SeatController.h"
#include "world/MatchOnlooker.h"

namespace brakkafell {

// A match played by two machines over the network (--host, --join). The host
// is the one order of the match: it performs every operation, its own seats'
// and those the joiner asks for, at its own step, and sends each on with the
// step it was performed at; the joiner performs them at those steps and
// never steps past the last step the host has said it is done with. The
// host, for its part, never runs more than AHEAD steps past the joiner.
// Both send each turn's checksum, and a difference ends the match on both.
class NetworkSeats : public SeatController, public MatchOnlooker {
 public:
  static constexpr long long AHEAD = 8;
  // How long the host waits for its joiner, and either for the other's hello.
  static constexpr std::chrono::seconds JOIN_WAIT{120};
  static constexpr std::chrono::seconds HELLO_WAIT{10};

  // Listens on the port (empty: the default), waits for one joiner and
  // greets it; the computer's seats stay the host's.
  static std::unique_ptr<NetworkSeats> host(const std::string& port, const ComputerSeats& computer,
                                            RecordingProblem& problem);
  // Connects to HOST[:PORT] and greets the host.
  static std::unique_ptr<NetworkSeats> join(const std::string& address, RecordingProblem& problem);

  NetworkSeats(bool hosting, std::unique_ptr<PeerLink> link, ComputerSeats computer);

  bool drives(int seat) const override;
  KeyAnswer key(unsigned char key, bool running) override;
  bool tick(World& world, Clock::time_point now, MatchControls& controls) override;
  long long stepsPerTick() const override;
  std::optional<PromptAnswers> promptAnswers() const override;

  void matchBegins(int prompts, const World& world) override;
  void operationPerformed(long long step, MatchOperation operation) override;
  void beforeStep(const World& world, long long step) override;
  void afterStep(const World& world, long long step, int previousPlayer) override;

  const PeerLink& peer() const { return *link; }

 private:
  void take(const NetworkMessage& message, long long steps);
  [[noreturn]] void end(const std::string& line, int status, GoodbyeReason reason);
  void compareTurn(long long turn);
  void heartbeat(Clock::time_point now, long long steps);

  bool hosting;
  std::unique_ptr<PeerLink> link;
  ComputerSeats computer;
  const World* world = nullptr;
  // The joiner's seats (bit seat, Red's 0), as the host has given them.
  std::uint32_t joinerSeats = 0;
  // The joiner: the host's operations to perform, at their steps; the last
  // step the host is done with. The host: the joiner's requests.
  std::deque<NetworkMessage> due;
  long long peerThrough = -1;
  long long stepsNow = 0;
  // Messages read outside a tick, taken at the next.
  std::vector<NetworkMessage> inbox;
  bool peerFinished = false;
  Clock::time_point lastSent{};
  long long turns = 0;
  std::map<long long, std::uint64_t> ownTurns;
  std::map<long long, std::uint64_t> peerTurns;
  mutable std::optional<NetworkMessage> seats;
};

}  // namespace brakkafell
