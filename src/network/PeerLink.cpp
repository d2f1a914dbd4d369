#include "network/PeerLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "network/NetworkFormat.h"

namespace brakkafell {

namespace {

bool nonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Operations go out at once rather than wait for more to fill a packet.
void noDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

std::string addressName(const sockaddr* address, socklen_t length) {
  char host[NI_MAXHOST];
  char port[NI_MAXSERV];
  if (getnameinfo(address, length, host, sizeof host, port, sizeof port,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  const std::string h(host);
  return (h.find(':') != std::string::npos ? "[" + h + "]" : h) + ":" + port;
}

}  // namespace

PeerLink::PeerLink(int _fd, std::string name, Clock::time_point now)
    : fd(_fd), peer(std::move(name)), lastHeard(now) {
  nonBlocking(fd);
  noDelay(fd);
}

PeerLink::~PeerLink() {
  if (fd >= 0) {
    ::close(fd);
  }
}

std::unique_ptr<PeerLink> PeerLink::connect(const std::string& host, int port,
                                            std::chrono::milliseconds wait, std::string& why) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
  if (status != 0) {
    why = "cannot find " + host + ": " + gai_strerror(status);
    return nullptr;
  }
  why = "no address of " + host + " answers";
  const auto until = Clock::now() + wait;
  std::unique_ptr<PeerLink> link;
  for (addrinfo* a = found; a != nullptr && !link; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0 || !nonBlocking(fd)) {
      if (fd >= 0) {
        ::close(fd);
      }
      continue;
    }
    int error = 0;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (poll(&p, 1, static_cast<int>(left > 0 ? left : 0)) == 1) {
          socklen_t length = sizeof error;
          getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        } else {
          error = ETIMEDOUT;
        }
      }
    }
    const std::string name = addressName(a->ai_addr, a->ai_addrlen);
    if (error != 0) {
      why = "cannot connect to " + name + ": " + std::strerror(error);
      ::close(fd);
      continue;
    }
    link = std::make_unique<PeerLink>(fd, name, Clock::now());
  }
  freeaddrinfo(found);
  return link;
}

void PeerLink::send(const NetworkMessage& message) {
  if (!up()) {
    return;
  }
  const std::string text = NetworkFormat::write(message);
  if (unsent.size() + text.size() > MAX_UNSENT) {
    down("it takes in nothing of what is sent to it");
    return;
  }
  unsent += text;
}

bool PeerLink::writeSome() {
  while (!unsent.empty()) {
    const ssize_t n = ::send(fd, unsent.data(), unsent.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return true;
      }
      if (errno == EINTR) {
        continue;
      }
      down(std::string("the connection failed: ") + std::strerror(errno));
      return false;
    }
    sent += n;
    unsent.erase(0, static_cast<std::size_t>(n));
  }
  return true;
}

bool PeerLink::pump(std::vector<NetworkMessage>& out, Clock::time_point now) {
  if (!up()) {
    return false;
  }
  if (!writeSome()) {
    return false;
  }
  char buffer[4096];
  // A bounded number of reads a tick: a peer cannot keep the loop here.
  for (int reads = 0; reads < 16; ++reads) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n == 0) {
      down("it closed the connection");
      break;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        down(std::string("the connection failed: ") + std::strerror(errno));
      }
      break;
    }
    received += n;
    lastHeard = now;
    if (!reader.take(std::string_view(buffer, static_cast<std::size_t>(n)))) {
      break;
    }
  }
  // The messages that came whole before the connection ended still count.
  for (;;) {
    MessageReader::Read read = reader.next();
    if (read.state == MessageReader::Read::State::Message) {
      out.push_back(std::move(read.message));
      continue;
    }
    if (read.state == MessageReader::Read::State::Refused) {
      down("it sent what is not a message (" + read.why + ")");
    }
    break;
  }
  if (up() && now - lastHeard > SILENCE) {
    down("nothing came from it for " + std::to_string(SILENCE.count() / 1000) + " seconds");
  }
  return up();
}

void PeerLink::flush(std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  while (up() && !unsent.empty() && Clock::now() < until) {
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 50);
    writeSome();
  }
}

void PeerLink::down(std::string reason) {
  if (why_.empty()) {
    why_ = std::move(reason);
  }
}

PeerListener::~PeerListener() {
  ::close(fd);
}

std::unique_ptr<PeerListener> PeerListener::listen(int port, std::string& why) {
  const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("cannot make a socket: ") + std::strerror(errno);
    return nullptr;
  }
  const int on = 1;
  const int off = 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // IPv4 joiners too, as IPv4-mapped addresses.
  setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_any;
  address.sin6_port = htons(static_cast<std::uint16_t>(port));
  if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 8) != 0 || !nonBlocking(fd)) {
    why = "cannot listen on port " + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return std::make_unique<PeerListener>(fd, ntohs(address.sin6_port));
}

std::unique_ptr<PeerLink> PeerListener::accept(PeerLink::Clock::time_point now) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int joiner = ::accept4(fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
  if (joiner < 0) {
    return nullptr;
  }
  return std::make_unique<PeerLink>(
      joiner, addressName(reinterpret_cast<sockaddr*>(&address), length), now);
}

}  // namespace brakkafell
