// Recorded matches with the game binary itself: a match recorded under Xvfb
// and replayed there, and the refusals that come before any window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "GameUnderX.h"

namespace brakkafell::e2e {
namespace {

// Reads the whole file in one go. A file that cannot be opened gives an empty string rather than
// an error, so a missing recording shows up as a failed text check in the caller.
std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
  // The temporary stream is closed at the end of this statement, so the text is on file before a
  // game is started on it. Earlier contents are replaced.
  std::ofstream(path) << text;
}

Game::Options withArguments(std::vector<std::string> arguments, bool display = true) {
  Game::Options options;
  options.arguments = std::move(arguments);
  options.withDisplay = display;
  return options;
}

// After an answer out of range, Red lobs a shell onto the ground, pausing
// and stepping it on the way; Green drops one on itself: the match is over.
// Recorded once for each test program.
class RecordedMatch : public testing::Test {
 protected:
  // A failed ASSERT here returns from this function alone and leaves status_ empty. That is why
  // the tests of this fixture open by asserting that status_ is 1: without a finished match there
  // is nothing to compare with.
  static void SetUpTestSuite() {
    // The process id keeps test programs running at the same time from writing to each other's
    // recording.
    path_ = testing::TempDir() + "e2e-recorded-" + std::to_string(getpid()) + ".match";
    Game game(withArguments({"--record", path_}));
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    // The 9 is refused and asked again, so the match starts at the second prompt; the file must
    // then say "prompts 2".
    game.answer("9\n2\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    std::vector<std::string> keys(24, "8");
    // The 5 is an unmapped key that prints the controls, which gives the recording its help line.
    // The last p has to release the pause: held, the shell would never land and the wait for
    // Green's turn would run out.
    keys.insert(keys.end(),
                {"minus", "minus", "minus", "6", "6", "5", "space", "p", "period", "period", "p"});
    // Taken before the keys are sent, so that the wait looks only at what they cause.
    const std::size_t from = game.out().size();
    game.keys(keys);
    ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
    // The z moves only the camera and is there to show that the recording leaves it out. Green has
    // not aimed, so its shell comes back down on it and the game ends by itself.
    game.keys({"z", "space"});
    status_ = game.waitExit();
    // Read after the exit, so that the closing lines are in it too.
    transcript_ = game.out();
    EXPECT_EQ(status_, 1) << game.out().substr(from) << fileText(path_);
    EXPECT_EQ(game.err(), "");
  }
  static void TearDownTestSuite() { std::remove(path_.c_str()); }

  // Static because each test gets a fixture object of its own, while the match is recorded once
  // and shared.
  static std::string path_;
  static std::optional<int> status_;
  static std::string transcript_;
};

std::string RecordedMatch::path_;
std::optional<int> RecordedMatch::status_;
std::string RecordedMatch::transcript_;

TEST_F(RecordedMatch, TheFileHoldsTheMatchLineByLine) {
  ASSERT_EQ(status_, 1);
  const std::string text = fileText(path_);
  EXPECT_EQ(
      text.rfind("brakkafell-match 2\ngame 1.0.0\nrules 1\nprompts 2\nplayers 2\nseed 1704067201\n",
                 0),
      0u)
      << text;
  EXPECT_NE(text.find(" up-phi\n"), std::string::npos);
  EXPECT_NE(text.find(" fire\n"), std::string::npos);
  EXPECT_NE(text.find(" pause\n"), std::string::npos);
  EXPECT_NE(text.find("\nhelp "), std::string::npos);
  EXPECT_NE(text.find("\nturn 1 "), std::string::npos);
  EXPECT_NE(text.find("\nend "), std::string::npos);
  // One line for each key of the match (24 + 3 + 2 aim keys, the two shots,
  // pause, two single steps, resume) and the help key; the camera's 'z'
  // is not part of the match.
  const auto count = [&text](const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(count("\nop "), 35) << text;
  EXPECT_EQ(count(" up-phi\n"), 24);
  EXPECT_EQ(count(" down-power\n"), 3);
  EXPECT_EQ(count(" up-theta\n"), 2);
  EXPECT_EQ(count(" fire\n"), 2);
  EXPECT_EQ(count(" step\n"), 2);
  EXPECT_EQ(count("\nhelp "), 1);
}

TEST_F(RecordedMatch, ReplaysInTheWindowToTheSameTranscriptAndStatus) {
  ASSERT_EQ(status_, 1);
  // No fixed clock: the placement comes from the file.
  Game::Options options = withArguments({"--replay", path_});
  options.fixedClock = false;
  Game game(options);
  // Nobody answers the prompt here: the replay has to print both prompts by itself to match the
  // transcript.
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.out(), transcript_);
  EXPECT_EQ(game.err(), "");
}

TEST_F(RecordedMatch, TheWatchersKeysChangeNothingInTheMatch) {
  ASSERT_EQ(status_, 1);
  Game game(withArguments({"--replay", path_}));
  ASSERT_TRUE(game.waitForWindow()) << game.out() << game.err();
  // Held, a look around, the match's own keys, help, one step, released.
  game.keys({"p", "z", "Z", "a", "space", "8", "plus", "5", "Return", "period", "period", "p"});
  EXPECT_EQ(game.waitExit(), 1);
  // The transcript already holds the pause and step lines of the recorded match. The watcher's p,
  // period and 5 must add no further ones, nor another controls screen.
  EXPECT_EQ(game.out(), transcript_);
  EXPECT_EQ(game.err(), "");
}

TEST_F(RecordedMatch, AReplayThatDiffersStopsAtTheFirstTurnThatDiffers) {
  ASSERT_EQ(status_, 1);
  std::string text = fileText(path_);
  const std::size_t turn = text.find("\nturn 1 ");
  ASSERT_NE(turn, std::string::npos);
  // The search starts one past the newline that opens the pattern, so it finds the end of the turn
  // line and not its start.
  const std::size_t end = text.find('\n', turn + 1);
  char& digit = text[end - 1];
  // Whatever the last character was, it changes: a 0 becomes 1, and anything else, say 7, becomes
  // 0.
  digit = digit == '0' ? '1' : '0';
  const std::string changed =
      testing::TempDir() + "e2e-changed-" + std::to_string(getpid()) + ".match";
  writeFile(changed, text);

  Game game(withArguments({"--replay", changed}));
  EXPECT_EQ(game.waitExit(), 3);
  const std::size_t turnLine = transcript_.find("Green's turn.\n");
  ASSERT_NE(turnLine, std::string::npos);
  // "\nturn 1 " is 8 characters long, so the step starts at turn + 8 and runs to the next space.
  // From "\nturn 1 350 ..." this takes "350".
  const std::string step = text.substr(turn + 8, text.find(' ', turn + 8) - turn - 8);
  // The 14 is the length of "Green's turn.\n": the replay still prints that line, then stops with
  // the difference.
  EXPECT_EQ(game.out(), transcript_.substr(0, turnLine + 14) +
                            "brakkafell: the replay differs from the recording in turn 1 (at "
                            "step " +
                            step + ")\n");
  EXPECT_EQ(game.err(), "");
  std::remove(changed.c_str());
}

TEST(RecordedGame, ClosedInMidMatchReplaysToItsCloseAndStatusZero) {
  const std::string path = testing::TempDir() + "e2e-closed-" + std::to_string(getpid()) + ".match";
  std::string transcript;
  {
    Game game(withArguments({"--record", path}));
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    game.answer("3\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    std::vector<std::string> aim(20, "8");
    aim.push_back("space");
    const std::size_t from = game.out().size();
    game.keys(aim);
    ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
    game.closeWindow();
    EXPECT_EQ(game.waitExit(), 0);
    EXPECT_EQ(game.err(), "");
    transcript = game.out();
  }
  const std::string text = fileText(path);
  // The last such line is the one that counts, and "closed" is looked for only from there on.
  const std::size_t end = text.rfind("\nend ");
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_NE(text.find(" closed ", end), std::string::npos) << text.substr(end);

  Game game(withArguments({"--replay", path}));
  EXPECT_EQ(game.waitExit(), 0);
  EXPECT_EQ(game.out(), transcript);
  EXPECT_EQ(game.err(), "");
  std::remove(path.c_str());
}

TEST(RecordedGame, AComputerSeatsTurnIsReplayedWithoutTheComputer) {
  const std::string path =
      testing::TempDir() + "e2e-computer-" + std::to_string(getpid()) + ".match";
  std::string transcript;
  std::optional<int> status;
  {
    Game game(withArguments({"--record", path, "--computer", "green:hard"}));
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    game.answer("2\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    std::vector<std::string> aim(24, "8");
    aim.insert(aim.end(), {"minus", "minus", "minus", "6", "6", "space"});
    const std::size_t from = game.out().size();
    game.keys(aim);
    ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
    // The computer aims and fires; its shot ends the match or passes the turn.
    const std::size_t green = game.out().size();
    // Waits up to 600 times 100 ms, a minute. If the computer's shot ends the match, the game
    // exits by itself with status 1; if the turn comes back to Red, closing the window ends it
    // with status 0.
    for (int i = 0; i < 600 && game.process().running(); ++i) {
      if (game.out().find("Red's turn.\n", green) != std::string::npos) {
        game.closeWindow();
        break;
      }
      std::this_thread::sleep_for(milliseconds(100));
    }
    status = game.waitExit();
    EXPECT_EQ(game.err(), "");
    transcript = game.out();
  }
  // Either ending will do, but an empty status, from a game that did not exit, fails here. The
  // replay is then held to whichever ending came.
  ASSERT_TRUE(status == 0 || status == 1) << transcript;
  const std::string text = fileText(path);
  EXPECT_NE(text.find("\ncomputer green:hard\n"), std::string::npos) << text;

  // The seat is not named again: the computer line in the file is all the replay has to go by.
  Game game(withArguments({"--replay", path}));
  EXPECT_EQ(game.waitExit(), status);
  EXPECT_EQ(game.out(), transcript);
  EXPECT_EQ(game.err(), "");
  std::remove(path.c_str());
}

TEST(RecordedGame, AStepFarAheadIsReachedWithoutWaitingForIt) {
  // Nothing happens between the start and the shot but a player's wait of
  // thirty years at the game's pace: the replay counts it off.
  const std::string path = testing::TempDir() + "e2e-far-" + std::to_string(getpid()) + ".match";
  writeFile(path,
            "brakkafell-match 1\ngame 1.0.0\nprompts 1\nplayers 2\nseed 1704067201\n"
            "op 999999999999 down-power\n");
  // Waited for, the step would take thirty years: any bound short of that
  // shows it is not, so the bound is one that a busy machine's slowest run
  // stays well within (it counts the steps off in seconds of processor time),
  // and the time taken is printed.
  const auto start = std::chrono::steady_clock::now();
  Game game(withArguments({"--replay", path}));
  EXPECT_EQ(game.waitExit(std::chrono::minutes(5)), 4);
  std::cout
      << "start to exit: "
      << std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start).count()
      << " ms" << std::endl;
  EXPECT_EQ(game.out(), controlsScreen() + PROMPT +
                            "imageIdx == 261900\n"
                            "brakkafell: the recording ends at step 999999999999, before the "
                            "match is over\n");
  EXPECT_EQ(game.err(), "");
  std::remove(path.c_str());
}

// A match of the corpus and what its replay printed when it was recorded.
struct CorpusMatch {
  std::string path;
  std::string transcript;
};

CorpusMatch corpusMatch(const std::string& name) {
  const std::string folder = std::string(BRAKKAFELL_ASSETS) + "/../tests/replays/";
  return {folder + name + ".match", fileText(folder + name + ".transcript")};
}

// The lines that announce a turn (one for each time the turn passes).
std::size_t turnAnnouncements(const std::string& text) {
  std::size_t count = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const bool announced = line.size() > 7 && (line.compare(line.size() - 7, 7, "s turn.") == 0 ||
                                               line.compare(line.size() - 7, 7, "s turn!") == 0);
    count += announced ? 1 : 0;
  }
  return count;
}

// The transcript up to and with the n-th turn announcement.
std::string throughAnnouncement(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t seen = 0; seen < n;) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      return text;
    }
    seen += turnAnnouncements(text.substr(at, end + 1 - at));
    at = end + 1;
  }
  return text.substr(0, at);
}

// The longest match of the corpus, watched at 32 times the game's pace and
// as fast as the machine goes: every step is played, so the console shows
// what the recorded game's did, byte for byte, and it ends as that did.
TEST(WatchedReplay, ACorpusMatchFasterPrintsItsTranscript) {
  const CorpusMatch match = corpusMatch("p8-chaos");
  for (const int faster : {5, 6}) {
    Game game(withArguments({"--replay", match.path}));
    // Keys count once the match is there: its first frame is drawn.
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    game.keys(std::vector<std::string>(static_cast<std::size_t>(faster), "plus"));
    EXPECT_EQ(game.waitExit(), 1) << faster;
    EXPECT_EQ(game.out(), match.transcript) << faster;
    EXPECT_EQ(game.err(), "");
  }
}

// Held, then sent to turn 10: it plays there as fast as it goes and is held
// again right after the ninth turn passed; then to the end. What the
// skipped turns printed is printed all the same.
TEST(WatchedReplay, JumpsToATurnAndToTheEndPrintingItsTranscript) {
  const CorpusMatch match = corpusMatch("p6-chaos");
  ASSERT_GT(turnAnnouncements(match.transcript), 12u);
  Game game(withArguments({"--replay", match.path}));
  // Keys count once the match is there: its first frame is drawn.
  ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
  game.keys({"p", "1", "0", "Return"});
  const std::string atTurn10 = throughAnnouncement(match.transcript, 9);
  ASSERT_TRUE(game.waitForOutput(atTurn10.substr(atTurn10.size() - 40)))
      << game.out().substr(game.out().size() > 400 ? game.out().size() - 400 : 0);
  // Held there: nothing more comes.
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_TRUE(game.process().running());
  EXPECT_EQ(game.out(), atTurn10);
  game.keys({"n"});
  const std::string atTurn11 = throughAnnouncement(match.transcript, 10);
  ASSERT_TRUE(game.waitForOutput(atTurn11.substr(atTurn11.size() - 40), atTurn10.size()));
  std::this_thread::sleep_for(milliseconds(500));
  EXPECT_EQ(game.out(), atTurn11);
  game.keys({"e"});
  EXPECT_EQ(game.waitExit(), 1);
  EXPECT_EQ(game.out(), match.transcript);
  EXPECT_EQ(game.err(), "");
}

// A recorded game stopped from outside in mid-match: by a signal that ends
// it, or by its display going away. The file gets its end line, and its
// replay prints what the console printed and ends with the same status.
struct Stop {
  const char* what;
  int signal;  // 0: the display is lost
  std::string endWord;
};

void PrintTo(const Stop& stop, std::ostream* os) {
  *os << stop.what;
}

class StoppedInMidMatch : public testing::TestWithParam<Stop> {};

TEST_P(StoppedInMidMatch, ReplaysToWhatItsConsolePrinted) {
  const Stop& stop = GetParam();
  const std::string path =
      testing::TempDir() + "e2e-stopped-" + std::to_string(getpid()) + ".match";
  std::string transcript;
  std::optional<int> status;
  {
    Game game(withArguments({"--record", path}));
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    game.answer("2\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    std::vector<std::string> aim(20, "8");
    aim.push_back("space");
    const std::size_t from = game.out().size();
    game.keys(aim);
    ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
    game.keys({"6", "6", "plus"});
    std::this_thread::sleep_for(milliseconds(300));
    if (stop.signal != 0) {
      game.process().signal(stop.signal);
    } else {
      game.stopXServer();
    }
    status = game.waitExit();
    EXPECT_EQ(game.err(), "");
    transcript = game.out();
  }
  if (stop.signal != 0) {
    EXPECT_EQ(status, 128 + stop.signal);
  } else {
    EXPECT_EQ(status, 1);
    EXPECT_NE(transcript.find("\nWindow system error: the connection to the display was lost\n"),
              std::string::npos)
        << transcript;
  }
  const std::string text = fileText(path);
  const std::size_t end = text.rfind("\nend ");
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_NE(text.find(" " + stop.endWord + " ", end), std::string::npos) << text.substr(end);

  Game game(withArguments({"--replay", path}));
  EXPECT_EQ(game.waitExit(), status);
  EXPECT_EQ(game.out(), transcript);
  EXPECT_EQ(game.err(), "");
  std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Causes, StoppedInMidMatch,
                         testing::Values(Stop{"TERM", SIGTERM, "term"}, Stop{"INT", SIGINT, "int"},
                                         Stop{"HUP", SIGHUP, "hup"},
                                         Stop{"lost display", 0, "display-lost"}));

// The record file on a disk that fills in mid-match (a tmpfs of one page,
// mounted in a user and mount namespace of the game's own): the game says so
// once and plays on; the file keeps its whole lines only, and replays to
// what the console printed up to the line that did not fit.
TEST(RecordedGame, OnAFullDiskKeepsItsWholeLinesAndReplaysToThem) {
  const std::string folder = testing::TempDir() + "e2e-full-" + std::to_string(getpid());
  const std::string kept = folder + ".match";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string transcript;
  {
    Game::Options options = withArguments(
        {"-rm", "sh", "-c",
         "mount -t tmpfs -o size=4k none \"$1\" || exit 99; \"$2\" --record \"$1/f.match\"; "
         "s=$?; cp \"$1/f.match\" \"$3\"; exit $s",
         "sh", folder, BRAKKAFELL_GAME, kept});
    options.program = "unshare";
    Game game(options);
    ASSERT_TRUE(game.waitForOutput(PROMPT)) << game.out() << game.err();
    game.answer("2\n");
    ASSERT_TRUE(game.waitForFirstFrame()) << game.out() << game.err();
    std::vector<std::string> aim(20, "8");
    aim.push_back("space");
    const std::size_t from = game.out().size();
    game.keys(aim);
    ASSERT_TRUE(game.waitForOutput("Green's turn.\n", from)) << game.out().substr(from);
    std::vector<std::string> turns;
    for (int i = 0; i < 160; ++i) {
      turns.insert(turns.end(), {"6", "4"});
    }
    game.keys(turns);
    ASSERT_TRUE(game.waitForOutput("No space left on device\n", from)) << game.out().substr(from);
    game.closeWindow();
    EXPECT_EQ(game.waitExit(), 0);
    EXPECT_EQ(game.err(), "");
    transcript = game.out();
  }
  const std::string text = fileText(kept);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');

  Game game(withArguments({"--replay", kept}));
  EXPECT_EQ(game.waitExit(), 4);
  const std::string replayed = game.out();
  const std::size_t last = replayed.rfind("brakkafell: the recording ends at step ");
  ASSERT_NE(last, std::string::npos) << replayed;
  EXPECT_EQ(transcript.substr(0, last), replayed.substr(0, last));
  EXPECT_EQ(transcript.substr(last, 41), "brakkafell: cannot write the record file ");
  EXPECT_EQ(game.err(), "");
  std::remove(kept.c_str());
  rmdir(folder.c_str());
}

// One refused command line. The word REPLAY, as a whole argument or within the expected line,
// stands for the path of the test's own replay file, which is known only at run time.
struct Refusal {
  const char* what;
  std::vector<std::string> arguments;
  std::string file;  // written to the replay path first, when not empty
  std::string line;
  int status;
};

// GoogleTest finds this by the type of its argument and prints the description when a case fails,
// instead of the raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* os) {
  *os << refusal.what;
}

class RefusedBeforeTheWindow : public testing::TestWithParam<Refusal> {};

TEST_P(RefusedBeforeTheWindow, WithOneLineAndItsStatus) {
  const Refusal& refusal = GetParam();
  const std::string replay =
      testing::TempDir() + "e2e-refused-" + std::to_string(getpid()) + ".match";
  // A FIFO that nobody opens at its other end: opening it would wait.
  const std::string fifo = testing::TempDir() + "e2e-fifo-" + std::to_string(getpid());
  std::vector<std::string> arguments;
  for (const std::string& argument : refusal.arguments) {
    if (argument == "FIFO") {
      ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    }
    arguments.push_back(argument == "REPLAY" ? replay : argument == "FIFO" ? fifo : argument);
  }
  if (!refusal.file.empty()) {
    writeFile(replay, refusal.file);
  }
  // No display at all: a game that went as far as the window would say so.
  Game game(withArguments(arguments, false));
  EXPECT_EQ(game.waitExit(), refusal.status);
  std::string line = refusal.line;
  for (const auto& [name, path] : {std::pair{"REPLAY", replay}, std::pair{"FIFO", fifo}}) {
    const std::size_t at = line.find(name);
    if (at != std::string::npos) {
      line.replace(at, std::string(name).size(), path);
    }
  }
  EXPECT_EQ(game.out(), line + "\n");
  EXPECT_EQ(game.err(), "");
  std::remove(replay.c_str());
  std::remove(fifo.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedBeforeTheWindow,
    testing::Values(
        Refusal{"record file in no folder",
                {"--record", "/no/such/folder/match"},
                "",
                "brakkafell: cannot create the record file /no/such/folder/match: No such file "
                "or directory",
                73},
        Refusal{"record file a device",
                {"--record=/dev/full"},
                "",
                "brakkafell: cannot create the record file /dev/full: not a regular file",
                73},
        Refusal{"record file a FIFO without a reader",
                {"--record", "FIFO"},
                "",
                "brakkafell: cannot create the record file FIFO: not a regular file",
                73},
        Refusal{"replay file a FIFO without a writer",
                {"--replay", "FIFO"},
                "",
                "brakkafell: cannot read the replay file FIFO: not a regular file",
                66},
        Refusal{"record file named like an option",
                {"--record", "-display", ":1"},
                "",
                "brakkafell: --record: the file name '-display' starts with '-' (for a file of "
                "that name write ./-display) (see brakkafell --help)",
                64},
        Refusal{"replay file named like an option",
                {"--replay", "-display"},
                "",
                "brakkafell: --replay: the file name '-display' starts with '-' (for a file of "
                "that name write ./-display) (see brakkafell --help)",
                64},
        Refusal{"replay file missing",
                {"--replay", "/no/such/match"},
                "",
                "brakkafell: cannot open the replay file /no/such/match: No such file or directory",
                66},
        Refusal{"replay file of a newer format",
                {"--replay", "REPLAY"},
                "brakkafell-match 7\n",
                "brakkafell: REPLAY: line 1: format version 7 is newer than this game plays (3)",
                65},
        Refusal{"replay file of a pace out of range",
                {"--replay", "REPLAY", "--hud"},
                "brakkafell-match 3\ngame 1.0.0\nrules 1\npace 100001\nprompts 1\nplayers "
                "2\nseed 5\n",
                "brakkafell: REPLAY: line 4: expected \"pace STEPS\" with steps a second from 1 "
                "to 100000",
                65},
        Refusal{"replay file of other rules",
                {"--replay", "REPLAY"},
                "brakkafell-match 2\ngame 9.1.0\nrules 9\nprompts 1\nplayers 2\nseed 5\n",
                "brakkafell: REPLAY: recorded under rules 9 by brakkafell 9.1.0, and this game "
                "(brakkafell 1.0.0) plays rules 1: replay it with brakkafell 9.1.0",
                5},
        Refusal{"replay file cut short",
                {"--replay", "REPLAY"},
                "brakkafell-match 1\ngame 1.0.0\nprompts 1\nplayers 2\nseed 5\nop 9 fi",
                "brakkafell: REPLAY: line 6: cut short (no end of line)",
                65},
        Refusal{"replay with computer seats",
                {"--replay", "/tmp/y", "--computer", "green"},
                "",
                "brakkafell: --computer cannot be given with --replay (the recording has its "
                "seats) (see brakkafell --help)",
                64},
        Refusal{"record and replay together",
                {"--record", "/tmp/x", "--replay", "/tmp/y"},
                "",
                "brakkafell: --record and --replay cannot be given together (see brakkafell "
                "--help)",
                64}));

}  // namespace
}  // namespace brakkafell::e2e
