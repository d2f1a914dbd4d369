#include "game/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"

namespace brakkafell {
namespace {

// What reaches the console, and how: the installed-command tests compare the
// whole text; here each line is seen to come with its own flush.
TEST(CommandLine, AnswersHelpAndVersionWithOneFlushPerLineAndNothingElse) {
  struct Case {
    std::vector<std::string> arguments;
    bool answered;
    std::string firstLine;
  };
  const std::vector<Case> cases = {
      {{"--help"}, true, "Usage: brakkafell [GLUT OPTION]...\n"},
      {{"--version"}, true, "brakkafell " BRAKKAFELL_VERSION "\n"},
      {{"-display", ":1", "--version"}, true, "brakkafell " BRAKKAFELL_VERSION "\n"},
      {{}, false, ""},
      {{"-display", ":1", "-geometry", "300x200"}, false, ""},
      {{"-help"}, false, ""},
      {{"--help=all"}, false, ""},
      {{"--versions"}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> strings = {"brakkafell"};
    strings.insert(strings.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) {
      argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    test::ConsoleCapture console;
    EXPECT_EQ(answerInformationRequest(static_cast<int>(strings.size()), argv.data()), c.answered)
        << strings.back();
    EXPECT_EQ(console.text().substr(0, c.firstLine.size()), c.firstLine) << strings.back();
    EXPECT_EQ(console.text().empty(), !c.answered) << strings.back();
    EXPECT_EQ(console.flushes(), test::lines(console.text())) << strings.back();
  }
}

}  // namespace
}  // namespace brakkafell
