// The recorder and the playback around a real World on the headless GL
// context: what a played match writes, and a replay held to it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "WorldProbe.h"
#include "WorldTestSupport.h"
#include "replay/MatchPlayback.h"
#include "replay/MatchRecorder.h"
#include "replay/RecordingReader.h"
#include "replay/ReplayStatus.h"

namespace brakkafell::test {
namespace {

// The header test expects this number as text in "seed 1704067201", so the two change together.
constexpr std::uint32_t SEED = 1704067201;

// record() plays a script on a World and leaves the file behind. fileText() reads it back, and
// replay() plays that text, changed or not, on a second World built from the text's own header.
class MatchRecording : public testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    // The process id keeps test processes that run at the same time from writing to one file.
    path = testing::TempDir() + "match-recording-test-" + std::to_string(getpid()) + ".match";
  }
  void TearDown() override { std::remove(path.c_str()); }

  // Plays a two-player match from the script (operations by step count),
  // recording it, until game over or until the window is closed at closeAt.
  void record(const std::multimap<long long, MatchOperation>& script,
              std::optional<long long> closeAt = std::nullopt) {
    // An ASSERT returns from the function it stands in, so this helper must return void, and a
    // failure here ends record() but not the test that called it.
    RecordingProblem problem;
    std::unique_ptr<MatchRecorder> recorder = MatchRecorder::create(path, std::nullopt, 0, problem);
    ASSERT_TRUE(recorder) << problem.line;
    startOfRun();
    std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
    // The file has no prompts, players or seed line after create() alone. The 1 is the count that
    // the file shows as "prompts 1".
    recorder->matchBegins(1, *world);
    // steps is the number of steps already taken. The limit of 10000 ends a match that never
    // exits, and the check for one exit after the loop then fails.
    for (long long steps = 0; exits.calls() == 0 && steps < 10000; ++steps) {
      // A multimap keeps equal keys in insertion order, so operations that share a step reach the
      // World and the file in script order. An operation at 50 comes after 50 steps and before the
      // next one.
      const auto [first, last] = script.equal_range(steps);
      for (auto it = first; it != last; ++it) {
        world->perform(it->second);
        recorder->operation(steps, it->second);
      }
      // An empty closeAt equals no step count. The operations of the closing step are already
      // recorded and its step is not taken, so closing at 200 means 200 steps played.
      if (closeAt == steps) {
        recorder->windowClosed(*world, steps);
        ASSERT_FALSE(recorder->failure());
        return;
      }
      // Read before the step, because step() can pass the turn and the World then no longer tells
      // who had it.
      const int previous = world->getCurrentPlayer();
      recorder->beforeStep(*world, steps);
      world->step();
      // The count includes the step just taken, so a turn that passes in the very first step is at
      // step 1. The reader refuses a turn at step 0.
      recorder->afterStep(*world, steps + 1, previous);
    }
    ASSERT_EQ(exits.calls(), 1);
    ASSERT_FALSE(recorder->failure());
  }

  std::string fileText() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // Replays the text against a new World; the first problem, if any.
  std::optional<RecordingProblem> replay(const std::string& text) {
    RecordingReader::Result read = RecordingReader::fromText("test.match", text);
    if (!read.recording) {
      return read.problem;
    }
    MatchPlayback playback(std::move(*read.recording));
    startOfRun();
    // Players and seed come from the recording and not from the test's constants, so the header
    // decides how the replay starts.
    std::unique_ptr<World> world =
        WorldProbe::newSeeded(playback.recording().players, playback.recording().seed);
    // record() has already counted an exit in the same test, and replay() may run several times,
    // so the end is a count that differs from this one, not from zero.
    const int endsBefore = exits.calls();
    for (long long steps = 0; exits.calls() == endsBefore && steps < 10000; ++steps) {
      // The order is that of record(): what is due at this count first, then the step. The loop
      // ends only at null, so nextDue() has to move on from call to call. Kinds such as Help ask
      // nothing of the World.
      while (const RecordedEvent* event = playback.nextDue(steps)) {
        // No step follows a closed window, so the replay ends here with what closed() finds:
        // nothing if the checksum agrees.
        if (event->kind == RecordedEvent::Kind::Closed) {
          return playback.closed(*world, *event);
        }
        if (event->kind == RecordedEvent::Kind::Operation) {
          world->perform(event->operation);
        }
      }
      // Asked only after the due events are handed out, so that the last operation of a recording
      // without an end still reaches the World.
      if (auto problem = playback.unfinished(steps)) {
        return problem;
      }
      const int previous = world->getCurrentPlayer();
      if (auto problem = playback.beforeStep(*world, steps)) {
        return problem;
      }
      world->step();
      if (auto problem = playback.afterStep(*world, steps + 1, previous)) {
        return problem;
      }
    }
    return std::nullopt;
  }

  // Red lobs a weak shell onto the ground; Green drops one on itself.
  std::multimap<long long, MatchOperation> twoTurns() const {
    // One up-phi at each step from 10 to 33, six down-power together at 40, and two shots make 32
    // operations. The tests find lines by index, so a change here moves the indexes they use.
    std::multimap<long long, MatchOperation> script;
    for (int i = 0; i < 24; ++i) {
      script.emplace(10 + i, MatchOperation::UpPhi);
    }
    for (int i = 0; i < 6; ++i) {
      script.emplace(40, MatchOperation::DownPower);
    }
    script.emplace(50, MatchOperation::Fire);
    // Late enough for turn 1 to have passed, so that the turn's line stands between the two shots.
    script.emplace(400, MatchOperation::Fire);
    return script;
  }

  HeadlessGL gl;
  ConsoleCapture console;
  CueRecorder cues;
  // Takes the address of console, which must therefore be declared first: members are constructed
  // in this order and destroyed in reverse.
  ExitRecorder exits{&console};
  std::string path;
};

// getline drops the line ends, so "a\nb\n" gives two lines and no empty third. A missing last line
// end does not show here.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    out.push_back(line);
  }
  return out;
}

TEST_F(MatchRecording, WritesTheHeaderEveryOperationTheTurnsAndTheEnd) {
  record(twoTurns());
  const std::vector<std::string> written = lines(fileText());
  // Six header lines, 32 operations, one turn and the end. Index 6 to 29 is up-phi, 30 to 35
  // down-power, 36 the first shot, 37 the turn, 38 the second shot and 39 the end.
  ASSERT_EQ(written.size(), 40u);
  EXPECT_EQ(written[0], "brakkafell-match 2");
  EXPECT_EQ(written[1], "game " BRAKKAFELL_VERSION);
  EXPECT_EQ(written[2], "rules 1");
  EXPECT_EQ(written[3], "prompts 1");
  EXPECT_EQ(written[4], "players 2");
  EXPECT_EQ(written[5], "seed 1704067201");
  EXPECT_EQ(written[6], "op 10 up-phi");
  EXPECT_EQ(written[30], "op 40 down-power");
  EXPECT_EQ(written[36], "op 50 fire");
  EXPECT_EQ(written[37].substr(0, 7), "turn 1 ");
  EXPECT_EQ(written[38], "op 400 fire");
  EXPECT_EQ(written[39].substr(0, 4), "end ");
  // " over " has 6 characters and the checksum 16, so the word starts 22 from the back, however
  // many digits the step has.
  EXPECT_EQ(written[39].substr(written[39].size() - 22, 6), " over ");
}

TEST_F(MatchRecording, AReplayOfTheFileGoesThroughToTheEnd) {
  record(twoTurns());
  EXPECT_EQ(replay(fileText()), std::nullopt);
}

TEST_F(MatchRecording, AChangedChecksumStopsTheReplayAtItsTurn) {
  record(twoTurns());
  std::vector<std::string> written = lines(fileText());
  std::string& turn = written[37];
  // '0' becomes '1' and any other digit '0'. That is a change in each case and still a valid
  // digit, so the reader takes the line and the replay has to find the difference.
  turn.back() = turn.back() == '0' ? '1' : '0';
  std::string text;
  for (const std::string& line : written) {
    text += line + "\n";
  }
  const std::optional<RecordingProblem> problem = replay(text);
  ASSERT_TRUE(problem);
  // The step runs from index 7 to the next space: in "turn 1 512 HEX" that space is at 10, and 10
  // - 7 = 3 characters give "512".
  EXPECT_EQ(problem->line, "brakkafell: the replay differs from the recording in turn 1 (at step " +
                               written[37].substr(7, written[37].find(' ', 7) - 7) + ")");
  EXPECT_EQ(problem->status, REPLAY_DIFFERS_STATUS);
}

TEST_F(MatchRecording, AShotFiredLaterPassesTheTurnAtAnotherStep) {
  record(twoTurns());
  std::string text = fileText();
  const std::size_t fire = text.find("op 50 fire");
  ASSERT_NE(fire, std::string::npos);
  // Only the shot moves. The turn's line keeps its old step, which the replay no longer meets.
  text.replace(fire, 10, "op 51 fire");
  const std::optional<RecordingProblem> problem = replay(text);
  ASSERT_TRUE(problem);
  EXPECT_NE(problem->line.find("differs from the recording in turn 1"), std::string::npos)
      << problem->line;
}

TEST_F(MatchRecording, AKilledMatchReplaysToItsLastLine) {
  record(twoTurns());
  const std::vector<std::string> written = lines(fileText());
  std::string text;
  // The first 38 lines end with turn 1, so the second shot and the end are gone, and the problem
  // must name the step of that turn.
  for (std::size_t i = 0; i < 38; ++i) {
    text += written[i] + "\n";
  }
  const std::optional<RecordingProblem> problem = replay(text);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->line, "brakkafell: the recording ends at step " +
                               written[37].substr(7, written[37].find(' ', 7) - 7) +
                               ", before the match is over");
  EXPECT_EQ(problem->status, RECORDING_UNFINISHED_STATUS);
}

// A line's fields, and the one that is the step: "turn 1 512 HEX" and
// "end 900 over HEX".
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string field; in >> field;) {
    fields.push_back(field);
  }
  return fields;
}

std::size_t stepField(const std::vector<std::string>& fields) {
  return fields[0] == "turn" ? 2 : 1;
}

long long stepOf(const std::string& line) {
  const std::vector<std::string> fields = fieldsOf(line);
  return std::stoll(fields[stepField(fields)]);
}

std::string withStep(const std::string& line, long long step) {
  std::vector<std::string> fields = fieldsOf(line);
  fields[stepField(fields)] = std::to_string(step);
  std::string out;
  for (const std::string& field : fields) {
    // One space between fields and none in front, since the reader refuses an empty field.
    out += (out.empty() ? "" : " ") + field;
  }
  return out;
}

std::string withOtherChecksum(std::string line) {
  line.back() = line.back() == '0' ? '1' : '0';
  return line;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The last line needs its line end too, or the reader refuses it as cut short.
    text += line + "\n";
  }
  return text;
}

std::string differsAt(int turn, long long step) {
  return "brakkafell: the replay differs from the recording in turn " + std::to_string(turn) +
         " (at step " + std::to_string(step) + ")";
}

// Each line of the recorded match changed in one way, and where the replay
// must stop: the turn and the step it names.
TEST_F(MatchRecording, AChangedTurnOrEndStopsTheReplayWhereItDiffers) {
  record(twoTurns());
  const std::vector<std::string> written = lines(fileText());
  const std::size_t turnLine = 37;
  const std::size_t endLine = 39;
  const long long turnStep = stepOf(written[turnLine]);
  const long long endStep = stepOf(written[endLine]);
  // Steps move by one only, which keeps the lines in order: the turn between the shots at 50 and
  // 400, the end after 400. The reader would refuse a step that goes back before any replay. A
  // difference at the end is in turn 2, because turn 1 has passed.
  const struct {
    const char* what;
    std::size_t line;
    std::string changed;
    std::string problem;
  } cases[] = {
      // The turn passes in the replay one step before the file has it.
      {"a turn recorded late", turnLine, withStep(written[turnLine], turnStep + 1),
       differsAt(1, turnStep)},
      // The file's turn is due and the replay's has not passed.
      {"a turn recorded early", turnLine, withStep(written[turnLine], turnStep - 1),
       differsAt(1, turnStep - 1)},
      {"the end's checksum", endLine, withOtherChecksum(written[endLine]), differsAt(2, endStep)},
      {"an end recorded early", endLine, withStep(written[endLine], endStep - 1),
       differsAt(2, endStep - 1)},
  };
  for (const auto& c : cases) {
    // A new copy for each case, so that the text holds one difference at a time.
    std::vector<std::string> text = written;
    text[c.line] = c.changed;
    const std::optional<RecordingProblem> problem = replay(joined(text));
    ASSERT_TRUE(problem) << c.what;
    EXPECT_EQ(problem->line, c.problem) << c.what;
    EXPECT_EQ(problem->status, REPLAY_DIFFERS_STATUS) << c.what;
  }
}

TEST_F(MatchRecording, AClosedWindowIsRecordedAtItsStepAndHeldToItsChecksum) {
  const long long closeAt = 200;
  record(twoTurns(), closeAt);
  std::vector<std::string> written = lines(fileText());
  // By step 200 turn 1 has passed and the shot at 400 is not reached: 6 header lines, 31
  // operations, the turn and the end.
  ASSERT_EQ(written.size(), 39u);
  EXPECT_EQ(written.back().substr(0, 15), "end 200 closed ") << written.back();
  EXPECT_EQ(stepOf(written.back()), closeAt);
  EXPECT_EQ(replay(joined(written)), std::nullopt);

  written.back() = withOtherChecksum(written.back());
  const std::optional<RecordingProblem> problem = replay(joined(written));
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->line, differsAt(2, closeAt));
}

// What create() is given and the header it must write. A pace of 0 stands for none.
struct RecordedHeader {
  const char* what;
  std::optional<std::string> computer;
  int pace;
  std::string text;  // after "game VERSION\nrules 1\n"
  int version;
};

void PrintTo(const RecordedHeader& header, std::ostream* os) {
  *os << header.what;
}

class MatchRecorderHeader : public testing::TestWithParam<RecordedHeader> {};

// The computer seats as one field; the pace only when not 0, and then in the
// version that has pace lines, so that a file without one stays as older
// games wrote and read it.
TEST_P(MatchRecorderHeader, WritesTheSeatsAndThePaceOnlyWhenGiven) {
  const RecordedHeader& header = GetParam();
  const std::string path = testing::TempDir() + "header-" + std::to_string(getpid()) + ".match";
  RecordingProblem problem;
  // The recorder is a temporary, gone at the end of this statement, so the text read below is what
  // create() alone wrote.
  ASSERT_TRUE(MatchRecorder::create(path, header.computer, header.pace, problem)) << problem.line;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "brakkafell-match " + std::to_string(header.version) +
                            "\ngame " BRAKKAFELL_VERSION "\nrules 1\n" + header.text);
  std::remove(path.c_str());
}

// In "green:2,blue 3\n" the space and the line end each become '?', which keeps the value one
// field on one line.
INSTANTIATE_TEST_SUITE_P(Table, MatchRecorderHeader,
                         testing::Values(RecordedHeader{"plain", std::nullopt, 0, "", 2},
                                         RecordedHeader{"computer", std::string("green:2,blue 3\n"),
                                                        0, "computer green:2,blue?3?\n", 2},
                                         RecordedHeader{"paced", std::nullopt, 60, "pace 60\n", 3},
                                         RecordedHeader{"computer and fastest pace",
                                                        std::string("blue"), 100000,
                                                        "computer blue\npace 100000\n", 3}),
                         [](const testing::TestParamInfo<RecordedHeader>& row) {
                           std::string name = row.param.what;
                           for (char& c : name) {
                             // GoogleTest takes letters, digits and underscores in a name, so
                             // spaces become '_'. The cast keeps a negative char from isalnum,
                             // where it would be undefined.
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// A file that can take no more (here the process's file-size limit, which
// lets the write that crosses it put down only part of its line) keeps its
// whole lines and none of the cut one.
TEST(MatchRecorder, AWriteThatFailsLeavesOnlyWholeLines) {
  const std::string path = testing::TempDir() + "recorder-full-" + std::to_string(getpid());
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // SIGXFSZ ends the process by default. With it ignored, the write fails with an error that the
  // recorder can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  const std::size_t room = 100;
  rlimit limit = before;
  // Only the soft limit goes down. A process without privileges could not raise the hard one
  // again, and the limit has to be restored below.
  limit.rlim_cur = room;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  RecordingProblem problem;
  std::unique_ptr<MatchRecorder> recorder = MatchRecorder::create(path, std::nullopt, 0, problem);
  int written = 0;
  // The limit holds for the whole process, so no ASSERT may return before it is restored. A null
  // recorder skips the loop and is reported afterwards, and 100 rounds are the most if no write
  // fails.
  for (; recorder && !recorder->failure() && written < 100; ++written) {
    recorder->operation(written, MatchOperation::DownTheta);
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  ASSERT_TRUE(recorder) << problem.line;
  ASSERT_TRUE(recorder->failure());
  EXPECT_EQ(recorder->failure()->line,
            "brakkafell: cannot write the record file " + path + ": File too large");
  EXPECT_EQ(recorder->failure()->status, UNWRITABLE_RECORDING_STATUS);

  const auto fileText = [&path] {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string kept = fileText();
  ASSERT_FALSE(kept.empty());
  EXPECT_LE(kept.size(), room);
  EXPECT_EQ(kept.back(), '\n');
  // The operations that fit, each whole: up to the last one whose end fits.
  const std::string header = "brakkafell-match 2\ngame " BRAKKAFELL_VERSION "\nrules 1\n";
  std::string expected = header;
  for (int i = 0;; ++i) {
    const std::string line = "op " + std::to_string(i) + " down-theta\n";
    if (expected.size() + line.size() > room) {
      break;
    }
    expected += line;
  }
  EXPECT_EQ(kept, expected);
  // Nothing more is written once a write has failed.
  recorder->operation(written, MatchOperation::DownTheta);
  // The limit is lifted by now and the file could grow, so an unchanged text shows that the
  // recorder itself held back.
  EXPECT_EQ(fileText(), expected);
  std::remove(path.c_str());
}

TEST(MatchRecorder, RefusesWhatIsNotANewOrRegularFileWithStatus73) {
  // A FIFO with no reader would block the open; one with a reader, a device
  // or a folder is no file to keep a match in.
  const std::string fifo = testing::TempDir() + "recorder-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {"no/such/folder/x.match", "No such file or directory"},
      {"/dev/full", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {fifo, "not a regular file"},
      {testing::TempDir(), "not a regular file"},
  };
  // EXPECT and not ASSERT, so that one failing case does not hide the others and the FIFO is
  // removed at the end.
  for (const auto& c : cases) {
    RecordingProblem problem;
    EXPECT_FALSE(MatchRecorder::create(c.path, std::nullopt, 0, problem));
    EXPECT_EQ(problem.line, "brakkafell: cannot create the record file " + c.path + ": " + c.why);
    EXPECT_EQ(problem.status, UNWRITABLE_RECORDING_STATUS);
  }
  std::remove(fifo.c_str());
}

}  // namespace
}  // namespace brakkafell::test
