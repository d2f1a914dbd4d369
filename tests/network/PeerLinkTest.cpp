#include "network/PeerLink.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "AcceptWithin.h"
#include "network/NetworkFormat.h"

namespace brakkafell {
namespace {

using Clock = PeerLink::Clock;

using test::acceptWithin;

// A host listening on a port the system picks, and a joiner connected to it
// over loopback: real sockets.
struct Loopback {
  std::unique_ptr<PeerListener> listener;
  std::unique_ptr<PeerLink> joiner;
  std::unique_ptr<PeerLink> host;

  Loopback() {
    std::string why;
    listener = PeerListener::listen(0, why);
    EXPECT_TRUE(listener) << why;
    joiner = PeerLink::connect("localhost", listener->port(), std::chrono::seconds(10), why);
    EXPECT_TRUE(joiner) << why;
    host = acceptWithin(*listener);
    EXPECT_TRUE(host) << "the listener took no connection";
  }
};

// Pumps both links until `from`'s messages reached `to` (count of them), or
// the bound passes; what came.
std::vector<NetworkMessage> carry(PeerLink& from, PeerLink& to, std::size_t count) {
  std::vector<NetworkMessage> got;
  std::vector<NetworkMessage> none;
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (got.size() < count && Clock::now() < until && to.up()) {
    from.pump(none, Clock::now());
    to.pump(got, Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return got;
}

TEST(PeerLink, CarriesMessagesInOrderBothWays) {
  Loopback net;
  ASSERT_TRUE(net.host && net.joiner);
  std::string wire;
  for (long long step = 0; step < 2000; ++step) {
    NetworkMessage through;
    through.kind = NetworkLine::Through;
    through.step = step;
    net.host->send(through);
    wire += NetworkFormat::write(through);
  }
  const std::vector<NetworkMessage> got = carry(*net.host, *net.joiner, 2000);
  std::string read;
  for (const NetworkMessage& m : got) {
    read += NetworkFormat::write(m);
  }
  EXPECT_EQ(read, wire);
  NetworkMessage bye;
  bye.kind = NetworkLine::Goodbye;
  net.joiner->send(bye);
  const std::vector<NetworkMessage> back = carry(*net.joiner, *net.host, 1);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].kind, NetworkLine::Goodbye);
  EXPECT_EQ(net.host->bytesReceived(), 11);
}

// However the peer goes away or misbehaves, the link says so in one line,
// and what came whole before still counts.
TEST(PeerLink, APeerThatClosesOrSendsGarbageIsGoneWithTheReason) {
  {
    Loopback net;
    ASSERT_TRUE(net.host && net.joiner);
    NetworkMessage through;
    through.kind = NetworkLine::Through;
    net.joiner->send(through);
    net.joiner->flush(std::chrono::seconds(5));
    net.joiner.reset();
    std::vector<NetworkMessage> got;
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (net.host->pump(got, Clock::now()) && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(net.host->why(), "it closed the connection");
    EXPECT_EQ(got.size(), 1u);
  }
  {
    Loopback net;
    ASSERT_TRUE(net.host && net.joiner);
    const std::string garbage(300, 'x');
    ASSERT_EQ(::send(net.joiner->descriptor(), garbage.data(), garbage.size(), 0), 300);
    std::vector<NetworkMessage> got;
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (net.host->pump(got, Clock::now()) && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(net.host->why(), "it sent what is not a message (a message longer than 128 bytes)");
  }
}

// Silence is judged on the clock the caller gives, so that a busy machine's
// slow ticks cannot fake it.
TEST(PeerLink, APeerSilentForTheBoundIsGone) {
  Loopback net;
  ASSERT_TRUE(net.host && net.joiner);
  std::vector<NetworkMessage> got;
  const Clock::time_point now = Clock::now();
  EXPECT_TRUE(net.host->pump(got, now));
  EXPECT_FALSE(net.host->pump(got, now + PeerLink::SILENCE + std::chrono::seconds(1)));
  EXPECT_EQ(net.host->why(), "nothing came from it for 5 seconds");
}

TEST(PeerLink, JoiningWhereNobodyListensSaysWhy) {
  std::string why;
  // A port just closed: bound by the listener, then let go.
  int port = 0;
  {
    std::unique_ptr<PeerListener> listener = PeerListener::listen(0, why);
    ASSERT_TRUE(listener) << why;
    port = listener->port();
  }
  EXPECT_FALSE(PeerLink::connect("127.0.0.1", port, std::chrono::seconds(10), why));
  EXPECT_EQ(why, "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused");
  EXPECT_FALSE(PeerLink::connect("no-such-host.invalid", port, std::chrono::seconds(10), why));
  EXPECT_EQ(why.rfind("cannot find no-such-host.invalid: ", 0), 0u) << why;
}

TEST(PeerListener, APortInUseIsRefusedWithTheReason) {
  std::string why;
  std::unique_ptr<PeerListener> first = PeerListener::listen(0, why);
  ASSERT_TRUE(first) << why;
  EXPECT_FALSE(PeerListener::listen(first->port(), why));
  EXPECT_EQ(why,
            "cannot listen on port " + std::to_string(first->port()) + ": Address already in use");
}

// A game that ends (std::exit, as at game over) while its link still holds
// what it has not sent, and bytes it has not read: the peer gets every
// message and then the close, not a reset that loses the last of them.
TEST(PeerLink, AGameThatEndsSendsItsLastMessagesAndClosesCleanly) {
  std::string why;
  std::unique_ptr<PeerListener> listener = PeerListener::listen(0, why);
  ASSERT_TRUE(listener) << why;
  const int port = listener->port();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string childWhy;
    std::unique_ptr<PeerLink> link =
        PeerLink::connect("127.0.0.1", port, std::chrono::seconds(10), childWhy);
    if (!link) {
      _exit(3);
    }
    // Until the peer's bytes have come, unread.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    NetworkMessage through;
    through.kind = NetworkLine::Through;
    for (long long step = 0; step < 5000; ++step) {
      through.step = step;
      link->send(through);
    }
    std::exit(0);
  }
  std::unique_ptr<PeerLink> host = acceptWithin(*listener);
  ASSERT_TRUE(host);
  NetworkMessage through;
  through.kind = NetworkLine::Through;
  for (int i = 0; i < 100; ++i) {
    host->send(through);
  }
  std::vector<NetworkMessage> got;
  const auto until = Clock::now() + std::chrono::seconds(30);
  while (host->pump(got, Clock::now()) && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(got.size(), 5000u);
  EXPECT_EQ(host->why(), "it closed the connection");
  host.reset();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A joiner types the host as a name, an IPv4 or an IPv6 address; the one
// listener on every address takes each, and each end names the other.
struct Address {
  const char* typed;
  // The name resolves to one of these (the system's order).
  const char* joinerSees;
  const char* orJoinerSees;
  const char* hostSeesPrefix;
};

class PeerLinkAddress : public testing::TestWithParam<Address> {};

TEST_P(PeerLinkAddress, JoinsTheListenerOnEveryAddress) {
  const Address& a = GetParam();
  std::string why;
  std::unique_ptr<PeerListener> listener = PeerListener::listen(0, why);
  ASSERT_TRUE(listener) << why;
  const std::string port = std::to_string(listener->port());
  std::unique_ptr<PeerLink> joiner =
      PeerLink::connect(a.typed, listener->port(), std::chrono::seconds(10), why);
  ASSERT_TRUE(joiner) << why;
  std::unique_ptr<PeerLink> host = acceptWithin(*listener);
  ASSERT_TRUE(host);
  EXPECT_TRUE(joiner->name() == std::string(a.joinerSees) + ":" + port ||
              joiner->name() == std::string(a.orJoinerSees) + ":" + port)
      << joiner->name();
  EXPECT_EQ(host->name().rfind(a.hostSeesPrefix, 0), 0u) << host->name();
  NetworkMessage through;
  through.kind = NetworkLine::Through;
  through.step = 7;
  joiner->send(through);
  const std::vector<NetworkMessage> got = carry(*joiner, *host, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].step, 7);
}

INSTANTIATE_TEST_SUITE_P(Typed, PeerLinkAddress,
                         testing::Values(Address{"127.0.0.1", "127.0.0.1", "127.0.0.1",
                                                 "[::ffff:127.0.0.1]:"},
                                         Address{"::1", "[::1]", "[::1]", "[::1]:"},
                                         Address{"localhost", "127.0.0.1", "[::1]", "["}));

// A peer that reads nothing while we keep sending: once the system's buffers
// and our bound are full, it is gone, rather than our memory growing.
TEST(PeerLink, APeerThatTakesInNothingIsGoneOnceTheBoundIsFull) {
  Loopback net;
  ASSERT_TRUE(net.host && net.joiner);
  NetworkMessage through;
  through.kind = NetworkLine::Through;
  through.step = 1000000;
  std::vector<NetworkMessage> none;
  long long messages = 0;
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (net.host->up() && Clock::now() < until) {
    for (int i = 0; i < 1000; ++i) {
      net.host->send(through);
    }
    messages += 1000;
    net.host->pump(none, Clock::now());
  }
  EXPECT_EQ(net.host->why(), "it takes in nothing of what is sent to it")
      << messages << " messages sent";
  EXPECT_LE(messages * 16 - net.host->bytesSent(),
            static_cast<long long>(PeerLink::MAX_UNSENT) + 16 * 1000);
}

}  // namespace
}  // namespace brakkafell
