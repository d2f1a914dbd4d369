#include "seats/NetworkSeats.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "network/NetworkFormat.h"
#include "network/NetworkStatus.h"
#include "replay/MatchChecksum.h"
#include "replay/MatchRules.h"
#include "replay/RecordingReader.h"
#include "seats/KeyboardSeats.h"
#include "seats/MatchControls.h"
#include "world/World.h"

namespace brakkafell {

namespace {

using Clock = PeerLink::Clock;

NetworkMessage hello() {
  NetworkMessage m;
  m.kind = NetworkLine::Hello;
  m.protocol = NetworkFormat::PROTOCOL;
  m.game = BRAKKAFELL_VERSION;
  m.rules = MatchRules::CURRENT;
  // The facets' checksum is not compared yet: both sides send none.
  m.facets = 0;
  return m;
}

std::optional<int> portOf(const std::string& text) {
  if (text.empty()) {
    return NetworkFormat::DEFAULT_PORT;
  }
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int port = std::stoi(text);
  return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

// Waits, pumping the link, for the next message; none when the link went
// down or the wait ran out (then why says which).
std::optional<NetworkMessage> awaitMessage(PeerLink& link, Clock::duration wait,
                                           std::vector<NetworkMessage>& pending) {
  const auto until = Clock::now() + wait;
  while (pending.empty() && Clock::now() < until) {
    if (!link.pump(pending, Clock::now()) && pending.empty()) {
      return std::nullopt;
    }
    if (pending.empty()) {
      pollfd p{link.descriptor(), POLLIN, 0};
      poll(&p, 1, 50);
    }
  }
  if (pending.empty()) {
    return std::nullopt;
  }
  NetworkMessage first = pending.front();
  pending.erase(pending.begin());
  return first;
}

// The other side's hello against this game's: the refusal's reason, if any.
std::optional<std::string> mismatch(const NetworkMessage& theirs) {
  const NetworkMessage ours = hello();
  if (theirs.kind != NetworkLine::Hello) {
    return std::string("it did not greet first");
  }
  if (theirs.protocol != ours.protocol) {
    return "it speaks protocol " + std::to_string(theirs.protocol) + ", this game " +
           std::to_string(ours.protocol);
  }
  if (theirs.game != ours.game) {
    return "it is brakkafell " + RecordingReader::printable(theirs.game) + ", this is " + ours.game;
  }
  if (theirs.rules != ours.rules) {
    return "it plays rules " + std::to_string(theirs.rules) + ", this game rules " +
           std::to_string(ours.rules);
  }
  return std::nullopt;
}

// Greets the other side and checks its greeting.
std::optional<RecordingProblem> greet(PeerLink& link, const std::string& who) {
  link.send(hello());
  std::vector<NetworkMessage> pending;
  const std::optional<NetworkMessage> theirs =
      awaitMessage(link, NetworkSeats::HELLO_WAIT, pending);
  if (!theirs) {
    return RecordingProblem{"brakkafell: " + who + " " + link.name() +
                                " did not greet: " + (link.up() ? "no answer" : link.why()),
                            NETWORK_PROTOCOL_STATUS};
  }
  if (const std::optional<std::string> why = mismatch(*theirs)) {
    NetworkMessage bye;
    bye.kind = NetworkLine::Goodbye;
    bye.reason = GoodbyeReason::Version;
    link.send(bye);
    link.flush(std::chrono::seconds(1));
    return RecordingProblem{
        "brakkafell: " + who + " " + link.name() + " cannot play with this game: " + *why,
        NETWORK_PROTOCOL_STATUS};
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<NetworkSeats> NetworkSeats::host(const std::string& port,
                                                 const ComputerSeats& computer,
                                                 RecordingProblem& problem) {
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
  const auto until = Clock::now() + JOIN_WAIT;
  std::unique_ptr<PeerLink> link;
  while (!link && Clock::now() < until) {
    link = listener->accept(Clock::now());
    if (!link) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  if (!link) {
    problem = {"brakkafell: nobody joined on port " + std::to_string(*number) + " in " +
                   std::to_string(JOIN_WAIT.count()) + " seconds",
               NETWORK_UNAVAILABLE_STATUS};
    return nullptr;
  }
  if (std::optional<RecordingProblem> refused = greet(*link, "the joiner")) {
    problem = *refused;
    return nullptr;
  }
  return std::make_unique<NetworkSeats>(true, std::move(link), computer);
}

std::unique_ptr<NetworkSeats> NetworkSeats::join(const std::string& address,
                                                 RecordingProblem& problem) {
  std::string hostName = address;
  std::string port;
  // HOST:PORT, [IPV6]:PORT, or a bare name or address.
  if (!address.empty() && address.front() == '[') {
    const std::size_t close = address.find(']');
    if (close != std::string::npos) {
      hostName = address.substr(1, close - 1);
      if (close + 1 < address.size() && address[close + 1] == ':') {
        port = address.substr(close + 2);
      }
    }
  } else if (address.find(':') == address.rfind(':') && address.find(':') != std::string::npos) {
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
  if (std::optional<RecordingProblem> refused = greet(*link, "the host")) {
    problem = *refused;
    return nullptr;
  }
  return std::make_unique<NetworkSeats>(false, std::move(link), ComputerSeats{});
}

NetworkSeats::NetworkSeats(bool _hosting, std::unique_ptr<PeerLink> _link, ComputerSeats _computer)
    : hosting(_hosting), link(std::move(_link)), computer(std::move(_computer)) {}

bool NetworkSeats::drives(int seat) const {
  // The joiner performs only what the host sends: every seat is the host's.
  return hosting ? (joinerSeats & (1u << seat)) != 0 : true;
}

KeyAnswer NetworkSeats::key(unsigned char key, bool running) {
  if (hosting) {
    return {};
  }
  const std::optional<MatchOperation> operation = KeyboardSeats::operationForKey(key, running);
  if (!operation) {
    return {};
  }
  // The joiner's keys of the match go to the host, which performs them if
  // they are the joiner's to give: its seat's aim and shot on its turn, and
  // the game loop's pause and step whenever it has a seat.
  const int seat = world != nullptr ? world->getCurrentPlayer() : 0;
  const std::uint32_t mine = seats ? seats->seats : 0;
  int asking = -1;
  if (isAimOrFire(*operation)) {
    asking = (mine & (1u << seat)) != 0 ? seat : -1;
  } else {
    for (int s = 0; s < NetworkFormat::MAX_PLAYERS && asking < 0; ++s) {
      asking = (mine & (1u << s)) != 0 ? s : -1;
    }
  }
  if (asking >= 0) {
    NetworkMessage ask;
    ask.kind = NetworkLine::Operation;
    ask.seat = asking + 1;
    ask.operation = *operation;
    link->send(ask);
  }
  return KeyAnswer{true, std::nullopt};
}

void NetworkSeats::take(const NetworkMessage& m, long long steps) {
  switch (m.kind) {
    case NetworkLine::Operation:
      if (hosting) {
        if ((joinerSeats & (1u << (m.seat - 1))) == 0) {
          end("brakkafell: the joiner " + link->name() + " asked for seat " +
                  std::to_string(m.seat) + ", which is not its own",
              NETWORK_PROTOCOL_STATUS, GoodbyeReason::Misbehaved);
        }
        if (due.size() >= 64) {
          end("brakkafell: the joiner " + link->name() + " sent more than 64 keys at once",
              NETWORK_PROTOCOL_STATUS, GoodbyeReason::Misbehaved);
        }
      } else if (m.step < steps || (!due.empty() && m.step < due.back().step)) {
        end("brakkafell: the host sent an operation for step " + std::to_string(m.step) +
                ", which has passed",
            NETWORK_PROTOCOL_STATUS, GoodbyeReason::Misbehaved);
      }
      due.push_back(m);
      break;
    case NetworkLine::Through:
      if (m.step < peerThrough) {
        end("brakkafell: " + link->name() + " went back to step " + std::to_string(m.step),
            NETWORK_PROTOCOL_STATUS, GoodbyeReason::Misbehaved);
      }
      peerThrough = m.step;
      break;
    case NetworkLine::Turn:
      peerTurns[m.turn] = m.checksum;
      compareTurn(m.turn);
      break;
    case NetworkLine::Seats:
      if (!hosting) {
        seats = m;
      }
      break;
    case NetworkLine::Goodbye:
      peerFinished = true;
      if (m.reason == GoodbyeReason::Desync) {
        end("brakkafell: " + link->name() + " found the match differs at a turn", DESYNC_STATUS,
            GoodbyeReason::Desync);
      }
      break;
    case NetworkLine::Hello:
      end("brakkafell: " + link->name() + " greeted twice", NETWORK_PROTOCOL_STATUS,
          GoodbyeReason::Misbehaved);
  }
}

bool NetworkSeats::tick(World& current, Clock::time_point now, MatchControls& controls) {
  world = &current;
  const long long steps = controls.stepsTaken();
  stepsNow = steps;
  std::vector<NetworkMessage> came;
  came.swap(inbox);
  const bool up = link->pump(came, now);
  for (const NetworkMessage& m : came) {
    take(m, steps);
  }
  if (hosting) {
    // The joiner's keys, performed now, in the order they came; one not
    // the joiner's to give now (not its turn) is dropped as a key would be.
    while (!due.empty()) {
      const NetworkMessage ask = due.front();
      due.pop_front();
      controls.hand(*this, ask.operation);
    }
    if (!up && !peerFinished) {
      end("brakkafell: the joiner " + link->name() + " has gone: " + link->why(), PEER_GONE_STATUS,
          GoodbyeReason::Closed);
    }
    heartbeat(now, steps);
    return peerThrough >= steps - AHEAD;
  }
  while (!due.empty() && due.front().step == steps) {
    controls.hand(*this, due.front().operation);
    due.pop_front();
  }
  heartbeat(now, steps);
  if (peerThrough >= steps) {
    return true;
  }
  if (!up) {
    end("brakkafell: the host " + link->name() + " has gone: " + link->why(), PEER_GONE_STATUS,
        GoodbyeReason::Closed);
  }
  return false;
}

long long NetworkSeats::stepsPerTick() const {
  // A joiner behind the host catches up, a few steps a tick.
  if (hosting || peerThrough <= stepsNow) {
    return 1;
  }
  return std::min<long long>(peerThrough - stepsNow + 1, AHEAD);
}

void NetworkSeats::heartbeat(Clock::time_point now, long long steps) {
  if (now - lastSent >= PeerLink::HEARTBEAT) {
    NetworkMessage through;
    through.kind = NetworkLine::Through;
    through.step = steps > 0 ? steps - 1 : 0;
    if (steps > 0) {
      link->send(through);
    }
    lastSent = now;
  }
}

std::optional<PromptAnswers> NetworkSeats::promptAnswers() const {
  if (hosting) {
    return std::nullopt;
  }
  std::vector<NetworkMessage> pending;
  while (!seats) {
    const std::optional<NetworkMessage> m = awaitMessage(*link, std::chrono::minutes(10), pending);
    if (!m) {
      std::cout << "brakkafell: the host " << link->name()
                << " did not start the match: " << (link->up() ? "no answer" : link->why())
                << std::endl;
      std::exit(PEER_GONE_STATUS);
    }
    if (m->kind == NetworkLine::Seats) {
      seats = *m;
    }
  }
  PromptAnswers answers;
  for (int i = 1; i < seats->prompts; ++i) {
    answers.typed += "1\n";
  }
  answers.typed += std::to_string(seats->players) + "\n";
  answers.placementSeed = seats->seed;
  return answers;
}

void NetworkSeats::matchBegins(int prompts, const World& begun) {
  world = &begun;
  if (!hosting) {
    return;
  }
  // The joiner takes the first seat after Red that the computer does not
  // play; with none left it watches.
  for (int seat = 1; seat < begun.getNumPlayers(); ++seat) {
    if (!computer.levelOf(seat)) {
      joinerSeats = 1u << seat;
      break;
    }
  }
  NetworkMessage m;
  m.kind = NetworkLine::Seats;
  m.players = begun.getNumPlayers();
  m.prompts = prompts;
  m.seed = begun.getPlacementSeed();
  m.seats = joinerSeats;
  link->send(m);
}

void NetworkSeats::operationPerformed(long long step, MatchOperation operation) {
  if (!hosting) {
    return;
  }
  NetworkMessage m;
  m.kind = NetworkLine::Operation;
  m.step = step;
  m.seat = world != nullptr ? world->getCurrentPlayer() + 1 : 1;
  m.operation = operation;
  link->send(m);
}

void NetworkSeats::beforeStep(const World& /*current*/, long long step) {
  // This machine is done with the step it is about to take.
  NetworkMessage through;
  through.kind = NetworkLine::Through;
  through.step = step;
  link->send(through);
  lastSent = Clock::now();
  // Sent at once; what came meanwhile waits for the next tick.
  link->pump(inbox, Clock::now());
}

void NetworkSeats::afterStep(const World& current, long long step, int previousPlayer) {
  if (current.getCurrentPlayer() == previousPlayer) {
    return;
  }
  ++turns;
  NetworkMessage m;
  m.kind = NetworkLine::Turn;
  m.turn = turns;
  m.step = step;
  m.checksum = matchChecksum(current);
  ownTurns[turns] = m.checksum;
  link->send(m);
  compareTurn(turns);
}

void NetworkSeats::compareTurn(long long turn) {
  const auto own = ownTurns.find(turn);
  const auto theirs = peerTurns.find(turn);
  if (own == ownTurns.end() || theirs == peerTurns.end()) {
    return;
  }
  if (own->second != theirs->second) {
    end("brakkafell: the match differs at turn " + std::to_string(turn) +
            " between this machine and " + (hosting ? "the joiner " : "the host ") + link->name(),
        DESYNC_STATUS, GoodbyeReason::Desync);
  }
  ownTurns.erase(own);
  peerTurns.erase(theirs);
}

void NetworkSeats::end(const std::string& line, int status, GoodbyeReason reason) {
  NetworkMessage bye;
  bye.kind = NetworkLine::Goodbye;
  bye.reason = reason;
  link->send(bye);
  link->flush(std::chrono::seconds(1));
  std::cout << line << std::endl;
  std::exit(status);
}

}  // namespace brakkafell
