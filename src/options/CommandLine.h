#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "computer/ComputerSeats.h"

namespace brakkafell {

// Exit status of a command line the game refuses (a bad option or value);
// no other outcome uses it.
constexpr int USAGE_STATUS = 64;

// The game's own options. Each is given at most once, as "--name VALUE" or
// "--name=VALUE" (a flag stands alone).
struct GameOptions {
  std::optional<std::string> computer;  // --computer SEAT[:LEVEL][,...], as given
  ComputerSeats computerSeats;          // the seats it names
  bool hud = false;                     // --hud
  std::optional<std::string> pace;      // --pace STEPS
  std::optional<std::string> record;    // --record FILE
  std::optional<std::string> replay;    // --replay FILE
  std::optional<std::string> host;      // --host [PORT]: the port, empty for the default
  std::optional<std::string> join;      // --join HOST[:PORT]
  std::optional<std::string> seats;     // --seats SEAT=JOINER[,...], as given
};

// Answers --help and --version (the first of them on the command line wins)
// on standard output and returns true; the game then ends with status 0
// before it opens its window or a sound device. Returns false for any other
// command line, which goes on to GLUT as it stands.
bool answerInformationRequest(int argc, char** argv);

// Takes the game's own options out of argv, leaving the rest, in order, for
// GLUT, and reads the value of --computer. On a bad command line returns the
// reason (naming the bad word) and leaves argv as it was.
std::optional<std::string> takeGameOptions(int& argc, char** argv, GameOptions& options);

// The one line a refused command line prints: the reason and where to look.
std::string usageRefusal(std::string_view reason);

}  // namespace brakkafell
