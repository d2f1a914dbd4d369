// Matches between two game processes, each in a network namespace of the
// test's own and under its own X server, over a link that is slow, jittery
// and lossy, or that breaks mid-match. Times are printed: they are what a
// busy machine made of them, not bounds.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "GameUnderX.h"
#include "NetworkNamespaces.h"

namespace brakkafell::e2e {
namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string lastLine(const std::string& out) {
  if (out.size() < 2) {
    return out;
  }
  return out.substr(out.rfind('\n', out.size() - 2) + 1);
}

// The same computer match twice at once: two processes over loopback, and
// two in namespaces 200 +- 50 ms apart each way with 5 % of the packets lost
// each way. All four transcripts are the same, to game over. Each joiner's
// own computer plays Green, so each host waits for its joiner however long
// the lossy link takes to connect (a watcher that came after the first step
// would be turned away).
TEST(NetworkNamespaceMatch, UnderDelayAndLossPlaysAsOverLoopback) {
  NetworkNamespaces net({200, 50, 5});
  ASSERT_TRUE(net.ok()) << net.problem();
  const Clock::time_point start = Clock::now();
  Game host(net.game(0, {"--host", "47615", "--computer", "red"}));
  // Over loopback, in this namespace, on the default port: nobody else's.
  NetworkNamespaces loopback({0, 0, 0});
  ASSERT_TRUE(loopback.ok()) << loopback.problem();
  Game nearHost(loopback.game(0, {"--host", "47615", "--computer", "red"}));
  // Each joiner starts once its host listens and serves joiners (its prompt
  // waits), however long a busy machine makes the host's start.
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out() << host.err();
  Game joiner(net.game(1, {"--join", net.address(0), "--computer", "green"}));
  ASSERT_TRUE(nearHost.waitForOutput(PROMPT)) << nearHost.out() << nearHost.err();
  Game nearJoiner(loopback.game(0, {"--join", "127.0.0.1", "--computer", "green"}));
  host.answer("2\n");
  nearHost.answer("2\n");
  const std::optional<int> nearStatus = nearHost.waitExit(seconds(480));
  std::cout << "loopback: game over after " << secondsSince(start) << " s" << std::endl;
  const std::optional<int> hostStatus = host.waitExit(seconds(540));
  std::cout << "200 +- 50 ms, 5 % lost: game over after " << secondsSince(start) << " s"
            << std::endl;
  EXPECT_EQ(nearStatus, 1) << nearHost.out();
  EXPECT_EQ(nearJoiner.waitExit(seconds(60)), 1) << nearJoiner.out();
  EXPECT_EQ(hostStatus, 1) << host.out();
  EXPECT_EQ(joiner.waitExit(seconds(60)), 1) << joiner.out();
  EXPECT_NE(nearHost.out().find("Game Over.  "), std::string::npos) << nearHost.out();
  EXPECT_EQ(nearJoiner.out(), nearHost.out());
  EXPECT_EQ(host.out(), nearHost.out());
  EXPECT_EQ(joiner.out(), nearHost.out());
  for (Game* game : {&host, &joiner, &nearHost, &nearJoiner}) {
    EXPECT_EQ(game->err(), "");
  }
}

// A fault mid-match across a slow link: the link cut both ways, or one
// machine killed. Each machine left prints one line naming the other and
// ends with status 7, a few seconds after the fault.
enum class Fault { Partition, KillJoiner, KillHost };

struct FaultCase {
  const char* name;
  Fault fault;
};

class NetworkFault : public testing::TestWithParam<FaultCase> {};

TEST_P(NetworkFault, EndsEveryMachineLeftWithOneLine) {
  NetworkNamespaces net({200, 50, 0});
  ASSERT_TRUE(net.ok()) << net.problem();
  // The joiner's own computer plays Green: a seat's machine lost ends the
  // match.
  Game host(net.game(0, {"--host", "47615", "--computer", "red"}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out() << host.err();
  Game joiner(net.game(1, {"--join", net.address(0), "--computer", "green"}));
  host.answer("2\n");
  // Mid-match: a shot has landed on the joiner, so both are well past the
  // start.
  ASSERT_TRUE(joiner.waitForOutput("Green's turn.\n", 0, seconds(300)))
      << joiner.out() << host.out();
  const Fault fault = GetParam().fault;
  const Clock::time_point cut = Clock::now();
  if (fault == Fault::Partition) {
    ASSERT_TRUE(net.partition()) << net.problem();
  } else {
    (fault == Fault::KillJoiner ? joiner : host).process().kill();
  }
  struct Left {
    Game* game;
    std::string line;
  };
  std::vector<Left> left;
  if (fault != Fault::KillHost) {
    left.push_back({&host, "brakkafell: the joiner [::ffff:" + net.address(1) + "]:"});
  }
  if (fault != Fault::KillJoiner) {
    left.push_back({&joiner, "brakkafell: the host " + net.address(0) + ":47615 has gone: "});
  }
  for (const Left& l : left) {
    const std::optional<int> status = l.game->waitExit(seconds(60));
    const std::string line = lastLine(l.game->out());
    std::cout << GetParam().name << ", ended " << secondsSince(cut)
              << " s after the fault: " << line << std::flush;
    EXPECT_EQ(status, 7) << l.game->out();
    EXPECT_EQ(line.rfind(l.line, 0), 0u) << line;
    EXPECT_NE(line.find(" has gone: "), std::string::npos) << line;
    if (fault == Fault::Partition) {
      EXPECT_NE(line.find("nothing came from it for 5 seconds"), std::string::npos) << line;
    }
    EXPECT_EQ(l.game->err(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(MidMatch, NetworkFault,
                         testing::Values(FaultCase{"partition", Fault::Partition},
                                         FaultCase{"joiner killed", Fault::KillJoiner},
                                         FaultCase{"host killed", Fault::KillHost}),
                         [](const testing::TestParamInfo<FaultCase>& c) {
                           std::string name = c.param.name;
                           for (char& letter : name) {
                             letter = letter == ' ' ? '_' : letter;
                           }
                           return name;
                         });

}  // namespace
}  // namespace brakkafell::e2e
