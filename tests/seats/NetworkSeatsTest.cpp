// The host's and the joiner's sides before the match is placed, over real
// loopback links: what a joiner waits for and takes, what either refuses.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network/AcceptWithin.h"
#include "network/NetworkFormat.h"
#include "network/NetworkStatus.h"
#include "network/PeerLink.h"
#include "replay/MatchRules.h"
#include "seats/HostSeats.h"
#include "seats/JoinerSeats.h"

namespace brakkafell {
namespace {

using Clock = PeerLink::Clock;

using test::acceptWithin;

NetworkMessage read(const std::string& line) {
  MessageReader reader;
  reader.take(line);
  const MessageReader::Read got = reader.next();
  EXPECT_EQ(got.state, MessageReader::Read::State::Message) << line << got.why;
  return got.message;
}

// A joiner's side with a host of the test's own at the other end.
struct Joined {
  std::unique_ptr<PeerListener> listener;
  std::unique_ptr<PeerLink> host;
  std::unique_ptr<JoinerSeats> joiner;

  Joined() {
    std::string why;
    listener = PeerListener::listen(0, why);
    EXPECT_TRUE(listener) << why;
    std::unique_ptr<PeerLink> link =
        PeerLink::connect("127.0.0.1", listener->port(), std::chrono::seconds(10), why);
    EXPECT_TRUE(link) << why;
    host = acceptWithin(*listener);
    EXPECT_TRUE(host);
    joiner = std::make_unique<JoinerSeats>(std::move(link), ComputerSeats{});
    // Its refusals on standard error, where a death test reads them.
    joiner->sayThrough([](const std::string& line) { std::cerr << line << std::endl; });
  }
  void hostSends(const std::string& lines) {
    std::size_t from = 0;
    for (std::size_t end = lines.find('\n'); end != std::string::npos;
         from = end + 1, end = lines.find('\n', from)) {
      host->send(read(lines.substr(from, end + 1 - from)));
    }
    host->flush(std::chrono::seconds(5));
  }
  // The joiner's ticks before the match until it may place it, within a
  // bound a busy machine allows.
  bool placedWithin() {
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
      if (joiner->beforeMatch(Clock::now())) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

TEST(JoinerSeats, WaitsForTheHostThenAnswersThePromptAsTheHostDid) {
  Joined joined;
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(joined.joiner->beforeMatch(start));
  EXPECT_TRUE(joined.joiner->waitLines(start + std::chrono::milliseconds(100)).empty());
  EXPECT_EQ(joined.joiner->waitLines(start + std::chrono::milliseconds(3400)),
            std::vector<std::string>{"Waiting for the host " + joined.joiner->peer().name() +
                                     " to start the match: 3 s"});
  joined.hostSends("through 0\nseats 3 2 77 2,3\nfacets 0123456789abcdef\nop 0 1 up-theta\n");
  ASSERT_TRUE(joined.placedWithin());
  const std::optional<PromptAnswers> answers = joined.joiner->promptAnswers();
  ASSERT_TRUE(answers);
  // The host answered its prompt the second time: the first answer is
  // refused the same way on every machine.
  EXPECT_EQ(answers->typed, "1\n3\n");
  EXPECT_EQ(answers->placementSeed, 77u);
}

// On a slow link the host's seats can come in the same read as its hello:
// they are the match's, kept, not lost with the greeting.
TEST(JoinerSeats, KeepsWhatCameWithTheHostsHello) {
  std::string why;
  std::unique_ptr<PeerListener> listener = PeerListener::listen(0, why);
  ASSERT_TRUE(listener) << why;
  std::unique_ptr<PeerLink> link =
      PeerLink::connect("127.0.0.1", listener->port(), std::chrono::seconds(10), why);
  ASSERT_TRUE(link) << why;
  std::unique_ptr<PeerLink> host = acceptWithin(*listener);
  ASSERT_TRUE(host);
  NetworkMessage hello = read("hello 1 x 1\n");
  hello.protocol = NetworkFormat::PROTOCOL;
  hello.game = BRAKKAFELL_VERSION;
  hello.rules = MatchRules::CURRENT;
  host->send(hello);
  host->send(read("seats 2 1 9 2\n"));
  host->send(read("facets 0123456789abcdef\n"));
  host->flush(std::chrono::seconds(5));
  // Both in the joiner's socket before it reads its greeting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  std::vector<NetworkMessage> after;
  ASSERT_FALSE(JoinerSeats::greet(*link, after).has_value());
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].kind, NetworkLine::Seats);
  EXPECT_EQ(after[0].seed, 9u);
  EXPECT_EQ(after[1].kind, NetworkLine::Facets);
}

// What the host may not send before the match: the joiner says so in one
// line and ends with the status.
struct HostMisdeed {
  const char* name;
  const char* lines;  // empty: the host closes
  int status;
  const char* says;
};

void PrintTo(const HostMisdeed& misdeed, std::ostream* out) {
  *out << misdeed.name;
}

class JoinerRefuses : public testing::TestWithParam<HostMisdeed> {};

TEST_P(JoinerRefuses, TheHostsMisdeedInOneLine) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  const HostMisdeed& misdeed = GetParam();
  EXPECT_EXIT(
      {
        Joined joined;
        if (std::string(misdeed.lines).empty()) {
          joined.host.reset();
        } else {
          joined.hostSends(misdeed.lines);
        }
        joined.placedWithin();
        joined.placedWithin();
      },
      testing::ExitedWithCode(misdeed.status), misdeed.says);
}

INSTANTIATE_TEST_SUITE_P(
    BeforeTheMatch, JoinerRefuses,
    testing::Values(HostMisdeed{"GoesBack", "through 5\nthrough 3\n", NETWORK_PROTOCOL_STATUS,
                                "brakkafell: the host 127.0.0.1:[0-9]+ went back to step 3\n"},
                    HostMisdeed{"GreetsTwice", "hello 2 x 1\n", NETWORK_PROTOCOL_STATUS,
                                "brakkafell: the host 127.0.0.1:[0-9]+ greeted twice\n"},
                    HostMisdeed{"Full", "bye full\n", NETWORK_UNAVAILABLE_STATUS,
                                "has no place left: its match has begun\n"},
                    HostMisdeed{"FacetsRefused", "bye facets\n", NETWORK_PROTOCOL_STATUS,
                                "refused this machine: its terrain's facets differ\n"},
                    HostMisdeed{
                        "Gone", "", PEER_GONE_STATUS,
                        "brakkafell: the host 127.0.0.1:[0-9]+ has gone before the match: "}),
    [](const testing::TestParamInfo<HostMisdeed>& m) { return std::string(m.param.name); });

// The host's side while its prompt waits: joiners of another game refused
// in one line, and no more connections kept than its bound.
struct Hosting {
  std::unique_ptr<HostSeats> host;
  int port = 0;
  std::vector<std::string> said;

  Hosting() {
    std::string why;
    std::unique_ptr<PeerListener> listener = PeerListener::listen(0, why);
    EXPECT_TRUE(listener) << why;
    port = listener->port();
    host = std::make_unique<HostSeats>(std::move(listener), ComputerSeats{}, SeatPlan{});
    host->sayThrough([this](const std::string& line) { said.push_back(line); });
  }
  std::unique_ptr<PeerLink> joiner() {
    std::string why;
    std::unique_ptr<PeerLink> link =
        PeerLink::connect("127.0.0.1", port, std::chrono::seconds(10), why);
    EXPECT_TRUE(link) << why;
    return link;
  }
  // The host's ticks and the joiners' pumps, until the host has said a line
  // or the bound passes; what the joiners read meanwhile.
  void serveUntil(std::vector<std::unique_ptr<PeerLink>>& links,
                  std::vector<std::vector<NetworkMessage>>& read, std::size_t lines) {
    read.resize(links.size());
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (said.size() < lines && Clock::now() < until) {
      host->beforeMatch(Clock::now());
      for (std::size_t i = 0; i < links.size(); ++i) {
        links[i]->pump(read[i], Clock::now());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST(HostSeats, RefusesAJoinerOfAnotherGameInOneLine) {
  Hosting hosting;
  std::vector<std::unique_ptr<PeerLink>> links;
  links.push_back(hosting.joiner());
  links.back()->send(read("hello " + std::to_string(NetworkFormat::PROTOCOL) + " 0.0.1 1\n"));
  std::vector<std::vector<NetworkMessage>> read;
  hosting.serveUntil(links, read, 1);
  ASSERT_EQ(hosting.said.size(), 1u);
  EXPECT_EQ(hosting.said[0].rfind("brakkafell: the joiner [::ffff:127.0.0.1]:", 0), 0u)
      << hosting.said[0];
  EXPECT_NE(hosting.said[0].find(" cannot play with this game: it is brakkafell 0.0.1, this is "),
            std::string::npos)
      << hosting.said[0];
  EXPECT_EQ(hosting.host->joinersNow(), 0);
  ASSERT_GE(read[0].size(), 2u);
  EXPECT_EQ(read[0][0].kind, NetworkLine::Hello);
  EXPECT_EQ(read[0].back().kind, NetworkLine::Goodbye);
  EXPECT_EQ(read[0].back().reason, GoodbyeReason::Version);
}

TEST(HostSeats, KeepsNoMoreConnectionsThanItsBound) {
  Hosting hosting;
  std::vector<std::unique_ptr<PeerLink>> links;
  // One at a time, each taken by the host's tick before the next comes.
  for (int i = 0; i < HostSeats::MAX_CONNECTIONS + 4; ++i) {
    links.push_back(hosting.joiner());
    const int before = hosting.host->joinersNow();
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (hosting.host->joinersNow() == before && before < HostSeats::MAX_CONNECTIONS &&
           Clock::now() < until) {
      hosting.host->beforeMatch(Clock::now());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<std::vector<NetworkMessage>> read(links.size());
  const auto until = Clock::now() + std::chrono::seconds(30);
  auto turnedAway = [&] {
    int away = 0;
    for (const std::vector<NetworkMessage>& got : read) {
      away += !got.empty() && got.front().kind == NetworkLine::Goodbye &&
              got.front().reason == GoodbyeReason::Full;
    }
    return away;
  };
  while (turnedAway() < 4 && Clock::now() < until) {
    hosting.host->beforeMatch(Clock::now());
    for (std::size_t i = 0; i < links.size(); ++i) {
      links[i]->pump(read[i], Clock::now());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(turnedAway(), 4);
  EXPECT_EQ(hosting.host->joinersNow(), HostSeats::MAX_CONNECTIONS);
}

}  // namespace
}  // namespace brakkafell
