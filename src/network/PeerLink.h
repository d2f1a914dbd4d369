#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "network/MessageReader.h"
#include "network/NetworkMessage.h"

namespace brakkafell {

// One connection to another machine of the match: a TCP stream (ordered and
// reliable, which lockstep needs whatever the network does) on Asio, whose
// event loop pump() polls from the game loop's tick, so that no thread
// touches the match and nothing waits. Its reader bounds what the peer may
// make it keep; what waits to be sent is bounded too, and a peer heard from
// not at all for SILENCE is taken for gone.
class PeerLink {
 public:
  using Clock = std::chrono::steady_clock;
  // Each side sends at least every HEARTBEAT (the lockstep's "through" does),
  // so that a peer silent for SILENCE is gone, not slow.
  static constexpr std::chrono::milliseconds HEARTBEAT{500};
  static constexpr std::chrono::milliseconds SILENCE{5000};
  static constexpr std::size_t MAX_UNSENT = 256 * 1024;
  // When the game ends (std::exit: game over, a closed window, a line and
  // its status) every link still open sends what waits, closes its side and
  // takes in what the peer still sends until the peer closes too, for at
  // most this long in all: the last steps reach a peer that is behind, and
  // the system does not reset a connection it closes with bytes unread.
  static constexpr std::chrono::milliseconds LAST_WORDS{5000};

  // The socket and its event loop (Asio's, kept out of this header).
  struct Wire;

  // A connected socket, owned from now on.
  PeerLink(int fd, std::string name, Clock::time_point now);
  PeerLink(std::unique_ptr<Wire> wire, std::string name, Clock::time_point now);
  ~PeerLink();
  PeerLink(const PeerLink&) = delete;
  PeerLink& operator=(const PeerLink&) = delete;

  // Connects to HOST:PORT (a name, IPv4 or IPv6), waiting at most `wait`;
  // none, with why, when no address of it answers.
  static std::unique_ptr<PeerLink> connect(const std::string& host, int port,
                                           std::chrono::milliseconds wait, std::string& why);

  // Queues the message; a peer that lets more than MAX_UNSENT wait is gone.
  void send(const NetworkMessage& message);
  // Sends and reads what the socket takes and has now, without waiting; the
  // whole messages read go to `out`, in order. False once the link is down:
  // why() says how (closed, refused bytes, silence, a socket error).
  bool pump(std::vector<NetworkMessage>& out, Clock::time_point now);
  // Sends what waits, for at most `wait` (before closing at the end).
  void flush(std::chrono::milliseconds wait);

  bool up() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& name() const { return peer; }
  // The socket's descriptor, for waiting on it with poll().
  int descriptor() const;
  // Bytes sent and received so far.
  long long bytesSent() const { return sent; }
  long long bytesReceived() const { return received; }

 private:
  void down(std::string reason);
  void startWriting();
  void startReading();
  // Sends what waits, closes this side, and reads until the peer closes or
  // the moment passes.
  void finish(Clock::time_point until);
  static void finishAll();

  std::unique_ptr<Wire> wire;
  std::string peer;
  MessageReader reader;
  // What is being written now, and what waits for that write to end.
  std::string writing;
  std::string unsent;
  bool reading = false;
  int readsThisTick = 0;
  Clock::time_point tick;
  Clock::time_point lastHeard;
  std::string why_;
  long long sent = 0;
  long long received = 0;
  // The links still open, for finishAll at exit.
  PeerLink* previousLive = nullptr;
  PeerLink* nextLive = nullptr;
};

// The socket --host listens on: every address of the machine (IPv6 and IPv4
// together where the system allows), the port it names.
class PeerListener {
 public:
  ~PeerListener();
  PeerListener(const PeerListener&) = delete;
  PeerListener& operator=(const PeerListener&) = delete;

  // Listening on the port, or none with why (in use, not allowed).
  static std::unique_ptr<PeerListener> listen(int port, std::string& why);
  // A joiner that has connected, if any, without waiting.
  std::unique_ptr<PeerLink> accept(PeerLink::Clock::time_point now);
  int port() const { return boundPort; }

  struct Acceptor;
  // A listening socket, owned from now on (listen() makes it).
  PeerListener(std::unique_ptr<Acceptor> acceptor, int port);

 private:
  std::unique_ptr<Acceptor> acceptor;
  int boundPort;
};

}  // namespace brakkafell
