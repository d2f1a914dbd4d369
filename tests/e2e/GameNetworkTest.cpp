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
#include "NetworkGames.h"

namespace brakkafell::e2e {
namespace {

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

TEST(NetworkMatch, AJoinerKilledMidMatchEndsTheHostWithOneLine) {
  const std::string port = std::to_string(freePort());
  Game host(withArguments({"--host", port, "--computer", "red,green"}));
  Game joiner(withArguments({"--join", "127.0.0.1:" + port}));
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out() << joiner.out();
  host.answer("2\n");
  ASSERT_TRUE(joiner.waitForOutput(PROMPT));
  joiner.process().kill();
  const std::optional<int> status = host.waitExit(seconds(60));
  EXPECT_EQ(status, 7) << host.out();
  const std::string out = host.out();
  const std::string line = out.substr(out.rfind('\n', out.size() - 2) + 1);
  EXPECT_EQ(line.rfind("brakkafell: the joiner [::ffff:127.0.0.1]:", 0), 0u) << line;
  EXPECT_NE(line.find(" has gone: "), std::string::npos) << line;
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
