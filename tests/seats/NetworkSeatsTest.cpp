// The host's and the joiner's sides before the match is placed, over real
// loopback links: what a joiner waits for and takes, what either refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CueRecorder.h"
#include "HeadlessGL.h"
#include "network/AcceptWithin.h"
#include "network/NetworkFormat.h"
#include "network/NetworkStatus.h"
#include "network/PeerLink.h"
#include "replay/MatchChecksum.h"
#include "replay/MatchRules.h"
#include "seats/HostSeats.h"
#include "seats/JoinerSeats.h"
#include "seats/MatchControls.h"
#include "world/World.h"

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

  explicit Hosting(const SeatPlan& plan = SeatPlan{}) {
    std::string why;
    std::unique_ptr<PeerListener> listener = PeerListener::listen(0, why);
    EXPECT_TRUE(listener) << why;
    port = listener->port();
    host = std::make_unique<HostSeats>(std::move(listener), ComputerSeats{}, plan);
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

// The match as the shell runs it for one machine's network seats: what they
// hand over is performed on the World (and told to them as the shell tells
// its onlookers), and a tick takes the rounds they ask for, each their tick
// and then a step.
class Shell final : public MatchControls {
 public:
  Shell(World& played, NetworkSeats& network) : world(played), seats(network) {}

  // As the shell does: the seat whose turn it is aims and fires only
  // through the controller that drives it.
  bool hand(const SeatController& from, MatchOperation operation) override {
    if (isAimOrFire(operation) && !from.drives(world.getCurrentPlayer())) {
      return false;
    }
    perform(operation);
    return true;
  }
  // What a key of this machine's does.
  void perform(MatchOperation operation) {
    world.perform(operation);
    performed.emplace_back(steps, operation);
    seats.operationPerformed(steps, operation);
  }
  void showHelp() override {}
  bool running() const override { return true; }
  bool singleStepPending() const override { return false; }
  long long stepsTaken() const override { return steps; }
  void countStepsTo(long long count) override { steps = count; }

  // One tick of the game loop: the steps it took.
  long long tick(Clock::time_point now) {
    const long long rounds = seats.stepsPerTick();
    long long taken = 0;
    for (long long round = 0; round < rounds; ++round) {
      if (!seats.tick(world, now, *this)) {
        break;
      }
      const int previous = world.getCurrentPlayer();
      seats.beforeStep(world, steps);
      world.step();
      ++steps;
      seats.afterStep(world, steps, previous);
      ++taken;
    }
    return taken;
  }

  World& world;
  NetworkSeats& seats;
  long long steps = 0;
  std::vector<std::pair<long long, MatchOperation>> performed;
};

constexpr std::uint32_t SEED = 1704067200;

std::vector<long long> throughs(const std::vector<NetworkMessage>& messages) {
  std::vector<long long> steps;
  for (const NetworkMessage& m : messages) {
    if (m.kind == NetworkLine::Through) {
      steps.push_back(m.step);
    }
  }
  return steps;
}

// A joiner steps only as far as the host has said it is done with, an
// operation saying as much for the steps before it; it takes the still
// steps it is behind in one tick (they draw nothing), moving ones a few a
// tick; and what it says of its own steps follows time, not the steps.
TEST(JoinerSeats, StepsOnlyAsFarAsTheHostSaid) {
  test::HeadlessGL gl;
  ASSERT_TRUE(gl.ok()) << gl.error();
  test::CueRecorder cues;
  Joined joined;
  joined.hostSends("seats 2 1 " + std::to_string(SEED) + " 2\n");
  ASSERT_TRUE(joined.placedWithin());
  World world(2, SEED);
  NetworkMessage facets;
  facets.kind = NetworkLine::Facets;
  facets.facets = facetsChecksum(world);
  joined.host->send(facets);
  joined.joiner->matchBegins(1, world);
  Shell shell(world, *joined.joiner);
  const Clock::time_point start = Clock::now();
  // Ticks until the joiner has come to `steps` and then a while more; the
  // most steps one tick took.
  auto ticksTo = [&](long long steps) {
    long long most = 0;
    int after = 0;
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (after < 100 && Clock::now() < until) {
      most = std::max(most, shell.tick(Clock::now()));
      after += shell.steps >= steps ? 1 : 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return most;
  };

  joined.hostSends("through 5\n");
  ticksTo(5);
  EXPECT_EQ(shell.steps, 5);
  EXPECT_TRUE(shell.performed.empty());

  joined.hostSends("op 30 1 up-theta\n");
  // Still steps, caught up at once.
  EXPECT_GE(ticksTo(30), 20);
  EXPECT_EQ(shell.steps, 30);
  ASSERT_EQ(shell.performed.size(), 1u);
  EXPECT_EQ(shell.performed[0], std::make_pair(30LL, MatchOperation::UpTheta));

  // A shell in flight: its steps come a few a tick.
  joined.hostSends("op 30 1 fire\nthrough 31\n");
  ticksTo(31);
  ASSERT_TRUE(world.isBulletActive());
  joined.hostSends("through 50\n");
  EXPECT_LE(ticksTo(50), NetworkSeats::CATCH_UP);
  EXPECT_EQ(shell.steps, 50);
  const Clock::duration took = Clock::now() - start;

  std::vector<NetworkMessage> came;
  joined.host->flush(std::chrono::seconds(1));
  const auto until = Clock::now() + std::chrono::seconds(5);
  while (throughs(came).empty() || throughs(came).back() < 50) {
    ASSERT_LT(Clock::now(), until) << "the joiner did not say it came to step 50";
    joined.joiner->tick(world, Clock::now(), shell);
    joined.host->pump(came, Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::vector<long long> said = throughs(came);
  EXPECT_TRUE(std::is_sorted(said.begin(), said.end()));
  EXPECT_LE(static_cast<long long>(said.size()),
            (Clock::now() - start) / NetworkSeats::STILL_EVERY + 2)
      << "over " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
}

// A joiner of the test's own, greeted by the host and told its seat (Green),
// agreeing on the facets.
struct HostWithJoiner {
  test::HeadlessGL gl;
  test::CueRecorder cues;
  Hosting hosting;
  std::unique_ptr<PeerLink> joiner;
  std::vector<NetworkMessage> came;
  std::unique_ptr<World> world;
  std::unique_ptr<Shell> shell;

  explicit HostWithJoiner(int players = 2, const SeatPlan& plan = SeatPlan{}) : hosting(plan) {
    EXPECT_TRUE(gl.ok()) << gl.error();
    joiner = hosting.joiner();
    NetworkMessage hello = read("hello 1 x 1\n");
    hello.protocol = NetworkFormat::PROTOCOL;
    hello.game = BRAKKAFELL_VERSION;
    hello.rules = MatchRules::CURRENT;
    joiner->send(hello);
    joiner->flush(std::chrono::seconds(5));
    world = std::make_unique<World>(players, SEED);
    shell = std::make_unique<Shell>(*world, *hosting.host);
    waitFor([&] {
      hosting.host->beforeMatch(Clock::now());
      return !came.empty();
    });
    hosting.host->matchBegins(players - 1, *world);
    waitFor([&] {
      // The match's ticks, held until the joiner is ready.
      shell->tick(Clock::now());
      return std::any_of(came.begin(), came.end(),
                         [](const NetworkMessage& m) { return m.kind == NetworkLine::Facets; });
    });
    NetworkMessage facets;
    facets.kind = NetworkLine::Facets;
    facets.facets = facetsChecksum(*world);
    joiner->send(facets);
    joiner->flush(std::chrono::seconds(5));
    // The first step once the host has its facets.
    waitFor([&] { return shell->tick(Clock::now()) > 0; });
    came.clear();
  }
  // Pumps the joiner's link (and does what `step` does) until `done`.
  template <typename Done>
  void waitFor(Done done) {
    const auto until = Clock::now() + std::chrono::seconds(30);
    while (!done() && Clock::now() < until) {
      joiner->pump(came, Clock::now());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(Clock::now(), until);
  }
  // The host steps a millisecond apart until `done`; the joiner says it has
  // come as far as the host has said, when `keepsUp`.
  template <typename Done>
  void stepUntil(bool keepsUp, Done done) {
    std::size_t answered = came.size();
    waitFor([&] {
      shell->tick(Clock::now());
      for (; keepsUp && answered < came.size(); ++answered) {
        if (came[answered].kind == NetworkLine::Through) {
          joiner->send(came[answered]);
        }
      }
      joiner->pump(came, Clock::now());
      return done();
    });
  }
};

// The host says `through` a few times a second while its steps change
// nothing and about once a frame while a shell flies, however many steps
// it takes: never nothing (the heartbeat) and never once a step.
TEST(HostSeats, SaysThroughByTimeNotByStep) {
  HostWithJoiner match;
  const Clock::time_point still = Clock::now();
  match.stepUntil(true, [&] { return Clock::now() - still >= std::chrono::seconds(2); });
  const std::vector<long long> stillSaid = throughs(match.came);
  const long long stillSteps = match.shell->steps;
  const Clock::duration stillTook = Clock::now() - still;
  ASSERT_GE(stillSaid.size(), 2u);
  EXPECT_LE(static_cast<long long>(stillSaid.size()), stillTook / NetworkSeats::STILL_EVERY + 2)
      << stillSteps << " steps";
  EXPECT_TRUE(std::is_sorted(stillSaid.begin(), stillSaid.end()));

  match.came.clear();
  match.shell->perform(MatchOperation::Fire);
  ASSERT_TRUE(match.world->isBulletActive());
  const Clock::time_point fired = Clock::now();
  const long long firedAt = match.shell->steps;
  match.stepUntil(true, [&] { return !match.world->isBulletActive(); });
  const Clock::duration flew = Clock::now() - fired;
  const std::vector<long long> flightSaid = throughs(match.came);
  ASSERT_FALSE(flightSaid.empty());
  EXPECT_LE(static_cast<long long>(flightSaid.size()), flew / NetworkSeats::MOVING_EVERY + 2)
      << match.shell->steps - firedAt << " steps";
}

// The host holds for a joiner that says nothing of how far it has come once
// it is LATE behind (not some steps: the host takes hundreds a second), says
// in the window whom it waits for, and goes on when the joiner catches up.
TEST(HostSeats, HoldsForAJoinerALateBehind) {
  HostWithJoiner match;
  const Clock::time_point start = Clock::now();
  long long held = -1;
  match.stepUntil(false, [&] {
    const long long before = match.shell->steps;
    if (match.shell->tick(Clock::now()) == 0 && match.shell->tick(Clock::now()) == 0) {
      held = before;
    }
    return held >= 0;
  });
  EXPECT_GE(Clock::now() - start, NetworkSeats::LATE);
  const auto shown = Clock::now() + NetworkSeats::WAIT_SHOWN;
  while (Clock::now() < shown) {
    EXPECT_EQ(match.shell->tick(Clock::now()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  const std::vector<std::string> waits = match.hosting.host->waitLines(Clock::now());
  ASSERT_EQ(waits.size(), 1u);
  EXPECT_EQ(waits[0].rfind("Waiting for the joiner [::ffff:127.0.0.1]:", 0), 0u) << waits[0];
  EXPECT_NE(waits[0].find(" (Green): "), std::string::npos) << waits[0];

  NetworkMessage caughtUp;
  caughtUp.kind = NetworkLine::Through;
  caughtUp.step = match.shell->steps;
  match.joiner->send(caughtUp);
  match.joiner->flush(std::chrono::seconds(5));
  match.waitFor([&] { return match.shell->tick(Clock::now()) > 0; });
  EXPECT_TRUE(match.hosting.host->waitLines(Clock::now()).empty());
}

// A joiner sees a turn pass a little after the host: an aim it asked for a
// seat of its own whose turn has passed on the host is dropped, as a key
// would be, not given to the seat whose turn it is now (another of its own,
// or another joiner's).
TEST(HostSeats, DropsAnAimForASeatWhoseTurnHasPassed) {
  SeatPlan plan;
  ASSERT_EQ(SeatPlan::parse("green=1,blue=1", plan), std::nullopt);
  // Four seats: the first two shots (straight up) kill their shooters and
  // the match goes on.
  HostWithJoiner match(4, plan);
  auto ask = [&](int seat, const char* operation) {
    match.joiner->send(read("op " + std::to_string(match.shell->steps) + " " +
                            std::to_string(seat) + " " + operation + "\n"));
  };
  auto turnOf = [&](int seat) {
    match.stepUntil(true, [&] {
      return match.world->getCurrentPlayer() == seat && !match.world->isShotTaken();
    });
    ASSERT_EQ(match.world->getCurrentPlayer(), seat);
  };
  match.shell->perform(MatchOperation::Fire);
  turnOf(1);
  ask(2, "fire");
  turnOf(2);
  const double blues = match.world->getTank(2).getTheta();
  ask(2, "up-theta");
  ask(3, "down-phi");
  match.stepUntil(true,
                  [&] { return match.shell->performed.back().second == MatchOperation::DownPhi; });
  EXPECT_EQ(match.world->getTank(2).getTheta(), blues);
  std::vector<MatchOperation> performed;
  for (const auto& [step, operation] : match.shell->performed) {
    performed.push_back(operation);
  }
  EXPECT_EQ(performed, (std::vector<MatchOperation>{MatchOperation::Fire, MatchOperation::Fire,
                                                    MatchOperation::DownPhi}));
}

}  // namespace
}  // namespace brakkafell
