/*
 * Lets other machines play seats of a match that runs here. Links are pumped in serve, and take
 * checks each message and sorts it into the joiner's asks, the step it is through and its turn
 * checksums. tick then hands the asks to the game loop, and holds the match while a slot is not
 * ready or a joiner lags. operationPerformed, beforeStep and afterStep send back what this machine
 * did. matchBegins must come before joiners get seats: until then they are greeted but wait
 * without any.
 */
#include "seats/HostSeats.h"

#include <algorithm>

#include "network/NetworkFormat.h"
#include "network/NetworkStatus.h"
#include "replay/MatchChecksum.h"
#include "replay/RecordingFormat.h"
#include "replay/RecordingReader.h"
#include "seats/MatchControls.h"
#include "world/World.h"

namespace brakkafell {

namespace {

using Clock = PeerLink::Clock;

}  // namespace

// Returns null with problem filled in both failures: a port that does not parse gives the status
// of a refused command line, a listener that does not open gives NETWORK_UNAVAILABLE_STATUS with
// its own reason.
std::unique_ptr<HostSeats> HostSeats::listen(const std::string& port, const ComputerSeats& computer,
                                             const SeatPlan& plan, RecordingProblem& problem) {
  const std::optional<int> number = portOf(port);
  if (!number) {
    problem = {
        "brakkafell: --host takes a port from 1 to 65535, not " + RecordingReader::printable(port),
        64};
    return nullptr;
  }
  std::string why;
  std::unique_ptr<PeerListener> listener = PeerListener::listen(*number, why);
  if (!listener) {
    problem = {"brakkafell: " + why, NETWORK_UNAVAILABLE_STATUS};
    return nullptr;
  }
  return std::make_unique<HostSeats>(std::move(listener), computer, plan);
}

HostSeats::HostSeats(std::unique_ptr<PeerListener> _listener, const ComputerSeats& _computer,
                     const SeatPlan& _plan)
    : listener(std::move(_listener)), computer(_computer), plan(_plan) {}

// Each slot is a mask with bit n for seat n, counted from 0: the mask 6 (binary 110) covers seats
// 1 and 2.
bool HostSeats::drives(int seat) const {
  for (const std::uint32_t seats : slots) {
    if (seats & (1u << seat)) {
      return true;
    }
  }
  return false;
}

std::string HostSeats::who(const Joiner& joiner) const {
  std::string text = "the joiner " + joiner.link->name();
  // An empty seats means the joiner has not been told yet, while 0 means it was told that it plays
  // none. Neither has seats to name.
  if (joiner.seats && *joiner.seats != 0) {
    text += " (" + seatNames(*joiner.seats) + ")";
  }
  return text;
}

void HostSeats::accept(Clock::time_point now) {
  // A few a tick: a flood of connections cannot hold the game loop.
  for (int i = 0; i < 4; ++i) {
    std::unique_ptr<PeerLink> link = listener->accept(now);
    if (!link) {
      return;
    }
    // The link is destroyed at the end of this pass, so the goodbye is flushed here rather than
    // left to a later pump.
    if (started || static_cast<int>(joiners.size()) >= MAX_CONNECTIONS) {
      link->send(goodbye(GoodbyeReason::Full));
      link->flush(std::chrono::milliseconds(100));
      continue;
    }
    link->send(hello());
    Joiner joiner;
    joiner.link = std::move(link);
    // HELLO_WAIT counts from here. The joiner's number stays 0 until take accepts its greeting.
    joiner.connected = now;
    joiners.push_back(std::move(joiner));
  }
}

// Marks the joiner gone but leaves it in the list, because callers hold references into joiners
// while they loop; serve erases it later. A second call for the same joiner does nothing.
void HostSeats::drop(Joiner& joiner, const std::string& why, GoodbyeReason reason, int status) {
  if (joiner.gone) {
    return;
  }
  const std::string line = "brakkafell: " + who(joiner) + " " + why;
  if (started && joiner.seats && *joiner.seats != 0) {
    // Its seats have no player any more: the match cannot go on.
    joiner.link->send(goodbye(reason));
    // Set before endAll, which skips joiners that are gone: this one has had its goodbye with its
    // own reason and must not get a second one saying Closed.
    joiner.gone = true;
    endAll(line, status, GoodbyeReason::Closed);
  }
  say(line);
  if (joiner.link->up()) {
    joiner.link->send(goodbye(reason));
    joiner.link->flush(std::chrono::milliseconds(200));
  }
  joiner.gone = true;
}

// Goes round twice so that every goodbye is handed to its link before the first flush; flushing
// one joiner then does not hold back another's goodbye.
void HostSeats::endAll(const std::string& line, int status, GoodbyeReason reason) {
  for (Joiner& joiner : joiners) {
    if (!joiner.gone) {
      joiner.link->send(goodbye(reason));
    }
  }
  for (Joiner& joiner : joiners) {
    if (!joiner.gone) {
      joiner.link->flush(std::chrono::milliseconds(300));
    }
  }
  endWith(line, status);
}

// Skips joiners without seats: tell sends them the whole history once they are placed, so an
// operation sent now would reach them twice.
void HostSeats::sendTold(const NetworkMessage& m) {
  for (Joiner& joiner : joiners) {
    if (!joiner.gone && joiner.seats) {
      joiner.link->send(m);
    }
  }
}

void HostSeats::take(Joiner& j, const NetworkMessage& m, long long steps, Clock::time_point now) {
  // Whatever comes first is judged as the greeting; the other messages reach the switch only once
  // the joiner has a number.
  if (j.number == 0) {
    if (std::optional<std::string> why = mismatch(m)) {
      drop(j, "cannot play with this game: " + *why, GoodbyeReason::Version,
           NETWORK_PROTOCOL_STATUS);
      return;
    }
    if (started) {
      // Connected before the first step, greeted after it: too late.
      drop(j, "greeted after the match began", GoodbyeReason::Full, NETWORK_UNAVAILABLE_STATUS);
      return;
    }
    if (greeted >= SeatPlan::MAX_JOINERS) {
      drop(j, "found no place left: " + std::to_string(SeatPlan::MAX_JOINERS) + " have joined",
           GoodbyeReason::Full, NETWORK_UNAVAILABLE_STATUS);
      return;
    }
    // greeted only counts up, so no number is given twice and a joiner that left still counts
    // towards MAX_JOINERS.
    j.number = ++greeted;
    assign(now);
    return;
  }
  switch (m.kind) {
    case NetworkLine::Operation: {
      // Messages count seats from 1, the masks from 0: seat 2 is checked against bit 1.
      const int seat = m.seat - 1;
      if (!j.seats || (*j.seats & (1u << seat)) == 0) {
        drop(j, "asked for seat " + std::to_string(m.seat) + ", which is not its own",
             GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
        return;
      }
      // Steps may repeat but not go back, nor lie ahead of this machine. With the last ask at 40
      // and the match at 45, 40 to 45 pass while 39 and 46 are refused.
      if (m.step < j.lastAskStep || m.step > steps) {
        drop(j,
             "asked at step " + std::to_string(m.step) + ", out of order (its last " +
                 std::to_string(j.lastAskStep) + ", the match at " + std::to_string(steps) + ")",
             GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
        return;
      }
      // The window is fixed, not sliding: it restarts with the first ask that comes a second or
      // more after its start.
      if (now - j.rateStart >= std::chrono::seconds(1)) {
        j.rateStart = now;
        j.rateCount = 0;
      }
      if (++j.rateCount > MAX_ASKS_PER_SECOND) {
        drop(j,
             "asked for more than " + std::to_string(MAX_ASKS_PER_SECOND) +
                 " operations in one second",
             GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
        return;
      }
      j.lastAskStep = m.step;
      // Only queued: tick decides whether the seat may still act when the ask is performed.
      j.asks.emplace_back(seat, m.operation);
      return;
    }
    case NetworkLine::Through:
      // One step beyond the match is allowed, because beforeStep tells joiners they may go through
      // step + 1 before this machine has taken it.
      if (m.step < j.through || m.step > steps + 1) {
        drop(j, "said it was through step " + std::to_string(m.step) + ", out of order",
             GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
        return;
      }
      j.through = m.step;
      return;
    case NetworkLine::Turn:
      // compareTurn erases each turn that matched, so what stays in j.turns found no counterpart
      // here. The size limit keeps a joiner from piling those up.
      if (m.turn > turns || j.turns.size() > KEPT_TURNS) {
        drop(j, "sent turn " + std::to_string(m.turn) + " before this machine played it",
             GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
        return;
      }
      j.turns[m.turn] = m.checksum;
      compareTurn(j, m.turn);
      return;
    case NetworkLine::Facets:
      // Accepted once, and only after assign has told the joiner its seats.
      if (!j.seats || j.facetsAgree) {
        drop(j, "sent its facets out of turn", GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
        return;
      }
      if (m.facets != ownFacets) {
        drop(j,
             "cannot play with this machine: the terrain's facets differ (its checksum " +
                 RecordingFormat::hex(m.facets) + ", here " + RecordingFormat::hex(ownFacets) +
                 "): the two GL drivers build them otherwise",
             GoodbyeReason::Facets, NETWORK_PROTOCOL_STATUS);
        return;
      }
      j.facetsAgree = true;
      return;
    case NetworkLine::Goodbye:
      // Ends the match even when the joiner plays no seat, where drop alone would only let it
      // leave.
      if (m.reason == GoodbyeReason::Desync) {
        endAll("brakkafell: " + who(j) + " found the match differs at a turn", DESYNC_STATUS,
               GoodbyeReason::Desync);
      }
      drop(j, "has gone: it said " + std::string(NetworkFormat::goodbyeName(m.reason)),
           GoodbyeReason::Closed, PEER_GONE_STATUS);
      return;
    case NetworkLine::Hello:
    case NetworkLine::Seats:
      drop(j, "sent a message only the host sends", GoodbyeReason::Misbehaved, PEER_GONE_STATUS);
      return;
  }
}

// Runs once a tick, with step 0 before the match. Joiners are added before the loop and erased
// after it, so the references in between stay valid.
void HostSeats::serve(Clock::time_point now, long long steps) {
  accept(now);
  unpumped = false;
  for (Joiner& j : joiners) {
    if (j.gone) {
      continue;
    }
    std::vector<NetworkMessage> came;
    // What beforeStep pumped since the last tick is already in the inbox, and goes ahead of what
    // is read now.
    came.swap(j.inbox);
    const bool up = j.link->pump(came, now);
    // Messages are taken before a lost link is acted on, so a goodbye that arrived just before the
    // link went down still gives its reason.
    for (const NetworkMessage& m : came) {
      take(j, m, steps, now);
      if (j.gone) {
        break;
      }
    }
    if (j.gone) {
      continue;
    }
    if (!up) {
      drop(j, (j.number == 0 ? "did not greet: " : "has gone: ") + j.link->why(),
           GoodbyeReason::Closed, PEER_GONE_STATUS);
    } else if (j.number == 0 && now - j.connected > HELLO_WAIT) {
      drop(j, "did not greet in " + std::to_string(HELLO_WAIT.count()) + " seconds",
           GoodbyeReason::Misbehaved, NETWORK_PROTOCOL_STATUS);
    }
  }
  const bool someGone =
      std::any_of(joiners.begin(), joiners.end(), [](const Joiner& j) { return j.gone; });
  if (someGone) {
    // A seat a leaver had before the match began waits its whole time
    // again for the next joiner.
    for (const Joiner& j : joiners) {
      if (j.gone && j.slot >= 0 && !started) {
        freedAt[static_cast<std::size_t>(j.slot)] = now;
      }
    }
    joiners.erase(
        std::remove_if(joiners.begin(), joiners.end(), [](const Joiner& j) { return j.gone; }),
        joiners.end());
    // A seat a leaver had before the match began goes to the next joiner.
    assign(now);
  }
  // Goes to every greeted joiner, seated or not, even if the step has not changed since the last
  // time.
  if (now - lastSent >= PeerLink::HEARTBEAT) {
    for (Joiner& j : joiners) {
      if (j.number != 0) {
        j.link->send(through(steps));
      }
    }
    toldThrough(steps, now);
  }
}

// Keeps toldSteps rising in both time and step, as stepLateAgo needs. Repeating a step adds no
// entry, so the step keeps the time it was first told.
void HostSeats::toldThrough(long long step, Clock::time_point now) {
  told = std::max(told, step);
  toldAt = now;
  lastSent = now;
  unpumped = true;
  if (toldSteps.empty() || toldSteps.back().second < step) {
    toldSteps.emplace_back(now, step);
  }
}

// Says nothing if upTo was told already or the last telling is less than `every` ago; an `every`
// of zero leaves only the first condition.
void HostSeats::sayThroughWithin(long long upTo, Clock::duration every, Clock::time_point now) {
  if (upTo <= told || now - toldAt < every) {
    return;
  }
  sendTold(through(upTo));
  toldThrough(upTo, now);
}

// Finds the newest step told at least LATE ago, or 0 if there is none. With steps 10, 12 and 15
// told at 0, 100 and 300 ms and `then` at 200 ms, the entry for 10 is dropped and 12 returned.
// Dropped entries are not needed again, as time only moves on.
long long HostSeats::stepLateAgo(Clock::time_point now) {
  const Clock::time_point then = now - LATE;
  while (toldSteps.size() >= 2 && toldSteps[1].first <= then) {
    toldSteps.pop_front();
  }
  return !toldSteps.empty() && toldSteps.front().first <= then ? toldSteps.front().second : 0;
}

// Gives each greeted joiner that was not told yet the lowest free slot. It does nothing before
// matchBegins or once the match has started, so it can be called whenever a joiner comes or goes.
void HostSeats::assign(Clock::time_point now) {
  if (world == nullptr || started) {
    return;
  }
  for (Joiner& j : joiners) {
    if (j.gone || j.number == 0 || j.seats) {
      continue;
    }
    for (std::size_t slot = 0; slot < slots.size() && j.slot < 0; ++slot) {
      const bool held = std::any_of(joiners.begin(), joiners.end(), [&](const Joiner& other) {
        return !other.gone && other.slot == static_cast<int>(slot);
      });
      if (!held) {
        j.slot = static_cast<int>(slot);
      }
    }
    // With no slot free the joiner is told 0 and only follows the match. Its seats then have a
    // value, so a later call passes it over even if a slot comes free.
    j.seats = j.slot >= 0 ? slots[static_cast<std::size_t>(j.slot)] : 0u;
    j.told = now;
    tell(j);
  }
}

// Needs world and j.seats set. The history goes last, in the order performed, to bring the joiner
// up to the operations made before it was placed.
void HostSeats::tell(Joiner& j) {
  NetworkMessage seats = message(NetworkLine::Seats);
  seats.players = world->getNumPlayers();
  seats.prompts = prompts;
  seats.seed = world->getPlacementSeed();
  seats.seats = *j.seats;
  j.link->send(seats);
  NetworkMessage facets = message(NetworkLine::Facets);
  facets.facets = ownFacets;
  j.link->send(facets);
  for (const NetworkMessage& m : history) {
    j.link->send(m);
  }
}

void HostSeats::waitForJoiners(Clock::time_point now) {
  std::uint32_t unfilled = 0;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    const auto holder = std::find_if(joiners.begin(), joiners.end(), [&](const Joiner& j) {
      return !j.gone && j.slot == static_cast<int>(slot);
    });
    if (holder == joiners.end()) {
      // Overdue slots are gathered so that one line names all their seats. serve has already
      // renewed freedAt for a slot whose holder left, so that slot is not overdue at once.
      unfilled |= now - freedAt[slot] > JOIN_WAIT ? slots[slot] : 0u;
    } else if (!holder->facetsAgree && now - holder->told > START_WAIT) {
      // It is alive (its link would have gone otherwise) but has not placed
      // its match in the time a joiner gives its host: its seat goes to the
      // next joiner.
      drop(*holder, "did not place the match in " + std::to_string(START_WAIT.count()) + " seconds",
           GoodbyeReason::Closed, PEER_GONE_STATUS);
    }
  }
  if (unfilled != 0) {
    endAll("brakkafell: no joiner came for " + seatNames(unfilled) + " in " +
               std::to_string(JOIN_WAIT.count()) + " seconds",
           NETWORK_UNAVAILABLE_STATUS, GoodbyeReason::Closed);
  }
}

// True at once when there are no slots, so a match without joiner seats does not wait.
bool HostSeats::everySlotReady() const {
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    const bool ready = std::any_of(joiners.begin(), joiners.end(), [&](const Joiner& j) {
      return !j.gone && j.slot == static_cast<int>(slot) && j.facetsAgree;
    });
    if (!ready) {
      return false;
    }
  }
  return true;
}

// Also counts seats whose joiner has come but whose facets have not yet been found to agree.
std::string HostSeats::unfilledSeats() const {
  std::uint32_t seats = 0;
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    const bool ready = std::any_of(joiners.begin(), joiners.end(), [&](const Joiner& j) {
      return !j.gone && j.slot == static_cast<int>(slot) && j.facetsAgree;
    });
    seats |= ready ? 0u : slots[slot];
  }
  return seatNames(seats);
}

// Lets joiners connect and greet before there is a match; assign gives them nothing until
// matchBegins has set world.
bool HostSeats::beforeMatch(Clock::time_point now) {
  tickTime = now;
  serve(now, 0);
  return true;
}

// The fields are filled before assign because tell sends them. JOIN_WAIT starts here for every
// slot, not when the host began to listen. Only a pointer to the World is kept, so it must outlive
// this call.
void HostSeats::matchBegins(int _prompts, const World& begun) {
  world = &begun;
  prompts = _prompts;
  ownFacets = facetsChecksum(begun);
  slots = plan.joinerSeats(begun.getNumPlayers(), computer);
  const Clock::time_point now = Clock::now();
  freedAt.assign(slots.size(), now);
  assign(now);
}

// Returns false while the match must be held: before every slot is ready, and later whenever a
// joiner lags.
bool HostSeats::tick(World& current, Clock::time_point now, MatchControls& controls) {
  world = &current;
  tickTime = now;
  const long long steps = controls.stepsTaken();
  serve(now, steps);
  if (!started) {
    if (!everySlotReady()) {
      waitForJoiners(now);
      if (!heldSince) {
        heldSince = now;
      }
      return false;
    }
    // From here accept turns newcomers away, assign does nothing and losing a seated joiner ends
    // the match. Nobody will be told the history any more, so it is cleared.
    started = true;
    history.clear();
    heldSince.reset();
  }
  // The joiners' asks, performed now, joiner by joiner in the order they
  // came; one not the joiner's to give now is dropped as a key would be:
  // an aim or a shot for a seat whose turn has passed here (the joiner saw
  // the turn a little later) would otherwise move the next seat's tank.
  for (Joiner& j : joiners) {
    while (!j.asks.empty()) {
      const auto [seat, operation] = j.asks.front();
      j.asks.pop_front();
      // Operations that neither aim nor fire act on the whole game, so they pass whoever's turn it
      // is.
      if (!isAimOrFire(operation) || seat == current.getCurrentPlayer()) {
        controls.hand(*this, operation);
      }
    }
  }
  // Steps taken since `through` was last said (the host held, paused or
  // just came back) are told once it is due.
  sayThroughWithin(steps, throughEvery(current), now);
  // Kept in a member so that waitLines names the same joiners that hold the match.
  lateStep = stepLateAgo(now);
  // j.seats tests for a value, not for a nonzero mask, so a joiner that only follows can hold the
  // match too. If step 12 was told LATE ago, a joiner through 11 is behind and one through 12 is
  // not.
  const bool behind = std::any_of(joiners.begin(), joiners.end(),
                                  [&](const Joiner& j) { return j.seats && j.through < lateStep; });
  if (behind) {
    if (!heldSince) {
      heldSince = now;
    }
    return false;
  }
  heldSince.reset();
  return true;
}

// Reports the operation under the current player's seat, counted from 1, not under whoever asked
// for it. Before the start it is also recorded for joiners placed later.
void HostSeats::operationPerformed(long long step, MatchOperation operation) {
  NetworkMessage m = message(NetworkLine::Operation);
  m.step = step;
  m.seat = world != nullptr ? world->getCurrentPlayer() + 1 : 1;
  m.operation = operation;
  if (!started) {
    history.push_back(m);
  }
  sendTold(m);
  toldThrough(step, tickTime);
  // Makes beforeStep announce the next step without waiting for its interval.
  operationsAt = step;
}

void HostSeats::beforeStep(const World& current, long long step) {
  // This machine has sent all its operations before the next step: said
  // when it is due, and at once after operations, so that the joiners
  // perform them now rather than at the next `through`.
  sayThroughWithin(step + 1, operationsAt == step ? Clock::duration::zero() : throughEvery(current),
                   tickTime);
  if (!unpumped) {
    return;
  }
  // Sent at once; what came meanwhile waits for the next tick.
  unpumped = false;
  for (Joiner& j : joiners) {
    if (!j.gone) {
      // Goes to the inbox rather than to take, so no message is acted on between the tick and its
      // step. The result is not looked at: serve pumps the link again and acts on a loss there.
      j.link->pump(j.inbox, tickTime);
    }
  }
}

// Does nothing unless the step passed the turn. Otherwise it tells the joiners and checks the turn
// against any checksum they have already sent.
void HostSeats::afterStep(const World& current, long long step, int previousPlayer) {
  const std::optional<NetworkMessage> m = turnPassed(current, step, previousPlayer);
  if (!m) {
    return;
  }
  sendTold(*m);
  for (Joiner& j : joiners) {
    if (!j.gone) {
      compareTurn(j, turns);
    }
  }
  // A joiner is at most about LATE behind, a turn or two: the host keeps
  // only the last few of its own.
  while (ownTurns.size() > KEPT_TURNS) {
    ownTurns.erase(ownTurns.begin());
  }
}

// Called when either side's checksum appears; whichever comes second makes the comparison, and
// with one missing nothing happens. A match erases only the joiner's entry, since the other
// joiners still have to be compared with this machine's.
void HostSeats::compareTurn(Joiner& j, long long turn) {
  const auto own = ownTurns.find(turn);
  const auto theirs = j.turns.find(turn);
  if (own == ownTurns.end() || theirs == j.turns.end()) {
    return;
  }
  if (own->second != theirs->second) {
    endAll("brakkafell: the match differs at turn " + std::to_string(turn) +
               " between this machine and " + who(j),
           DESYNC_STATUS, GoodbyeReason::Desync);
  }
  j.turns.erase(theirs);
}

// Empty until the match has been held for WAIT_SHOWN, so short holds show nothing. Before the
// start one line names all unready seats; afterwards each late joiner gets its own.
std::vector<std::string> HostSeats::waitLines(Clock::time_point now) const {
  if (world == nullptr || !heldSince || now - *heldSince < WAIT_SHOWN) {
    return {};
  }
  if (!started) {
    return {waitLine("joiners to play " + unfilledSeats(), now - *heldSince)};
  }
  std::vector<std::string> lines;
  for (const Joiner& j : joiners) {
    if (j.seats && j.through < lateStep) {
      lines.push_back(waitLine(who(j), now - *heldSince));
    }
  }
  return lines;
}

}  // namespace brakkafell
