#include "options/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ConsoleCapture.h"

namespace brakkafell {
namespace {

// A command line as main receives it: the program's name, the arguments and
// the closing null, in storage that lives as long as the object.
class CommandLineArguments {
 public:
  explicit CommandLineArguments(const std::vector<std::string>& arguments)
      : strings_{"brakkafell"} {
    strings_.insert(strings_.end(), arguments.begin(), arguments.end());
    for (std::string& s : strings_) {
      argv_.push_back(s.data());
    }
    argv_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(strings_.size()); }
  char** argv() { return argv_.data(); }
  const std::string& last() const { return strings_.back(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> argv_;
};

// What reaches the console, and how: the installed-command tests compare the
// whole text; here each line is seen to come with its own flush.
TEST(CommandLine, AnswersHelpAndVersionWithOneFlushPerLineAndNothingElse) {
  struct Case {
    std::vector<std::string> arguments;
    bool answered;
    std::string firstLine;
  };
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
    CommandLineArguments line(c.arguments);

    test::ConsoleCapture console;
    EXPECT_EQ(answerInformationRequest(line.argc(), line.argv()), c.answered) << line.last();
    EXPECT_EQ(console.text().substr(0, c.firstLine.size()), c.firstLine) << line.last();
    EXPECT_EQ(console.text().empty(), !c.answered) << line.last();
    EXPECT_EQ(console.flushes(), test::lines(console.text())) << line.last();
  }
}

// The game's own options leave argv; everything else stays for GLUT, in order.
TEST(CommandLine, TakesTheGameOptionsAndLeavesTheRestForGlut) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> rest;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {{}, {}, ""},
      {{"-display", ":1", "--hud", "-geometry", "1x1"}, {"-display", ":1", "-geometry", "1x1"}, ""},
      {{"--computer", "red", "--record=out.txt"}, {}, ""},
      {{"--computer=Red:hard", "--replay", "in.txt"}, {}, ""},
      {{"--computer"}, {}, "--computer needs a value"},
      {{"--record", "a", "--record=b"}, {}, "--record is given twice"},
      {{"--hud", "--hud"}, {}, "--hud is given twice"},
      {{"--hud=yes"}, {}, "--hud takes no value"},
      // A word of the game's form that is none of its options; GLUT's own
      // take the next word as theirs, whatever it looks like.
      {{"--hudson", "--computers"}, {}, "unknown option --hudson; did you mean --hud?"},
      {{"-display", "--odd", "-geometry", "--1x1"},
       {"-display", "--odd", "-geometry", "--1x1"},
       ""},
      {{"-iconic", "--"}, {}, "unknown option --"},
      // A file name that starts with a dash is an option put in its place.
      {{"--record", "-display", ":1"},
       {},
       "--record: the file name '-display' starts with '-' (for a file of that name write "
       "./-display)"},
      {{"--replay=-"},
       {},
       "--replay: the file name '-' starts with '-' (for a file of that name "
       "write ./-)"},
      {{"--record", "./-display", "-display", ":1"}, {"-display", ":1"}, ""},
      // A seat list is no file name: it is read as seats, after the words.
      {{"--computer", "-red"},
       {},
       "--computer: unknown seat '-red': the seats are Red, Green, Blue, Pink, Purple, Cyan, "
       "Yellow, Orange"},
      {{"--computer", "mauve", "--hud=yes"}, {}, "--hud takes no value"},
  };
  for (const Case& c : cases) {
    CommandLineArguments line(c.arguments);
    int argc = line.argc();
    char** argv = line.argv();

    GameOptions options;
    const std::optional<std::string> refusal = takeGameOptions(argc, argv, options);
    EXPECT_EQ(refusal.value_or(""), c.refusal) << c.arguments.size();
    if (refusal) {
      EXPECT_EQ(argc, line.argc());
      continue;
    }
    std::vector<std::string> rest(argv + 1, argv + argc);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(argv[argc], nullptr);
  }
  CommandLineArguments line({"--computer=Red:hard", "--hud", "--record", "x y", "--replay="});
  int argc = line.argc();
  GameOptions options;
  ASSERT_FALSE(takeGameOptions(argc, line.argv(), options));
  EXPECT_EQ(options.computer, "Red:hard");
  EXPECT_EQ(options.computerSeats.levelOf(0), ComputerLevel::Hard);
  EXPECT_FALSE(options.computerSeats.levelOf(1));
  EXPECT_TRUE(options.hud);
  EXPECT_EQ(options.record, "x y");
  EXPECT_EQ(options.replay, "");
  EXPECT_EQ(usageRefusal("unknown seat 'Mauve'"),
            "brakkafell: unknown seat 'Mauve' (see brakkafell --help)");
}

// An unknown option is named (printably, cut to a line) with the one option
// it is close to, if any.
TEST(CommandLine, NamesAnUnknownOptionAndTheOneItIsCloseTo) {
  struct Case {
    std::string word;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"--hdu", "unknown option --hdu; did you mean --hud?"},
      {"--HUD", "unknown option --HUD; did you mean --hud?"},
      {"--comptuer=red", "unknown option --comptuer=red; did you mean --computer?"},
      {"--recrod", "unknown option --recrod; did you mean --record?"},
      {"--reply", "unknown option --reply; did you mean --replay?"},
      {"--rec", "unknown option --rec; did you mean --record?"},
      {"--versions", "unknown option --versions; did you mean --version?"},
      // Close to two at once, or to none.
      {"--re", "unknown option --re"},
      {"--fullscreen", "unknown option --fullscreen"},
      {"--h", "unknown option --h"},
      {"--x\x1b[2J", "unknown option --x?[2J"},
      {"--" + std::string(100, 'a'), "unknown option --" + std::string(62, 'a') + "..."},
  };
  for (const Case& c : cases) {
    CommandLineArguments line({"--hud", c.word, "--record"});
    int argc = line.argc();
    GameOptions options;
    EXPECT_EQ(takeGameOptions(argc, line.argv(), options).value_or(""), c.refusal) << c.word;
  }
}

}  // namespace
}  // namespace brakkafell
