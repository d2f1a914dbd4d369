#include "network/PeerLink.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "network/NetworkFormat.h"

namespace brakkafell {
namespace {

using Clock = PeerLink::Clock;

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
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (!host && Clock::now() < until) {
      host = listener->accept(Clock::now());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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

}  // namespace
}  // namespace brakkafell
