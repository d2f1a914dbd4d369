/*
 * Checks the two passes over the command line: answering a request for information, and taking the
 * game's own options out of argv before GLUT sees the rest. Both table tests build an argv like
 * the one main gets, call the function and compare what it returned and left behind. The first
 * also captures the console, and the second ends with the values stored in GameOptions and the
 * wording of a refusal.
 */
#include "game/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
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
  // A request is found behind GLUT's options too, but only in its exact spelling: one dash, a
  // value or an extra letter makes it something else, which is left unanswered.
  const std::vector<Case> cases = {
      {{"--help"}, true, "Usage: brakkafell [OPTION]... [GLUT OPTION]...\n"},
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
    // The pointers are taken once all the strings are in place, as a growing vector would move
    // them.
    for (std::string& s : strings) {
      argv.push_back(s.data());
    }
    argv.push_back(nullptr);

    test::ConsoleCapture console;
    EXPECT_EQ(answerInformationRequest(static_cast<int>(strings.size()), argv.data()), c.answered)
        << strings.back();
    // Only the beginning is compared, so the help needs just its first line here; for an
    // unanswered case this holds of any text, and the next check is the one that asks for silence.
    EXPECT_EQ(console.text().substr(0, c.firstLine.size()), c.firstLine) << strings.back();
    EXPECT_EQ(console.text().empty(), !c.answered) << strings.back();
    EXPECT_EQ(console.flushes(), test::lines(console.text())) << strings.back();
  }
}

// The game's own options leave argv; everything else stays for GLUT, in order.
TEST(CommandLine, TakesTheGameOptionsAndLeavesTheRestForGlut) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> rest;
    std::string refusal;
  };
  // An empty refusal means the arguments are accepted. The last case has names that merely begin
  // like the game's options, and they must stay for GLUT.
  const std::vector<Case> cases = {
      {{}, {}, ""},
      {{"-display", ":1", "--hud", "-geometry", "1x1"}, {"-display", ":1", "-geometry", "1x1"}, ""},
      {{"--computer", "red", "--record=out.txt"}, {}, ""},
      {{"--computer=Red:hard", "--replay", "in.txt"}, {}, ""},
      {{"--computer"}, {}, "--computer needs a value"},
      {{"--record", "a", "--record=b"}, {}, "--record is given twice"},
      {{"--hud", "--hud"}, {}, "--hud is given twice"},
      {{"--hud=yes"}, {}, "--hud takes no value"},
      {{"--hudson", "--computers"}, {"--hudson", "--computers"}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> strings = {"brakkafell"};
    strings.insert(strings.end(), c.arguments.begin(), c.arguments.end());
    std::vector<char*> argv;
    for (std::string& s : strings) {
      argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    int argc = static_cast<int>(strings.size());

    GameOptions options;
    const std::optional<std::string> refusal = takeGameOptions(argc, argv.data(), options);
    EXPECT_EQ(refusal.value_or(""), c.refusal) << c.arguments.size();
    if (refusal) {
      // A refusal leaves the count as it was; what argv holds then is not looked at.
      EXPECT_EQ(argc, static_cast<int>(strings.size()));
      continue;
    }
    // The program's name stays first and is skipped. In the second case six strings shrink to
    // five: the name and GLUT's four.
    std::vector<std::string> rest(argv.begin() + 1, argv.begin() + argc);
    EXPECT_EQ(rest, c.rest);
    // The shortened argv must again end in a null pointer, as the one from main does.
    EXPECT_EQ(argv[argc], nullptr);
  }
  // The count leaves out the closing null. A value may hold a space, and one given after = may be
  // empty, unlike the missing value refused above.
  int argc = 6;
  std::string a0 = "brakkafell", a1 = "--computer=Red:hard", a2 = "--hud", a3 = "--record",
              a4 = "x y", a5 = "--replay=";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), a4.data(), a5.data(), nullptr};
  GameOptions options;
  ASSERT_FALSE(takeGameOptions(argc, argv, options));
  EXPECT_EQ(options.computer, "Red:hard");
  EXPECT_TRUE(options.hud);
  EXPECT_EQ(options.record, "x y");
  EXPECT_EQ(options.replay, "");
  EXPECT_EQ(usageRefusal("unknown seat 'Mauve'"),
            "brakkafell: unknown seat 'Mauve' (see brakkafell --help)");
}

}  // namespace
}  // namespace brakkafell
