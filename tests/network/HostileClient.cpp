// A joiner that misbehaves, for the host's tests: it connects, greets as the
// host greeted it (or not at all, or with garbage), keeps up with the host's
// steps like a real joiner until the first turn has passed, then does the
// one wrong thing it was asked for and waits for the host to drop it.
//   hostile_client PORT MODE
// MODE: silent | garbage-greeting | garbage | oversized | other-seat | too-fast
// Exit status: 0 when the host closed the connection on it, 2 on a usage
// error, 3 when it could not connect, 4 when the host never closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "network/MessageReader.h"
#include "network/NetworkFormat.h"

namespace {

using brakkafell::MatchOperation;
using brakkafell::MessageReader;
using brakkafell::NetworkFormat;
using brakkafell::NetworkLine;
using brakkafell::NetworkMessage;
using Clock = std::chrono::steady_clock;

bool sendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

NetworkMessage operation(int seat, MatchOperation what) {
  NetworkMessage m;
  m.kind = NetworkLine::Operation;
  m.seat = seat;
  m.operation = what;
  return m;
}

// The wrong thing, once the match is under way; mine: the seats the host
// gave (bit seat-1).
std::string misbehaviour(const std::string& mode, std::uint32_t mine) {
  int own = 0;
  int other = 0;
  for (int seat = 1; seat <= NetworkFormat::MAX_PLAYERS; ++seat) {
    const bool isMine = (mine & (1u << (seat - 1))) != 0;
    own = own == 0 && isMine ? seat : own;
    other = other == 0 && !isMine ? seat : other;
  }
  if (mode == "garbage") {
    return std::string("\x01\xfe not a message at all \x7f\n", 26);
  }
  if (mode == "oversized") {
    return "through " + std::string(300, '7') + "\n";
  }
  if (mode == "other-seat") {
    return NetworkFormat::write(operation(other, MatchOperation::Fire));
  }
  // too-fast: its own seat's aim, far more at once than a keyboard gives.
  std::string flood;
  for (int i = 0; i < 1000; ++i) {
    flood += NetworkFormat::write(operation(own == 0 ? 1 : own, MatchOperation::UpTheta));
  }
  return flood;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string modes[] = {"silent",    "garbage-greeting", "garbage",
                               "oversized", "other-seat",       "too-fast"};
  if (argc != 3 || std::find(std::begin(modes), std::end(modes), argv[2]) == std::end(modes)) {
    std::cout << "usage: hostile_client PORT silent|garbage-greeting|garbage|oversized|"
                 "other-seat|too-fast"
              << std::endl;
    return 2;
  }
  const std::string mode = argv[2];
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(argv[1])));
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (Clock::now() > until) {
      std::cout << "hostile_client: cannot connect" << std::endl;
      return 3;
    }
    usleep(50000);
  }
  if (mode == "garbage-greeting") {
    sendAll(fd, "GET / HTTP/1.0\r\n\r\n");
  }
  const bool greets = mode != "silent" && mode != "garbage-greeting";
  MessageReader reader;
  bool misbehaved = false;
  std::uint32_t mine = 0;
  const auto give = Clock::now() + std::chrono::seconds(300);
  char buffer[4096];
  while (Clock::now() < give) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) {
      continue;
    }
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      std::cout << "hostile_client: the host closed the connection" << std::endl;
      return 0;
    }
    reader.take(std::string_view(buffer, static_cast<std::size_t>(n)));
    for (MessageReader::Read read = reader.next();
         read.state == MessageReader::Read::State::Message; read = reader.next()) {
      const NetworkMessage& m = read.message;
      if (!greets || misbehaved) {
        continue;
      }
      if (m.kind == NetworkLine::Hello || m.kind == NetworkLine::Through ||
          m.kind == NetworkLine::Facets) {
        // The host's own greeting back, its terrain's facets as its own,
        // and every step it is done with.
        sendAll(fd, NetworkFormat::write(m));
      } else if (m.kind == NetworkLine::Operation) {
        // An operation says the host is done with the steps before it: so
        // far this joiner has come too.
        NetworkMessage through;
        through.kind = NetworkLine::Through;
        through.step = m.step;
        sendAll(fd, NetworkFormat::write(through));
      } else if (m.kind == NetworkLine::Seats) {
        mine = m.seats;
      } else if (m.kind == NetworkLine::Turn) {
        misbehaved = true;
        std::cout << "hostile_client: " << mode << " after turn " << m.turn << std::endl;
        sendAll(fd, misbehaviour(mode, mine));
      }
    }
  }
  std::cout << "hostile_client: the host never closed the connection" << std::endl;
  return 4;
}
