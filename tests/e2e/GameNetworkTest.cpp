// Matches played by two game processes over loopback, each under its own X
// server: real sockets, real windows.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

// A port nobody listens on just now: one the system gave and took back.
int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

Game::Options withArguments(std::vector<std::string> arguments) {
  Game::Options options;
  options.arguments = std::move(arguments);
  return options;
}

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
  Game joiner(withArguments({"--join", "127.0.0.1:" + port, "--record", joinerFile}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out() << joiner.out();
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

class JoinerKilled : public testing::TestWithParam<Leaving> {};

TEST_P(JoinerKilled, TheHostSaysSoInOneLine) {
  const Leaving& leaving = GetParam();
  const std::string port = std::to_string(freePort());
  Game host(withArguments({"--host", port, "--computer", leaving.hostComputer}));
  std::vector<std::string> arguments = {"--join", "127.0.0.1:" + port};
  arguments.insert(arguments.end(), leaving.joinerArguments.begin(), leaving.joinerArguments.end());
  Game joiner(withArguments(arguments));
  ASSERT_TRUE(joiner.waitForOutput(controlsScreen())) << host.out() << joiner.out();
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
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
