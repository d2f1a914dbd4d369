/*
 * Supplies what the host's and the joiners' sides of a network match have in common: building and
 * checking messages, pacing `through`, and reporting to the console. mismatch() judges a peer's
 * greeting against this game's own hello(). During play turnPassed() numbers and checksums the
 * turns, while throughEvery() turns the state of the World into the longest silence allowed.
 */
#include "seats/NetworkSeats.h"

#include <cstdlib>
#include <iostream>

#include "network/NetworkFormat.h"
#include "replay/MatchChecksum.h"
#include "replay/MatchRules.h"
#include "replay/RecordingReader.h"
#include "world/World.h"

namespace brakkafell {

std::optional<int> NetworkSeats::portOf(const std::string& text) {
  if (text.empty()) {
    return NetworkFormat::DEFAULT_PORT;
  }
  // At most five digits reach std::stoi, so it can neither throw nor overflow; a sign or a space
  // is refused here too. "00080" passes as 80, while "0" and "70000" get as far as the range test
  // and fail there.
  if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int port = std::stoi(text);
  return port >= 1 && port <= 65535 ? std::optional<int>(port) : std::nullopt;
}

std::string NetworkSeats::seatNames(std::uint32_t seats) {
  std::string names;
  for (int seat = 0; seat < World::MAX_PLAYERS; ++seat) {
    if (seats & (1u << seat)) {
      names += (names.empty() ? "" : ", ") + std::string(World::SEAT_NAMES[seat]);
    }
  }
  return names;
}

std::optional<NetworkMessage> NetworkSeats::turnPassed(const World& current, long long step,
                                                       int previousPlayer) {
  if (current.getCurrentPlayer() == previousPlayer) {
    return std::nullopt;
  }
  // The number is counted locally, not received, so it agrees with another machine's only if both
  // call this after the same steps. The checksum is kept under it for comparison with the other
  // side's for that turn.
  ++turns;
  NetworkMessage m = message(NetworkLine::Turn);
  m.turn = turns;
  m.step = step;
  m.checksum = matchChecksum(current);
  ownTurns[turns] = m.checksum;
  return m;
}

NetworkMessage NetworkSeats::message(NetworkLine kind) {
  NetworkMessage m;
  m.kind = kind;
  return m;
}

NetworkMessage NetworkSeats::hello() {
  NetworkMessage m = message(NetworkLine::Hello);
  m.protocol = NetworkFormat::PROTOCOL;
  m.game = BRAKKAFELL_VERSION;
  m.rules = MatchRules::CURRENT;
  return m;
}

NetworkMessage NetworkSeats::goodbye(GoodbyeReason reason) {
  NetworkMessage m = message(NetworkLine::Goodbye);
  m.reason = reason;
  return m;
}

NetworkMessage NetworkSeats::through(long long step) {
  NetworkMessage m = message(NetworkLine::Through);
  m.step = step;
  return m;
}

bool NetworkSeats::stepIsStill(const World& world) {
  return world.getTanksLeft() > 1 && world.getTank(world.getCurrentPlayer()).isAlive() &&
         !world.isBulletActive() && !world.isShotTaken();
}

NetworkSeats::Clock::duration NetworkSeats::throughEvery(const World& world) {
  if (world.getTanksLeft() <= 1) {
    return Clock::duration::zero();
  }
  return stepIsStill(world) ? Clock::duration(STILL_EVERY) : Clock::duration(MOVING_EVERY);
}

std::optional<std::string> NetworkSeats::mismatch(const NetworkMessage& theirs) {
  const NetworkMessage ours = hello();
  if (theirs.kind != NetworkLine::Hello) {
    return std::string("it did not greet first");
  }
  if (theirs.protocol != ours.protocol) {
    return "it speaks protocol " + std::to_string(theirs.protocol) + ", this game " +
           std::to_string(ours.protocol);
  }
  // The peer's version is text from the network, so it goes through printable() before it becomes
  // part of a line.
  if (theirs.game != ours.game) {
    return "it is brakkafell " + RecordingReader::printable(theirs.game) + ", this is " + ours.game;
  }
  if (theirs.rules != ours.rules) {
    return "it plays rules " + std::to_string(theirs.rules) + ", this game rules " +
           std::to_string(ours.rules);
  }
  return std::nullopt;
}

std::string NetworkSeats::waitLine(const std::string& what, Clock::duration waited) {
  // Whole seconds, cut off rather than rounded: 1999 ms reads as 1 s.
  return "Waiting for " + what + ": " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) + " s";
}

void NetworkSeats::say(const std::string& line) const {
  if (sayLine) {
    sayLine(line);
  } else {
    std::cout << line << std::endl;
  }
}

void NetworkSeats::endWith(const std::string& line, int status) const {
  say(line);
  // std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
  std::exit(status);
}

}  // namespace brakkafell
