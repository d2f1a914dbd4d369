// Matches played by two game processes over loopback, each under its own X
// server: real sockets, real windows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "GameUnderX.h"
#include "NetworkGames.h"

namespace brakkafell::e2e {
namespace {

// A joiner of the test's own over a plain socket, speaking the protocol a
// line at a time: it says what a test has it say, well or not.
class WireJoiner {
 public:
  explicit WireJoiner(int port) : fd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~WireJoiner() { close(fd); }
  WireJoiner(const WireJoiner&) = delete;
  WireJoiner& operator=(const WireJoiner&) = delete;

  bool up() const { return connected; }
  void send(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
      const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
      if (n <= 0) {
        return;
      }
      at += static_cast<std::size_t>(n);
    }
  }
  // The next line the host sent starting with prefix (newline included),
  // those before it passed over; empty when none came within a minute.
  std::string lineStarting(const std::string& prefix) {
    const auto until = std::chrono::steady_clock::now() + seconds(60);
    for (;;) {
      for (std::size_t end = buffered.find('\n'); end != std::string::npos;
           end = buffered.find('\n')) {
        const std::string line = buffered.substr(0, end + 1);
        buffered.erase(0, end + 1);
        if (line.rfind(prefix, 0) == 0) {
          return line;
        }
      }
      if (std::chrono::steady_clock::now() > until) {
        return "";
      }
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) > 0) {
        char bytes[4096];
        const ssize_t n = ::read(fd, bytes, sizeof bytes);
        if (n <= 0) {
          return "";
        }
        buffered.append(bytes, static_cast<std::size_t>(n));
      }
    }
  }
  // Whether the host said, within a minute a line, that it took its first
  // step (`through` past 0, or an operation after it).
  bool pastFirstStep() {
    for (std::string line = lineStarting(""); !line.empty(); line = lineStarting("")) {
      long long step = 0;
      if ((std::sscanf(line.c_str(), "through %lld", &step) == 1 ||
           std::sscanf(line.c_str(), "op %lld", &step) == 1) &&
          step > 0) {
        return true;
      }
    }
    return false;
  }

 private:
  int fd;
  bool connected = false;
  std::string buffered;
};

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NetworkMatch, AComputerMatchPlaysToGameOverAlikeOnHostAndJoiner) {
  const std::string port = std::to_string(freePort());
  const std::string folder = testing::TempDir();
  const std::string hostFile = folder + "network-host-" + port + ".match";
  const std::string joinerFile = folder + "network-joiner-" + port + ".match";
  std::remove(hostFile.c_str());
  std::remove(joinerFile.c_str());
  Game host(withArguments({"--host", port, "--computer", "red,green", "--record", hostFile}));
  // Started once the host listens and serves its joiners (its prompt waits),
  // however long a busy machine makes its start.
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  Game joiner(withArguments({"--join", "127.0.0.1:" + port, "--record", joinerFile}));
  // The joiner only watches: greeted after the match began it would be turned
  // away, so the prompt is answered once it has been greeted.
  ASSERT_TRUE(joiner.waitForOutput(controlsScreen())) << host.out() << joiner.out();
  host.answer("2\n");
  const std::optional<int> hostStatus = host.waitExit(seconds(480));
  const std::optional<int> joinerStatus = joiner.waitExit(seconds(120));
  EXPECT_EQ(hostStatus, 1) << host.out();
  EXPECT_EQ(joinerStatus, 1) << joiner.out();
  EXPECT_NE(host.out().find("Game Over.  "), std::string::npos) << host.out();
  EXPECT_EQ(joiner.out(), host.out());
  EXPECT_EQ(host.err(), "");
  EXPECT_EQ(joiner.err(), "");
  // Each machine's recording has the same match: the host's names its
  // computer seats too.
  std::string hosts = fileText(hostFile);
  const std::string computerLine = "computer red,green\n";
  ASSERT_NE(hosts.find(computerLine), std::string::npos) << hosts;
  hosts.erase(hosts.find(computerLine), computerLine.size());
  EXPECT_NE(hosts.find("\nend "), std::string::npos) << hosts;
  EXPECT_EQ(fileText(joinerFile), hosts);
}

// The recording without its computer line, if it has one.
std::string withoutComputerLine(std::string recording) {
  const std::size_t at = recording.find("\ncomputer ");
  if (at != std::string::npos) {
    recording.erase(at + 1, recording.find('\n', at + 1) - at);
  }
  return recording;
}

// Three machines: the host relays every joiner's operations to the other.
// The host's computer plays Red, each joiner's own computer the seat --seats
// gives it (joiner 1 the third seat, joiner 2 the second), and the joiners
// connect while the host's prompt waits. All three play to game over alike.
TEST(NetworkMatch, ThreeMachinesPlayToGameOverAlike) {
  const std::string port = std::to_string(freePort());
  const std::string folder = testing::TempDir();
  std::vector<std::string> files;
  for (const char* name : {"host", "first", "second"}) {
    files.push_back(folder + "network3-" + name + "-" + port + ".match");
    std::remove(files.back().c_str());
  }
  Game host(withArguments(
      {"--host", port, "--computer", "red", "--seats", "blue=1,green=2", "--record", files[0]}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  Game first(
      withArguments({"--join", "127.0.0.1:" + port, "--computer", "blue", "--record", files[1]}));
  // Joined in this order: the controls screen comes once the host greeted.
  ASSERT_TRUE(first.waitForOutput(controlsScreen())) << first.out();
  Game second(withArguments(
      {"--join", "localhost:" + port, "--computer", "green:easy", "--record", files[2]}));
  ASSERT_TRUE(second.waitForOutput(controlsScreen())) << second.out();
  host.answer("3\n");
  const std::optional<int> hostStatus = host.waitExit(seconds(600));
  const std::optional<int> firstStatus = first.waitExit(seconds(120));
  const std::optional<int> secondStatus = second.waitExit(seconds(120));
  EXPECT_EQ(hostStatus, 1) << host.out();
  EXPECT_EQ(firstStatus, 1) << first.out();
  EXPECT_EQ(secondStatus, 1) << second.out();
  EXPECT_NE(host.out().find("Game Over.  "), std::string::npos) << host.out();
  EXPECT_EQ(first.out(), host.out());
  EXPECT_EQ(second.out(), host.out());
  for (Game* game : {&host, &first, &second}) {
    EXPECT_EQ(game->err(), "");
  }
  const std::string hosts = withoutComputerLine(fileText(files[0]));
  EXPECT_NE(hosts.find("\nend "), std::string::npos) << hosts;
  EXPECT_EQ(withoutComputerLine(fileText(files[1])), hosts);
  EXPECT_EQ(withoutComputerLine(fileText(files[2])), hosts);
}

// A joiner killed mid-match: the host says so in one line;
// a seat's player gone ends the match, a watcher gone changes nothing else.
struct Leaving {
  const char* name;
  const char* hostComputer;
  std::vector<std::string> joinerArguments;
  int hostStatus;
};

void PrintTo(const Leaving& leaving, std::ostream* out) {
  *out << leaving.name;
}

class JoinerKilled : public testing::TestWithParam<Leaving> {};

TEST_P(JoinerKilled, TheHostSaysSoInOneLine) {
  const Leaving& leaving = GetParam();
  const std::string port = std::to_string(freePort());
  Game host(withArguments({"--host", port, "--computer", leaving.hostComputer}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  std::vector<std::string> arguments = {"--join", "127.0.0.1:" + port};
  arguments.insert(arguments.end(), leaving.joinerArguments.begin(), leaving.joinerArguments.end());
  Game joiner(withArguments(arguments));
  ASSERT_TRUE(joiner.waitForOutput(controlsScreen())) << host.out() << joiner.out();
  host.answer("2\n");
  // Killed once the match is under way (before it is, its seat waits for
  // the next joiner).
  ASSERT_TRUE(joiner.waitForOutput("Green's turn.")) << joiner.out();
  joiner.process().kill();
  const std::optional<int> status = host.waitExit(seconds(300));
  EXPECT_EQ(status, leaving.hostStatus) << host.out();
  const std::string out = host.out();
  const std::size_t at = out.find("brakkafell: the joiner [::ffff:127.0.0.1]:");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(line.find(" has gone: "), std::string::npos) << line;
  EXPECT_EQ(out.find("brakkafell: ", at + 1), std::string::npos) << out;
  if (leaving.hostStatus == 1) {
    EXPECT_NE(out.find("Game Over.  ", at), std::string::npos) << out;
  } else {
    EXPECT_EQ(at + line.size() + 1, out.size()) << out;
  }
  EXPECT_EQ(host.err(), "");
}

INSTANTIATE_TEST_SUITE_P(NetworkMatch, JoinerKilled,
                         testing::Values(Leaving{"SeatPlayer", "red", {"--computer", "green"}, 7},
                                         Leaving{"Watcher", "red,green", {}, 1}),
                         [](const testing::TestParamInfo<Leaving>& leaving) {
                           return std::string(leaving.param.name);
                         });

// A joiner that asks for what is not its own, out of order, too fast, or
// sends what is no message: the host refuses it in one line and drops it.
// Playing a seat, the match then ends (7); watching, it goes on to its end.
struct Misdeed {
  const char* name;
  const char* hostComputer;
  std::string sent;
  const char* refusal;
  int hostStatus;
};

std::string manyAsks() {
  std::string asks;
  for (int i = 0; i <= 100; ++i) {
    asks += "op 0 2 up-theta\n";
  }
  return asks;
}

void PrintTo(const Misdeed& misdeed, std::ostream* out) {
  *out << misdeed.name;
}

class Misbehaving : public testing::TestWithParam<Misdeed> {};

TEST_P(Misbehaving, TheHostRefusesItInOneLine) {
  const Misdeed& misdeed = GetParam();
  const int port = freePort();
  Game host(withArguments({"--host", std::to_string(port), "--computer", misdeed.hostComputer}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  WireJoiner wire(port);
  ASSERT_TRUE(wire.up());
  const std::string hello = wire.lineStarting("hello ");
  ASSERT_NE(hello, "") << host.out();
  wire.send(hello);
  host.answer("2\n");
  const std::string seats = wire.lineStarting("seats ");
  EXPECT_EQ(seats.substr(seats.rfind(' ')),
            std::string(misdeed.hostStatus == 7 ? " 2\n" : " none\n"));
  wire.send(wire.lineStarting("facets "));
  // Once the match is under way (before, a seat a joiner leaves waits for
  // the next).
  ASSERT_TRUE(wire.pastFirstStep()) << host.out();
  wire.send(misdeed.sent);
  EXPECT_EQ(host.waitExit(seconds(300)), misdeed.hostStatus) << host.out();
  const std::string out = host.out();
  const std::size_t at = out.find("brakkafell: the joiner [::ffff:127.0.0.1]:");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string line = out.substr(at, out.find('\n', at) - at);
  EXPECT_NE(line.find(misdeed.refusal), std::string::npos) << line;
  EXPECT_EQ(out.find("brakkafell: ", at + 1), std::string::npos) << out;
  if (misdeed.hostStatus == 1) {
    EXPECT_NE(out.find("Game Over.  ", at), std::string::npos) << out;
  }
  EXPECT_EQ(host.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    NetworkMatch, Misbehaving,
    testing::Values(
        Misdeed{"AnotherSeat", "red", "op 0 1 fire\n", "asked for seat 1, which is not its own", 7},
        Misdeed{"OutOfOrder", "red", "op 5 2 up-theta\nop 3 2 up-theta\n", "out of order", 7},
        Misdeed{"TooFast", "red", manyAsks(), "more than 100 operations in one second", 7},
        Misdeed{"AheadOfTheHost", "red", "through 100000\n", "out of order", 7},
        Misdeed{"NoMessage", "red", "op x\n", "it sent what is not a message", 7},
        Misdeed{"WatcherAsking", "red,green", "op 0 2 fire\n", "which is not its own", 1}),
    [](const testing::TestParamInfo<Misdeed>& misdeed) { return std::string(misdeed.param.name); });

// A joiner whose GL driver builds the terrain's facets otherwise is refused
// before the first step, each side naming the cause; its seat waits for the
// next joiner, with whom the match is played.
TEST(NetworkMatch, AJoinerWhoseFacetsDifferIsRefusedAndTheSeatWaits) {
  const std::string port = std::to_string(freePort());
  Game host(withArguments({"--host", port, "--computer", "red"}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  Game::Options shifted = withArguments({"--join", "127.0.0.1:" + port, "--computer", "green"});
  shifted.facetsShifted = true;
  Game other(shifted);
  ASSERT_TRUE(other.waitForOutput(controlsScreen())) << other.out();
  host.answer("2\n");
  EXPECT_EQ(other.waitExit(seconds(120)), 76) << other.out();
  const std::string refused = other.out().substr(other.out().rfind("brakkafell: "));
  EXPECT_EQ(refused.rfind("brakkafell: the host 127.0.0.1:" + port +
                              " cannot play with this machine: the terrain's facets differ (",
                          0),
            0u)
      << refused;
  EXPECT_EQ(refused.find('\n'), refused.size() - 1) << refused;
  ASSERT_TRUE(host.waitForOutput("the terrain's facets differ")) << host.out();

  Game joiner(withArguments({"--join", "127.0.0.1:" + port, "--computer", "green"}));
  EXPECT_EQ(host.waitExit(seconds(480)), 1) << host.out();
  EXPECT_EQ(joiner.waitExit(seconds(120)), 1) << joiner.out();
  // The host's transcript has its refusal's line besides.
  std::string hosts = host.out();
  const std::size_t line = hosts.find("brakkafell: the joiner ");
  ASSERT_NE(line, std::string::npos) << hosts;
  hosts.erase(line, hosts.find('\n', line) + 1 - line);
  EXPECT_EQ(joiner.out(), hosts);
  EXPECT_EQ(host.err(), "");
  EXPECT_EQ(other.err(), "");
}

// The seats' options refused before any window opens: one line, status 64.
struct RefusedSeats {
  const char* name;
  std::vector<std::string> arguments;
  const char* line;
};

void PrintTo(const RefusedSeats& refused, std::ostream* out) {
  *out << refused.name;
}

class SeatOptions : public testing::TestWithParam<RefusedSeats> {};

TEST_P(SeatOptions, AreRefusedInOneLine) {
  Game::Options options = withArguments(GetParam().arguments);
  options.withDisplay = false;
  Game game(options);
  EXPECT_EQ(game.waitExit(seconds(60)), 64);
  EXPECT_EQ(game.out(), std::string(GetParam().line) + " (see brakkafell --help)\n");
  EXPECT_EQ(game.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    NetworkMatch, SeatOptions,
    testing::Values(
        RefusedSeats{
            "WithoutHost", {"--seats", "green=1"}, "brakkafell: --seats is given with --host"},
        RefusedSeats{"WithJoin",
                     {"--join", "127.0.0.1:1", "--seats", "green=1"},
                     "brakkafell: --seats is given with --host"},
        RefusedSeats{"RedToAJoiner",
                     {"--host", "1", "--seats", "red=1"},
                     "brakkafell: --seats: Red is the host's"},
        RefusedSeats{"NotAJoiner",
                     {"--host", "1", "--seats", "green=x"},
                     "brakkafell: --seats: joiner 'x' is not a number from 1 to 7"},
        RefusedSeats{"ComputerAndJoiner",
                     {"--host", "1", "--computer", "red,green", "--seats", "blue=1,green=2"},
                     "brakkafell: --computer names Green, which --seats gives to joiner 2"}),
    [](const testing::TestParamInfo<RefusedSeats>& r) { return std::string(r.param.name); });

// A joiner's --computer naming a seat the host does not give it: one line
// and status 64 before the first step; the host's match goes on without it.
TEST(NetworkMatch, AJoinersComputerForASeatNotItsOwnIsRefused) {
  const std::string port = std::to_string(freePort());
  Game host(withArguments({"--host", port, "--computer", "red,green"}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  Game joiner(withArguments({"--join", "127.0.0.1:" + port, "--computer", "green"}));
  ASSERT_TRUE(joiner.waitForOutput(controlsScreen())) << joiner.out();
  host.answer("2\n");
  EXPECT_EQ(joiner.waitExit(seconds(120)), 64) << joiner.out();
  const std::string out = joiner.out();
  EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
            "brakkafell: --computer names Green, which the host 127.0.0.1:" + port +
                " does not give this machine (it watches)\n");
  EXPECT_EQ(host.waitExit(seconds(300)), 1) << host.out();
  EXPECT_NE(host.out().find("Game Over.  "), std::string::npos) << host.out();
  EXPECT_EQ(host.err(), "");
}

TEST(NetworkMatch, JoiningWhereNobodyHostsEndsAtOnceWithOneLine) {
  const std::string port = std::to_string(freePort());
  Game joiner(withArguments({"--join", "127.0.0.1:" + port}));
  EXPECT_EQ(joiner.waitExit(seconds(60)), 69);
  EXPECT_EQ(joiner.out(),
            "brakkafell: cannot connect to 127.0.0.1:" + port + ": Connection refused\n");
  EXPECT_EQ(joiner.err(), "");
}

}  // namespace
}  // namespace brakkafell::e2e
