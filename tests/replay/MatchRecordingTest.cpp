// The recorder and the playback around a real World on the headless GL
// context: what a played match writes, and a replay held to it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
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

// Fixed so that each match recorded by the fixture has the same seed. The header test spells it
// out as text, so the two change together.
constexpr std::uint32_t SEED = 1704067201;

// A test plays a scripted match into the file with record(), takes the text with fileText() and,
// after an edit if it needs one, hands it to replay(), which builds a fresh World from the text
// alone.
class MatchRecording : public testing::Test {
 protected:
  void SetUp() override {
    BRAKKAFELL_REQUIRE_GL(gl);
    path = testing::TempDir() + "match-recording-test-" + std::to_string(getpid()) + ".match";
  }
  void TearDown() override { std::remove(path.c_str()); }

  // Plays a two-player match from the script (operations by step count),
  // recording it, until game over.
  void record(const std::multimap<long long, MatchOperation>& script) {
    RecordingProblem problem;
    std::unique_ptr<MatchRecorder> recorder = MatchRecorder::create(path, std::nullopt, problem);
    ASSERT_TRUE(recorder) << problem.line;
    startOfRun();
    std::unique_ptr<World> world = WorldProbe::newSeeded(2, SEED);
    recorder->matchBegins(1, *world);
    // The end of the match shows as a call that exits counts. The cap of 10000 steps turns a match
    // that never ends into a failed check below instead of a hang.
    for (long long steps = 0; exits.calls() == 0 && steps < 10000; ++steps) {
      // A multimap keeps equal keys in the order they were added, so operations of one step are
      // performed as scripted.
      const auto [first, last] = script.equal_range(steps);
      for (auto it = first; it != last; ++it) {
        world->perform(it->second);
        recorder->operation(steps, it->second);
      }
      // Taken before the step, which may pass the turn. afterStep gets steps + 1, the number of
      // steps done by then; an operation at step 10 is performed after ten steps and before the
      // eleventh.
      const int previous = world->getCurrentPlayer();
      recorder->beforeStep(*world, steps);
      world->step();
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
    std::unique_ptr<World> world =
        WorldProbe::newSeeded(playback.recording().players, playback.recording().seed);
    // record() has already made exits count in the same test, so the end of the replay is a rise
    // over this number, not over zero.
    const int endsBefore = exits.calls();
    for (long long steps = 0; exits.calls() == endsBefore && steps < 10000; ++steps) {
      // Same order as in record(): the operations due, then beforeStep, the step and afterStep.
      // unfinished() is asked in between, so a recording that has run out stops the replay before
      // another step is made.
      while (const RecordedEvent* event = playback.nextDue(steps)) {
        world->perform(event->operation);
      }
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
    // 32 operations: 24 up-phi at steps 10 to 33, six down-power at 40 and two shots. The second
    // waits until 400, when the first turn has passed.
    std::multimap<long long, MatchOperation> script;
    for (int i = 0; i < 24; ++i) {
      script.emplace(10 + i, MatchOperation::UpPhi);
    }
    for (int i = 0; i < 6; ++i) {
      script.emplace(40, MatchOperation::DownPower);
    }
    script.emplace(50, MatchOperation::Fire);
    script.emplace(400, MatchOperation::Fire);
    return script;
  }

  // exits holds the address of console, so console has to be declared, and thus built, before it.
  HeadlessGL gl;
  ConsoleCapture console;
  CueRecorder cues;
  ExitRecorder exits{&console};
  std::string path;
};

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
  ASSERT_EQ(written.size(), 39u);
  EXPECT_EQ(written[0], "brakkafell-match 1");
  EXPECT_EQ(written[1], "game " BRAKKAFELL_VERSION);
  EXPECT_EQ(written[2], "prompts 1");
  EXPECT_EQ(written[3], "players 2");
  EXPECT_EQ(written[4], "seed 1704067201");
  EXPECT_EQ(written[5], "op 10 up-phi");
  EXPECT_EQ(written[29], "op 40 down-power");
  EXPECT_EQ(written[35], "op 50 fire");
  EXPECT_EQ(written[36].substr(0, 7), "turn 1 ");
  EXPECT_EQ(written[37], "op 400 fire");
  EXPECT_EQ(written[38].substr(0, 4), "end ");
  // The length of the step varies, so the word is found from the back: " over " is 6 characters
  // and the checksum 16, together 22.
  EXPECT_EQ(written[38].substr(written[38].size() - 22, 6), " over ");
}

TEST_F(MatchRecording, AReplayOfTheFileGoesThroughToTheEnd) {
  record(twoTurns());
  EXPECT_EQ(replay(fileText()), std::nullopt);
}

TEST_F(MatchRecording, AChangedChecksumStopsTheReplayAtItsTurn) {
  record(twoTurns());
  std::vector<std::string> written = lines(fileText());
  std::string& turn = written[36];
  // Swaps the last digit for another valid one, so that the reader accepts the line and the
  // playback has to notice.
  turn.back() = turn.back() == '0' ? '1' : '0';
  std::string text;
  for (const std::string& line : written) {
    text += line + "\n";
  }
  const std::optional<RecordingProblem> problem = replay(text);
  ASSERT_TRUE(problem);
  // Cuts the step out of the turn line: it starts at 7, after "turn 1 ", and ends at the next
  // space, so "turn 1 70 ..." gives 70.
  EXPECT_EQ(problem->line, "brakkafell: the replay differs from the recording in turn 1 (at step " +
                               written[36].substr(7, written[36].find(' ', 7) - 7) + ")");
  EXPECT_EQ(problem->status, REPLAY_DIFFERS_STATUS);
}

TEST_F(MatchRecording, AShotFiredLaterPassesTheTurnAtAnotherStep) {
  record(twoTurns());
  std::string text = fileText();
  const std::size_t fire = text.find("op 50 fire");
  ASSERT_NE(fire, std::string::npos);
  // Step 51 still lies between 40 and 400, so the file stays in order and readable; only the
  // course of the match changes.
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
  for (std::size_t i = 0; i < 37; ++i) {
    text += written[i] + "\n";
  }
  const std::optional<RecordingProblem> problem = replay(text);
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->line, "brakkafell: the recording ends at step " +
                               written[36].substr(7, written[36].find(' ', 7) - 7) +
                               ", before the match is over");
  EXPECT_EQ(problem->status, RECORDING_UNFINISHED_STATUS);
}

TEST(MatchRecorder, WritesTheComputerSeatsAsOneField) {
  const std::string path = testing::TempDir() + "computer-" + std::to_string(getpid()) + ".match";
  RecordingProblem problem;
  // The space and the newline each come out as ?, since the first would split the field and the
  // second the line. create() alone has written the lines: no match begins here, and the recorder
  // is gone before the file is read.
  ASSERT_TRUE(MatchRecorder::create(path, std::string("green:2,blue 3\n"), problem))
      << problem.line;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "brakkafell-match 1\ngame " BRAKKAFELL_VERSION "\ncomputer green:2,blue?3?\n");
  std::remove(path.c_str());
}

TEST(MatchRecorder, AFileThatCannotBeCreatedOrWrittenIsStatus73) {
  RecordingProblem problem;
  EXPECT_FALSE(MatchRecorder::create("no/such/folder/x.match", std::nullopt, problem));
  EXPECT_EQ(problem.line,
            "brakkafell: cannot create the record file no/such/folder/x.match: No such file or "
            "directory");
  EXPECT_EQ(problem.status, UNWRITABLE_RECORDING_STATUS);

  // /dev/full opens but refuses writes with "no space left", so it reaches the write error, not
  // the open error above.
  EXPECT_FALSE(MatchRecorder::create("/dev/full", std::string("1:2"), problem));
  EXPECT_EQ(problem.line,
            "brakkafell: cannot write the record file /dev/full: No space left on device");
  EXPECT_EQ(problem.status, UNWRITABLE_RECORDING_STATUS);
}

}  // namespace
}  // namespace brakkafell::test
