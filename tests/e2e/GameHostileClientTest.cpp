// A host joined by a client that misbehaves (tests/network/HostileClient.cpp):
// the host drops it with one line and a documented status, and up to then
// its match is the very match it plays with nobody joined.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "GameUnderX.h"
#include "NetworkGames.h"

namespace brakkafell::e2e {
namespace {

struct Hostility {
  const char* mode;
  // Before the match (the greeting) or after its first turn.
  bool inTheMatch;
  // What the host's one line says of the client, and its status.
  const char* says;
  int status;
};

class HostileClient : public testing::TestWithParam<Hostility> {};

TEST_P(HostileClient, IsDroppedWithOneLineAndChangesNothingBefore) {
  const Hostility& h = GetParam();
  const std::string port = std::to_string(freePort());
  Game host(withArguments({"--host", port, "--computer", "red"}));
  std::vector<std::string> env = cleanEnvironment();
  env.push_back("ASAN_OPTIONS=detect_leaks=1");
  Child client(Child::Options{{BRAKKAFELL_HOSTILE_CLIENT, port, h.mode}, env, ""});
  std::string reference;
  if (h.inTheMatch) {
    ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out() << client.out();
    host.answer("2\n");
    // The same match on one machine, to the same turn.
    Game alone(withArguments({"--computer", "red"}));
    ASSERT_TRUE(alone.waitForOutput(PROMPT));
    alone.answer("2\n");
    ASSERT_TRUE(alone.waitForOutput("Green's turn.\n", 0, seconds(120))) << alone.out();
    reference = alone.out();
  }
  const std::optional<int> status = host.waitExit(seconds(120));
  EXPECT_EQ(status, h.status) << host.out();
  EXPECT_EQ(client.waitExit(seconds(60)), 0) << client.out();
  const std::string out = host.out();
  ASSERT_GE(out.size(), 2u);
  const std::size_t last = out.rfind('\n', out.size() - 2) + 1;
  const std::string line = out.substr(last);
  EXPECT_EQ(line.rfind("brakkafell: the joiner [::ffff:127.0.0.1]:", 0), 0u) << line;
  EXPECT_NE(line.find(h.says), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
  // Before the line, the host's transcript is that of the match alone.
  EXPECT_EQ(out.substr(0, last), reference.substr(0, last));
  EXPECT_EQ(host.err(), "");
  EXPECT_EQ(client.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HostileClient,
    testing::Values(
        Hostility{"silent", false, " did not greet: nothing came from it for 5 seconds", 76},
        Hostility{"garbage-greeting", false, " did not greet: it sent what is not a message (", 76},
        Hostility{"garbage", true, " has gone: it sent what is not a message (message ", 7},
        Hostility{"oversized", true, "(a message longer than 128 bytes)", 7},
        Hostility{"other-seat", true, " asked for seat 1, which is not its own", 76},
        Hostility{"too-fast", true, " sent more than 64 keys at once", 76}),
    [](const testing::TestParamInfo<Hostility>& c) {
      std::string name = c.param.mode;
      for (char& letter : name) {
        letter = letter == '-' ? '_' : letter;
      }
      return name;
    });

}  // namespace
}  // namespace brakkafell::e2e
