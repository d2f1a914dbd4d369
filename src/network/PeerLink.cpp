#include "network/PeerLink.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <cstdlib>
#include <string_view>

#include "network/NetworkFormat.h"

namespace brakkafell {

namespace {

using asio::ip::tcp;

// The host's part of an address as the player types it: IPv6 in brackets,
// IPv4-mapped addresses (an IPv4 joiner on the host's IPv6 socket) as IPv6.
std::string endpointName(const tcp::endpoint& at) {
  const std::string host = at.address().to_string();
  return (at.address().is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(at.port());
}

// Operations go out at once rather than wait for more to fill a packet; and
// the socket is not handed on to programs the game might start.
void noDelay(tcp::socket& socket) {
  asio::error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
}

// Every PeerLink alive, first to last: a plain pointer, which needs no
// destructor, so that links outliving the exit handlers still unlink.
PeerLink* liveLinks = nullptr;

// A bounded number of reads a tick: a peer cannot keep the loop here.
constexpr int READS_A_TICK = 16;
constexpr std::size_t READ_SIZE = 4096;

}  // namespace

// Each link has an event loop of its own: when the link goes, its loop goes
// with it and drops the handlers still waiting instead of running them on a
// link that is no more.
struct PeerLink::Wire {
  asio::io_context events;
  tcp::socket socket{events};
  char buffer[READ_SIZE];
};

struct PeerListener::Acceptor {
  asio::io_context events;
  tcp::acceptor acceptor{events};
};

PeerLink::PeerLink(int fd, std::string name, Clock::time_point now)
    : PeerLink(std::make_unique<Wire>(), std::move(name), now) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  asio::error_code error;
  wire->socket.assign(address.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), fd, error);
  if (error) {
    down("the connection failed: " + error.message());
    return;
  }
  noDelay(wire->socket);
}

PeerLink::PeerLink(std::unique_ptr<Wire> _wire, std::string name, Clock::time_point now)
    : wire(std::move(_wire)), peer(std::move(name)), tick(now), lastHeard(now) {
  noDelay(wire->socket);
  static const bool atExit = std::atexit(finishAll) == 0;
  (void)atExit;
  nextLive = liveLinks;
  if (nextLive != nullptr) {
    nextLive->previousLive = this;
  }
  liveLinks = this;
}

PeerLink::~PeerLink() {
  if (previousLive != nullptr) {
    previousLive->nextLive = nextLive;
  } else {
    liveLinks = nextLive;
  }
  if (nextLive != nullptr) {
    nextLive->previousLive = previousLive;
  }
}

void PeerLink::finishAll() {
  const auto until = Clock::now() + LAST_WORDS;
  for (PeerLink* link = liveLinks; link != nullptr; link = link->nextLive) {
    link->finish(until);
  }
}

void PeerLink::finish(Clock::time_point until) {
  asio::error_code ignored;
  if (!up()) {
    // Closed, refused or silent: nothing more is owed to it.
    wire->socket.shutdown(tcp::socket::shutdown_both, ignored);
    return;
  }
  startWriting();
  while (up() && !(writing.empty() && unsent.empty()) && Clock::now() < until) {
    wire->events.restart();
    wire->events.run_one_until(until);
  }
  wire->socket.shutdown(tcp::socket::shutdown_send, ignored);
  // What the peer still sends is read and let go, until it closes.
  while (Clock::now() < until) {
    wire->events.restart();
    readsThisTick = 0;
    if (!reading) {
      reading = true;
      wire->socket.async_read_some(asio::buffer(wire->buffer),
                                   [this](const asio::error_code& error, std::size_t) {
                                     reading = false;
                                     if (error) {
                                       down("closed");
                                     }
                                   });
    }
    wire->events.run_one_until(until);
    if (!up() && !reading) {
      break;
    }
  }
}

int PeerLink::descriptor() const {
  return const_cast<tcp::socket&>(wire->socket).native_handle();
}

std::unique_ptr<PeerLink> PeerLink::connect(const std::string& host, int port,
                                            std::chrono::milliseconds wait, std::string& why) {
  auto wire = std::make_unique<Wire>();
  tcp::resolver resolver(wire->events);
  asio::error_code error;
  const tcp::resolver::results_type found =
      resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service, error);
  if (error) {
    why = "cannot find " + host + ": " + error.message();
    return nullptr;
  }
  why = "no address of " + host + " answers";
  const auto until = Clock::now() + wait;
  for (const tcp::resolver::results_type::value_type& entry : found) {
    const tcp::endpoint at = entry.endpoint();
    const std::string name = endpointName(at);
    std::optional<asio::error_code> outcome;
    wire->socket.async_connect(at, [&outcome](const asio::error_code& e) { outcome = e; });
    wire->events.restart();
    while (!outcome && Clock::now() < until) {
      wire->events.run_one_until(until);
    }
    if (!outcome) {
      // The bound passed: the attempt is given up and its handler let run.
      wire->socket.close(error);
      wire->events.restart();
      wire->events.run();
      outcome = asio::error::timed_out;
    }
    if (!*outcome) {
      wire->events.restart();
      return std::make_unique<PeerLink>(std::move(wire), name, Clock::now());
    }
    why = "cannot connect to " + name + ": " + outcome->message();
    wire->socket.close(error);
  }
  return nullptr;
}

void PeerLink::send(const NetworkMessage& message) {
  if (!up()) {
    return;
  }
  const std::string text = NetworkFormat::write(message);
  if (writing.size() + unsent.size() + text.size() > MAX_UNSENT) {
    down("it takes in nothing of what is sent to it");
    return;
  }
  unsent += text;
}

// One write at a time: what is queued meanwhile goes in the next.
void PeerLink::startWriting() {
  if (!writing.empty() || unsent.empty() || !up()) {
    return;
  }
  writing.swap(unsent);
  asio::async_write(wire->socket, asio::buffer(writing),
                    [this](const asio::error_code& error, std::size_t n) {
                      sent += static_cast<long long>(n);
                      writing.clear();
                      if (error) {
                        down("the connection failed: " + error.message());
                        return;
                      }
                      startWriting();
                    });
}

void PeerLink::startReading() {
  if (reading || !up() || readsThisTick >= READS_A_TICK) {
    return;
  }
  reading = true;
  wire->socket.async_read_some(asio::buffer(wire->buffer),
                               [this](const asio::error_code& error, std::size_t n) {
                                 reading = false;
                                 ++readsThisTick;
                                 if (n > 0) {
                                   received += static_cast<long long>(n);
                                   lastHeard = tick;
                                   if (!reader.take(std::string_view(wire->buffer, n))) {
                                     // Refused: the reader says why when its messages are taken.
                                     return;
                                   }
                                 }
                                 if (error == asio::error::eof) {
                                   down("it closed the connection");
                                   return;
                                 }
                                 if (error) {
                                   down("the connection failed: " + error.message());
                                   return;
                                 }
                                 startReading();
                               });
}

bool PeerLink::pump(std::vector<NetworkMessage>& out, Clock::time_point now) {
  if (!up()) {
    return false;
  }
  tick = now;
  readsThisTick = 0;
  startWriting();
  startReading();
  // Only what is ready now: the handlers run here, on the game's thread.
  wire->events.restart();
  wire->events.poll();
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
  startWriting();
  while (up() && !(writing.empty() && unsent.empty()) && Clock::now() < until) {
    wire->events.restart();
    wire->events.run_one_until(until);
  }
}

void PeerLink::down(std::string reason) {
  if (why_.empty()) {
    why_ = std::move(reason);
  }
}

PeerListener::PeerListener(std::unique_ptr<Acceptor> _acceptor, int port)
    : acceptor(std::move(_acceptor)), boundPort(port) {}

PeerListener::~PeerListener() = default;

std::unique_ptr<PeerListener> PeerListener::listen(int port, std::string& why) {
  auto made = std::make_unique<Acceptor>();
  tcp::acceptor& acceptor = made->acceptor;
  asio::error_code error;
  acceptor.open(tcp::v6(), error);
  if (error) {
    why = "cannot make a socket: " + error.message();
    return nullptr;
  }
  acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  // IPv4 joiners too, as IPv4-mapped addresses.
  acceptor.set_option(asio::ip::v6_only(false), error);
  const tcp::endpoint every(tcp::v6(), static_cast<unsigned short>(port));
  acceptor.bind(every, error);
  if (!error) {
    acceptor.listen(8, error);
  }
  if (!error) {
    acceptor.non_blocking(true, error);
  }
  if (error) {
    why = "cannot listen on port " + std::to_string(port) + ": " + error.message();
    return nullptr;
  }
  fcntl(acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
  const int bound = acceptor.local_endpoint(error).port();
  return std::make_unique<PeerListener>(std::move(made), bound);
}

std::unique_ptr<PeerLink> PeerListener::accept(PeerLink::Clock::time_point now) {
  // Taken on the listener's own loop first: a link's loop is made only for
  // a joiner that came, not at every tick nobody does.
  tcp::socket joiner(acceptor->events);
  tcp::endpoint from;
  asio::error_code error;
  // Non-blocking: nobody waiting is would_block, and nothing is taken.
  acceptor->acceptor.accept(joiner, from, error);
  if (error) {
    return nullptr;
  }
  auto wire = std::make_unique<PeerLink::Wire>();
  const tcp protocol = from.protocol();
  const int fd = joiner.release(error);
  if (error) {
    return nullptr;
  }
  wire->socket.assign(protocol, fd, error);
  if (error) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PeerLink>(std::move(wire), endpointName(from), now);
}

}  // namespace brakkafell
