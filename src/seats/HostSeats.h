#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "computer/ComputerSeats.h"
#include "network/PeerLink.h"
#include "replay/RecordingProblem.h"
#include "seats/NetworkSeats.h"
#include "seats/SeatPlan.h"

namespace brakkafell {

// The host's side of a match across machines (NetworkSeats has the design):
// it takes its joiners, tells each its seats, performs what they ask for that
// is theirs to ask, relays every operation to all of them and holds while
// one falls behind. A joiner that asks for what is not its own, out of order
// or too fast is refused with one line and dropped; a watcher's leaving
// changes nothing, a seat's player leaving ends the match.
class HostSeats : public NetworkSeats {
 public:
  // Connections kept at once, greeted or not; more are turned away.
  static constexpr int MAX_CONNECTIONS = 16;
  // The turns' checksums kept for a comparison still to come.
  static constexpr std::size_t KEPT_TURNS = 64;

  // Listens on the port (empty: the default) on every address.
  static std::unique_ptr<HostSeats> listen(const std::string& port, const ComputerSeats& computer,
                                           const SeatPlan& plan, RecordingProblem& problem);

  HostSeats(std::unique_ptr<PeerListener> listener, const ComputerSeats& computer,
            const SeatPlan& plan);

  bool drives(int seat) const override;
  bool tick(World& world, Clock::time_point now, MatchControls& controls) override;

  void matchBegins(int prompts, const World& world) override;
  void operationPerformed(long long step, MatchOperation operation) override;
  void beforeStep(const World& world, long long step) override;
  void afterStep(const World& world, long long step, int previousPlayer) override;

  bool beforeMatch(Clock::time_point now) override;
  std::vector<std::string> waitLines(Clock::time_point now) const override;

  // The joiners connected now, greeted or not.
  int joinersNow() const { return static_cast<int>(joiners.size()); }

 private:
  struct Joiner {
    std::unique_ptr<PeerLink> link;
    Clock::time_point connected;
    // 1, 2, ... in the order of their greetings; 0 before.
    int number = 0;
    // The seats told (bit seat, Red's 0; none: it watches) and the slot of
    // the plan they fill (-1: none).
    std::optional<std::uint32_t> seats;
    int slot = -1;
    // When it was told them.
    Clock::time_point told{};
    bool facetsAgree = false;
    // It has sent all its operations before this step: it has come so far.
    long long through = 0;
    long long lastAskStep = 0;
    // What it asked for, with the seat it asked for.
    std::deque<std::pair<int, MatchOperation>> asks;
    std::vector<NetworkMessage> inbox;
    std::map<long long, std::uint64_t> turns;
    Clock::time_point rateStart{};
    int rateCount = 0;
    bool gone = false;
  };

  void serve(Clock::time_point now, long long steps);
  void accept(Clock::time_point now);
  void take(Joiner& joiner, const NetworkMessage& message, long long steps, Clock::time_point now);
  void assign(Clock::time_point now);
  void tell(Joiner& joiner);
  // The joiner is refused or gone: one line; dropped, or the match ended
  // when it plays a seat of a match under way.
  void drop(Joiner& joiner, const std::string& why, GoodbyeReason reason, int status);
  [[noreturn]] void endAll(const std::string& line, int status, GoodbyeReason reason);
  void sendTold(const NetworkMessage& message);
  // The joiners told every operation before `step` (by `through` or an
  // operation at that step), at `now`.
  void toldThrough(long long step, Clock::time_point now);
  // Says `through upTo` unless it has said as much, or said anything of
  // the kind less than `every` ago.
  void sayThroughWithin(long long upTo, Clock::duration every, Clock::time_point now);
  // Where the host was LATE ago: the last step it had told by then.
  long long stepLateAgo(Clock::time_point now);
  void compareTurn(Joiner& joiner, long long turn);
  bool everySlotReady() const;
  // Before the first step: ends the match when a seat has had no joiner for
  // JOIN_WAIT, and drops a joiner told its seats START_WAIT ago that has not
  // placed its match (a joiner that came is not cut off by JOIN_WAIT).
  void waitForJoiners(Clock::time_point now);
  std::string who(const Joiner& joiner) const;
  std::string unfilledSeats() const;

  std::unique_ptr<PeerListener> listener;
  ComputerSeats computer;
  SeatPlan plan;
  std::vector<Joiner> joiners;
  int greeted = 0;
  const World* world = nullptr;
  int prompts = 0;
  std::uint64_t ownFacets = 0;
  // The plan's seats for each joiner the match waits for.
  std::vector<std::uint32_t> slots;
  bool started = false;
  // Since when each slot has had no joiner: the placement, or the leaving
  // of the last joiner told it.
  std::vector<Clock::time_point> freedAt;
  // Operations performed before the first step, for joiners told later.
  std::vector<NetworkMessage> history;
  // The time of this tick (keys between ticks take the last one's).
  Clock::time_point tickTime{};
  Clock::time_point lastSent{};
  // The last step told, when, and the steps told over the last LATE, each
  // with its moment (the oldest the last told before then).
  long long told = 0;
  // The step of the operations told last: the next `through` goes with them.
  long long operationsAt = -1;
  Clock::time_point toldAt{};
  std::deque<std::pair<Clock::time_point, long long>> toldSteps;
  long long lateStep = 0;
  // Something was sent since the links last sent what waits.
  bool unpumped = false;
  std::optional<Clock::time_point> heldSince;
};

}  // namespace brakkafell
