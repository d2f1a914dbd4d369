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

// Before the match the client is dropped while the prompt waits, and the
// host's computer match plays on as it would alone; in the match the client
// plays Green, and its drop ends the match.
TEST_P(HostileClient, IsDroppedWithOneLineAndChangesNothingBefore) {
  const Hostility& h = GetParam();
  const std::string port = std::to_string(freePort());
  const std::string computer = h.inTheMatch ? "red" : "red,green";
  Game host(withArguments({"--host", port, "--computer", computer}));
  std::vector<std::string> env = cleanEnvironment();
  env.push_back("ASAN_OPTIONS=detect_leaks=1");
  ASSERT_TRUE(host.waitForOutput(PROMPT)) << host.out();
  Child client(Child::Options{{BRAKKAFELL_HOSTILE_CLIENT, port, h.mode}, env, ""});
  if (!h.inTheMatch) {
    ASSERT_TRUE(host.waitForOutput("brakkafell: the joiner ")) << host.out() << client.out();
  }
  host.answer("2\n");
  // The same match on one machine, to the same turn or to its end.
  Game alone(withArguments({"--computer", computer}));
  ASSERT_TRUE(alone.waitForOutput(PROMPT));
  alone.answer("2\n");
  if (h.inTheMatch) {
    ASSERT_TRUE(alone.waitForOutput("Green's turn.\n", 0, seconds(120))) << alone.out();
  } else {
    EXPECT_EQ(alone.waitExit(seconds(300)), 1) << alone.out();
  }
  const std::string reference = alone.out();
  const std::optional<int> status = host.waitExit(seconds(300));
  EXPECT_EQ(status, h.status) << host.out();
  EXPECT_EQ(client.waitExit(seconds(60)), 0) << client.out();
  std::string out = host.out();
  const std::size_t at = out.find("brakkafell: ");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string line = out.substr(at, out.find('\n', at) + 1 - at);
  EXPECT_EQ(line.rfind("brakkafell: the joiner [::ffff:127.0.0.1]:", 0), 0u) << line;
  EXPECT_NE(line.find(h.says), std::string::npos) << line;
  EXPECT_EQ(out.find("brakkafell: ", at + 1), std::string::npos) << out;
  // Without the line, the host's transcript is that of the match alone: to
  // the line in the match, all of it before.
  out.erase(at, line.size());
  if (!h.inTheMatch) {
    // The line starts a line of its own after the prompt's question.
    ASSERT_EQ(out[at - 1], '\n');
    out.erase(at - 1, 1);
  }
  EXPECT_EQ(out, reference.substr(0, out.size()));
  if (!h.inTheMatch) {
    EXPECT_EQ(out, reference);
  }
  EXPECT_EQ(host.err(), "");
  EXPECT_EQ(client.err(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HostileClient,
    testing::Values(
        Hostility{"silent", false, " did not greet: nothing came from it for 5 seconds", 1},
        Hostility{"garbage-greeting", false, " did not greet: it sent what is not a message (", 1},
        Hostility{"garbage", true, " has gone: it sent what is not a message (message ", 7},
        Hostility{"oversized", true, "(a message longer than 128 bytes)", 7},
        Hostility{"other-seat", true, " asked for seat 1, which is not its own", 7},
        Hostility{"too-fast", true, " asked for more than 100 operations in one second", 7}),
    [](const testing::TestParamInfo<Hostility>& c) {
      std::string name = c.param.mode;
      for (char& letter : name) {
        letter = letter == '-' ? '_' : letter;
      }
      return name;
    });

}  // namespace
}  // namespace brakkafell::e2e
