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
#include "seats/ComputerTurns.h"
#include "seats/NetworkSeats.h"

namespace brakkafell {

// A joiner's side of a match across machines (NetworkSeats has the design):
// it performs only what the host sends, at the steps the host performed it,
// and sends the host what this machine's seats ask for, its keyboard's and
// its computer's.
class JoinerSeats : public NetworkSeats {
 public:
  // Connects to HOST[:PORT], [ADDRESS]:PORT for IPv6, and greets the host:
  // none, with the problem, when it cannot or the host plays another game.
  static std::unique_ptr<JoinerSeats> connect(const std::string& address,
                                              const ComputerSeats& computer,
                                              RecordingProblem& problem);
  // Greets the host and checks its greeting; what came after the host's
  // hello goes to `after`.
  static std::optional<RecordingProblem> greet(PeerLink& link, std::vector<NetworkMessage>& after);

  JoinerSeats(std::unique_ptr<PeerLink> link, const ComputerSeats& computer);

  bool drives(int /*seat*/) const override { return true; }
  KeyAnswer key(unsigned char key, bool running) override;
  bool tick(World& world, Clock::time_point now, MatchControls& controls) override;
  long long stepsPerTick() const override;
  std::optional<PromptAnswers> promptAnswers() const override;

  void matchBegins(int prompts, const World& world) override;
  void afterStep(const World& world, long long step, int previousPlayer) override;

  bool beforeMatch(Clock::time_point now) override;
  void beforeTick(Clock::time_point now, long long steps) override;
  std::vector<std::string> waitLines(Clock::time_point now) const override;

  const PeerLink& peer() const { return *link; }

 private:
  // Reads what came on the link and takes it at these steps; false once the
  // link is down.
  bool receive(Clock::time_point now, long long steps);
  void take(const NetworkMessage& message, long long steps);
  void ask(int seat, MatchOperation operation);
  // Says how far this machine has come, at most every STILL_EVERY, and
  // something at least every heartbeat.
  void sayHowFar(Clock::time_point now, long long steps);
  void compareTurn(long long turn);
  void compareFacets();
  [[noreturn]] void end(const std::string& line, int status, GoodbyeReason reason);

  std::unique_ptr<PeerLink> link;
  ComputerSeats computerSeats;
  ComputerTurns computer;
  const World* world = nullptr;
  // What the host told: the match and this machine's seats, its facets.
  std::optional<NetworkMessage> seats;
  std::optional<std::uint64_t> hostFacets;
  std::optional<std::uint64_t> ownFacets;
  // The host's operations to perform, at their steps; the host has sent all
  // its operations before step hostThrough.
  std::deque<NetworkMessage> due;
  long long hostThrough = 0;
  long long stepsNow = 0;
  // The last step this machine said it had come to, and when.
  long long said = 0;
  Clock::time_point saidAt{};
  // Something was sent since the link last sent what waits.
  bool unpumped = false;
  // Messages read outside a tick, taken at the next.
  std::vector<NetworkMessage> inbox;
  Clock::time_point lastSent{};
  // Since when the match (or its start) waits for the host.
  std::optional<Clock::time_point> waitingSince;
  Clock::time_point connected;
  std::map<long long, std::uint64_t> hostTurns;
};

}  // namespace brakkafell
