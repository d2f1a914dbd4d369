/*
 * Plays a match on a machine that has joined a host over the network. Connecting parses the
 * address, exchanges greetings and hands over a link; beforeMatch then reads it until the host
 * tells this machine its seats. From there tick drives the match: it takes what came, hands out
 * the operations due at the current step, sends the computer's requests and lets a step run only
 * while hostThrough is ahead of it. Keys and computer moves are never performed directly: they go
 * to the host and take effect when it sends them back as operations. Checksums of the terrain's
 * facets and of each turn are compared with the host's, and a difference ends the match.
 */
#include "seats/JoinerSeats.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>

#include "network/NetworkFormat.h"
#include "network/NetworkStatus.h"
#include "replay/MatchChecksum.h"
#include "replay/RecordingFormat.h"
#include "replay/RecordingReader.h"
#include "seats/KeyboardSeats.h"
#include "seats/MatchControls.h"
#include "world/World.h"

namespace brakkafell {

namespace {

using Clock = PeerLink::Clock;

}  // namespace

std::unique_ptr<JoinerSeats> JoinerSeats::connect(const std::string& address,
                                                  const ComputerSeats& computer,
                                                  RecordingProblem& problem) {
  std::string hostName = address;
  std::string port;
  // HOST:PORT, [IPV6]:PORT, or a bare name or address.
  if (!address.empty() && address.front() == '[') {
    // [::1]:4000 has its bracket at index 4, which gives the host ::1 and the port 4000. Without a
    // closing bracket the whole text stays the host name.
    const std::size_t close = address.find(']');
    if (close != std::string::npos) {
      hostName = address.substr(1, close - 1);
      if (close + 1 < address.size() && address[close + 1] == ':') {
        port = address.substr(close + 2);
      }
    }
  } else if (address.find(':') == address.rfind(':') && address.find(':') != std::string::npos) {
    // Exactly one colon splits host from port. A bare IPv6 address has several, so it stays whole
    // and the port stays empty.
    hostName = address.substr(0, address.find(':'));
    port = address.substr(address.find(':') + 1);
  }
  const std::optional<int> number = portOf(port);
  if (hostName.empty() || !number) {
    problem = {
        "brakkafell: --join takes HOST or HOST:PORT, not " + RecordingReader::printable(address),
        64};
    return nullptr;
  }
  std::string why;
  std::unique_ptr<PeerLink> link =
      PeerLink::connect(hostName, *number, std::chrono::seconds(10), why);
  if (!link) {
    problem = {"brakkafell: " + RecordingReader::printable(why), NETWORK_UNAVAILABLE_STATUS};
    return nullptr;
  }
  std::vector<NetworkMessage> after;
  if (std::optional<RecordingProblem> refused = greet(*link, after)) {
    problem = *refused;
    return nullptr;
  }
  auto joiner = std::make_unique<JoinerSeats>(std::move(link), computer);
  joiner->inbox = std::move(after);
  return joiner;
}

std::optional<RecordingProblem> JoinerSeats::greet(PeerLink& link,
                                                   std::vector<NetworkMessage>& after) {
  link.send(hello());
  std::vector<NetworkMessage> pending;
  const auto until = Clock::now() + HELLO_WAIT;
  // A message that arrives as the link drops still counts, so the loop gives up early only when
  // nothing came. The poll lasts at most 50 ms, which keeps the deadline checked.
  while (pending.empty() && Clock::now() < until) {
    if (!link.pump(pending, Clock::now()) && pending.empty()) {
      break;
    }
    if (pending.empty()) {
      pollfd p{link.descriptor(), POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
  if (pending.empty()) {
    return RecordingProblem{"brakkafell: the host " + link.name() +
                                " did not greet: " + (link.up() ? "no answer" : link.why()),
                            NETWORK_PROTOCOL_STATUS};
  }
  // Tested ahead of mismatch, so a full host is reported with its own line and status and not as a
  // different game.
  const NetworkMessage& theirs = pending.front();
  if (theirs.kind == NetworkLine::Goodbye && theirs.reason == GoodbyeReason::Full) {
    return RecordingProblem{
        "brakkafell: the host " + link.name() + " has no place left: its match has begun",
        NETWORK_UNAVAILABLE_STATUS};
  }
  if (std::optional<std::string> why = mismatch(theirs)) {
    // The flush gives the goodbye up to a second to leave, because connect destroys the link as
    // soon as this returns a problem.
    link.send(goodbye(GoodbyeReason::Version));
    link.flush(std::chrono::seconds(1));
    return RecordingProblem{
        "brakkafell: the host " + link.name() + " cannot play with this game: " + *why,
        NETWORK_PROTOCOL_STATUS};
  }
  // What came with the host's hello (its seats, on a slow link) is the
  // match's: kept for beforeMatch.
  after.assign(pending.begin() + 1, pending.end());
  return std::nullopt;
}

// START_WAIT is counted from this moment, so for a link made by connect the time spent greeting is
// not part of it.
JoinerSeats::JoinerSeats(std::unique_ptr<PeerLink> _link, const ComputerSeats& _computer)
    : link(std::move(_link)),
      computerSeats(_computer),
      computer(_computer),
      connected(Clock::now()) {}

// Seats count from 0 here and from 1 in messages, so Red's 0 is sent as 1. The request carries the
// step this machine has come to, and nothing changes in the local match until the host's operation
// arrives.
void JoinerSeats::ask(int seat, MatchOperation operation) {
  NetworkMessage m = message(NetworkLine::Operation);
  m.step = stepsNow;
  m.seat = seat + 1;
  m.operation = operation;
  link->send(m);
  unpumped = true;
}

// A key of the match is answered as taken but with no operation, even when nothing is asked of the
// host, so the caller has nothing to perform itself.
KeyAnswer JoinerSeats::key(unsigned char key, bool running) {
  const std::optional<MatchOperation> operation = KeyboardSeats::operationForKey(key, running);
  if (!operation) {
    return {};
  }
  // The keys of the match go to the host, which performs them if they are
  // this machine's to give: the aim and shot of its seat on its turn (not
  // one its computer plays), the game loop's pause and step whenever it has
  // a seat.
  const std::uint32_t mine = seats ? seats->seats : 0;
  const int turn = world != nullptr ? world->getCurrentPlayer() : 0;
  if (isAimOrFire(*operation)) {
    // With seats 1 and 2, mine is 6: on turn 2 the bit is 4 and the key is sent, on turn 0 it is 1
    // and the key is dropped.
    if ((mine & (1u << turn)) != 0 && !computerSeats.levelOf(turn)) {
      ask(turn, *operation);
    }
  } else if (mine != 0) {
    // Pause and step belong to no turn, so they are asked in the name of the lowest seat held: for
    // mine 6 that is seat 1. The loop ends because mine is not 0.
    int first = 0;
    while ((mine & (1u << first)) == 0) {
      ++first;
    }
    ask(first, *operation);
  }
  return KeyAnswer{true, std::nullopt};
}

// Never returns, so callers need no break or return after it. The goodbye is flushed before
// endWith, while the link can still carry it.
void JoinerSeats::end(const std::string& line, int status, GoodbyeReason reason) {
  link->send(goodbye(reason));
  link->flush(std::chrono::seconds(1));
  endWith(line, status);
}

void JoinerSeats::take(const NetworkMessage& m, long long steps) {
  const std::string host = "the host " + link->name();
  switch (m.kind) {
    case NetworkLine::Operation:
      // Steps may repeat but not go back, which keeps due sorted. With hostThrough at 12, an
      // operation for step 12 is accepted and one for step 11 ends the match.
      if (m.step < steps || (!due.empty() && m.step < due.back().step) || m.step < hostThrough) {
        end("brakkafell: " + host + " sent an operation for step " + std::to_string(m.step) +
                ", which has passed",
            NETWORK_PROTOCOL_STATUS, GoodbyeReason::Misbehaved);
      }
      due.push_back(m);
      // Every operation before its step has come before it.
      hostThrough = std::max(hostThrough, m.step);
      break;
    case NetworkLine::Through:
      if (m.step < hostThrough) {
        end("brakkafell: " + host + " went back to step " + std::to_string(m.step),
            NETWORK_PROTOCOL_STATUS, GoodbyeReason::Misbehaved);
      }
      hostThrough = m.step;
      break;
    case NetworkLine::Turn:
      // Either side may reach the turn first, so the checksum is kept until compareTurn finds
      // both.
      hostTurns[m.turn] = m.checksum;
      compareTurn(m.turn);
      break;
    case NetworkLine::Seats:
      if (seats) {
        end("brakkafell: " + host + " told the seats twice", NETWORK_PROTOCOL_STATUS,
            GoodbyeReason::Misbehaved);
      }
      seats = m;
      break;
    case NetworkLine::Facets:
      hostFacets = m.facets;
      compareFacets();
      break;
    case NetworkLine::Goodbye:
      if (m.reason == GoodbyeReason::Desync) {
        end("brakkafell: " + host + " found the match differs at a turn", DESYNC_STATUS,
            GoodbyeReason::Desync);
      }
      if (m.reason == GoodbyeReason::Full) {
        end("brakkafell: " + host + " has no place left: its match has begun",
            NETWORK_UNAVAILABLE_STATUS, GoodbyeReason::Closed);
      }
      if (m.reason == GoodbyeReason::Facets) {
        end("brakkafell: " + host + " refused this machine: its terrain's facets differ",
            NETWORK_PROTOCOL_STATUS, GoodbyeReason::Closed);
      }
      if (m.reason == GoodbyeReason::Misbehaved) {
        end("brakkafell: " + host + " refused what this machine sent", NETWORK_PROTOCOL_STATUS,
            GoodbyeReason::Closed);
      }
      if (!seats) {
        // Before the match no game over excuses the host's leaving: nothing
        // is left to wait for.
        endWith("brakkafell: " + host + " has gone before the match: it said " +
                    std::string(NetworkFormat::goodbyeName(m.reason)),
                PEER_GONE_STATUS);
      }
      // Any other goodbye leaves a match under way running: tick still plays the steps already
      // told, and ends it when those run out and the link is down.
      break;
    case NetworkLine::Hello:
      end("brakkafell: " + host + " greeted twice", NETWORK_PROTOCOL_STATUS,
          GoodbyeReason::Misbehaved);
  }
}

void JoinerSeats::sayHowFar(Clock::time_point now, long long steps) {
  // Progress is reported no more often than STILL_EVERY. The heartbeat repeats the same step when
  // nothing advances, so a waiting joiner is still heard from.
  if ((steps > said && now - saidAt >= STILL_EVERY) || now - lastSent >= PeerLink::HEARTBEAT) {
    link->send(through(steps));
    said = steps;
    saidAt = now;
    lastSent = now;
    unpumped = true;
  }
}

bool JoinerSeats::beforeMatch(Clock::time_point now) {
  if (seats) {
    return true;
  }
  std::vector<NetworkMessage> came;
  // What greet or an earlier read left over is taken before anything newly pumped, which keeps the
  // host's order.
  came.swap(inbox);
  const bool up = link->pump(came, now);
  for (std::size_t i = 0; i < came.size(); ++i) {
    if (seats) {
      // What follows the seats is the match's, taken at its ticks.
      inbox.insert(inbox.end(), came.begin() + static_cast<long>(i), came.end());
      break;
    }
    take(came[i], 0);
  }
  // Comes before the test of the link: seats that arrived just as it dropped still begin the
  // match.
  if (seats) {
    return true;
  }
  sayHowFar(now, 0);
  if (!up) {
    endWith("brakkafell: the host " + link->name() + " has gone before the match: " + link->why(),
            PEER_GONE_STATUS);
  }
  if (now - connected > START_WAIT) {
    end("brakkafell: the host " + link->name() + " did not start the match in " +
            std::to_string(START_WAIT.count()) + " seconds",
        PEER_GONE_STATUS, GoodbyeReason::Closed);
  }
  if (!waitingSince) {
    waitingSince = now;
  }
  return false;
}

std::optional<PromptAnswers> JoinerSeats::promptAnswers() const {
  if (!seats) {
    return std::nullopt;
  }
  PromptAnswers answers;
  // Every prompt but the last is answered 1 and the last gets the number of players: 3 prompts and
  // 4 players type 1, 1, 4, each on its own line.
  for (int i = 1; i < seats->prompts; ++i) {
    answers.typed += "1\n";
  }
  answers.typed += std::to_string(seats->players) + "\n";
  answers.placementSeed = seats->seed;
  return answers;
}

void JoinerSeats::matchBegins(int /*prompts*/, const World& begun) {
  world = &begun;
  waitingSince.reset();
  const std::uint32_t mine = seats ? seats->seats : 0;
  for (int seat = 0; seat < begun.getNumPlayers(); ++seat) {
    // A computer set for a seat the host gave to someone else could never play, so the match ends
    // here instead of running without it.
    if (computerSeats.levelOf(seat) && (mine & (1u << seat)) == 0) {
      end("brakkafell: --computer names " + std::string(World::SEAT_NAMES[seat]) +
              ", which the host " + link->name() + " does not give this machine" +
              (mine != 0 ? " (its seats: " + seatNames(mine) + ")" : " (it watches)"),
          64, GoodbyeReason::Closed);
    }
  }
  ownFacets = facetsChecksum(begun);
  NetworkMessage facets = message(NetworkLine::Facets);
  facets.facets = *ownFacets;
  link->send(facets);
  // The host's facets may have come already or may come later, so take compares them too;
  // whichever side is known last triggers the test.
  compareFacets();
}

void JoinerSeats::compareFacets() {
  if (ownFacets && hostFacets && *ownFacets != *hostFacets) {
    end("brakkafell: the host " + link->name() +
            " cannot play with this machine: the terrain's facets differ (its checksum " +
            RecordingFormat::hex(*hostFacets) + ", here " + RecordingFormat::hex(*ownFacets) +
            "): the two GL drivers build them otherwise",
        NETWORK_PROTOCOL_STATUS, GoodbyeReason::Facets);
  }
}

bool JoinerSeats::tick(World& current, Clock::time_point now, MatchControls& controls) {
  world = &current;
  const long long steps = controls.stepsTaken();
  unpumped = false;
  const bool up = receive(now, steps);
  // take keeps due sorted and refuses passed steps, so looking at the front is enough. Operations
  // at this step are handed over even if the step itself must still wait.
  while (!due.empty() && due.front().step == steps) {
    controls.hand(*this, due.front().operation);
    due.pop_front();
  }
  // This machine's computer asks as its keyboard does.
  if (const std::optional<MatchOperation> operation =
          computer.nextOperation(current, controls.running(), controls.singleStepPending(), now)) {
    ask(current.getCurrentPlayer(), *operation);
  }
  sayHowFar(now, steps);
  if (unpumped) {
    // What was sent goes now; what came meanwhile waits for the next tick.
    unpumped = false;
    link->pump(inbox, now);
  }
  // hostThrough 13 means all operations before step 13 are here, so step 12 may run. At
  // hostThrough 12 more could still come for step 12, so it waits.
  if (hostThrough > steps) {
    waitingSince.reset();
    return true;
  }
  // Looked at only once the told steps are used up, so a lost link does not cut off what the host
  // already sent.
  if (!up) {
    end("brakkafell: the host " + link->name() + " has gone: " + link->why(), PEER_GONE_STATUS,
        GoodbyeReason::Closed);
  }
  if (!waitingSince) {
    waitingSince = now;
  }
  return false;
}

bool JoinerSeats::receive(Clock::time_point now, long long steps) {
  // Set before anything is taken, as ask and stepsPerTick both work from it.
  stepsNow = steps;
  std::vector<NetworkMessage> came;
  came.swap(inbox);
  const bool up = link->pump(came, now);
  for (const NetworkMessage& m : came) {
    take(m, steps);
  }
  return up;
}

void JoinerSeats::beforeTick(Clock::time_point now, long long steps) {
  // The result is left unused: a link that is down is dealt with by tick, which receives again.
  receive(now, steps);
}

long long JoinerSeats::stepsPerTick() const {
  if (hostThrough <= stepsNow + 1) {
    return 1;
  }
  // A joiner behind the host catches up: the still steps up to the next
  // operation (they draw nothing) and the step that performs it at once, the
  // moving ones a few a tick.
  if (world != nullptr && stepIsStill(*world)) {
    // At step 10 with hostThrough 50 and an operation due at 20, until is 21: 11 steps, the last
    // being step 20 itself.
    const long long until = due.empty() ? hostThrough : std::min(hostThrough, due.front().step + 1);
    return std::max<long long>(until - stepsNow, 1);
  }
  return std::min<long long>(hostThrough - stepsNow, CATCH_UP);
}

void JoinerSeats::afterStep(const World& current, long long step, int previousPlayer) {
  // A key between two ticks asks at the step this machine has come to.
  stepsNow = step;
  const std::optional<NetworkMessage> m = turnPassed(current, step, previousPlayer);
  if (!m) {
    return;
  }
  // Goes out with the next pump, at the latest when tick receives.
  link->send(*m);
  compareTurn(turns);
}

void JoinerSeats::compareTurn(long long turn) {
  const auto own = ownTurns.find(turn);
  const auto theirs = hostTurns.find(turn);
  if (own == ownTurns.end() || theirs == hostTurns.end()) {
    return;
  }
  if (own->second != theirs->second) {
    end("brakkafell: the match differs at turn " + std::to_string(turn) +
            " between this machine and the host " + link->name(),
        DESYNC_STATUS, GoodbyeReason::Desync);
  }
  // Matched turns are dropped from both maps, which then hold only turns the other side has yet to
  // report.
  ownTurns.erase(own);
  hostTurns.erase(theirs);
}

std::vector<std::string> JoinerSeats::waitLines(Clock::time_point now) const {
  // Short waits show nothing; the line appears once WAIT_SHOWN has passed.
  if (!waitingSince || now - *waitingSince < WAIT_SHOWN) {
    return {};
  }
  return {waitLine(world == nullptr ? "the host " + link->name() + " to start the match"
                                    : "the host " + link->name(),
                   now - *waitingSince)};
}

}  // namespace brakkafell
