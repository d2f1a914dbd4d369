/*
 * Feeds recorded matches to RecordingReader, mostly as text and in a few tests as files, and
 * checks that the result is either a Recording or a problem with one line and a status. Accepted
 * texts are checked field by field. Refused ones are mostly rows of a table that one parameterised
 * test runs through, comparing the message exactly. The other tests cover the size and count
 * limits, recordings of other rules and paths that cannot be read. Many texts build on the shared
 * header, so its number of lines is part of the expected messages.
 */
#include "replay/RecordingReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "replay/MatchRules.h"
#include "replay/RecordingFormat.h"
#include "replay/ReplayStatus.h"

namespace brakkafell {
namespace {

using Kind = RecordedEvent::Kind;

const std::string HEADER =
    "brakkafell-match 1\n"
    "game 1.0.0\n"
    "prompts 1\n"
    "players 2\n"
    "seed 1704067201\n";
// Sixteen lower-case hexadecimal digits, the one form of checksum that the reader takes.
const std::string SUM = "0123456789abcdef";

TEST(RecordingReader, ReadsEveryKindOfLine) {
  // The steps also follow the pause rules: paused at 15, one single step allows the count to reach
  // 16, and there the game resumes. Lines may share a step, as the operation and the help line at
  // 14 do.
  const std::string text =
      "brakkafell-match 1\n"
      "game 1.0.0\n"
      "computer 1:2,3\n"
      "prompts 3\n"
      "players 4\n"
      "seed 4294967295\n"
      "op 10 up-theta\n"
      "op 10 down-theta\n"
      "op 11 up-phi\n"
      "op 12 down-phi\n"
      "op 13 up-power\n"
      "op 14 down-power\n"
      "help 14\n"
      "op 15 pause\n"
      "op 15 step\n"
      "op 16 resume\n"
      "op 17 fire\n"
      "turn 1 70 " +
      SUM +
      "\n"
      "end 99 over fedcba9876543210\n";
  const RecordingReader::Result read = RecordingReader::fromText("good", text);
  ASSERT_TRUE(read.recording) << read.problem.line;
  const Recording& r = *read.recording;
  EXPECT_EQ(r.formatVersion, 1);
  EXPECT_EQ(r.gameVersion, "1.0.0");
  EXPECT_EQ(r.computer, "1:2,3");
  EXPECT_EQ(r.prompts, 3);
  EXPECT_EQ(r.players, 4);
  // The largest seed that fits in 32 bits. The table of refused files has the next one,
  // 4294967296.
  EXPECT_EQ(r.seed, 4294967295u);
  // Eleven operations and help lines, then the turn and the end. Index 0 to 5 are the six aiming
  // keys, 6 is help, 7 to 10 are pause, step, resume and fire, 11 is the turn and 12 the end.
  ASSERT_EQ(r.events.size(), 13u);
  EXPECT_EQ(r.events[0].kind, Kind::Operation);
  EXPECT_EQ(r.events[0].operation, MatchOperation::UpTheta);
  EXPECT_EQ(r.events[6].kind, Kind::Help);
  EXPECT_EQ(r.events[6].step, 14);
  EXPECT_EQ(r.events[8].operation, MatchOperation::Step);
  EXPECT_EQ(r.events[11].kind, Kind::Turn);
  EXPECT_EQ(r.events[11].turn, 1);
  EXPECT_EQ(r.events[11].step, 70);
  EXPECT_EQ(r.events[11].checksum, 0x0123456789abcdefULL);
  EXPECT_EQ(r.events[12].kind, Kind::Over);
  EXPECT_EQ(r.events[12].checksum, 0xfedcba9876543210ULL);
  EXPECT_TRUE(r.finished());
}

TEST(RecordingReader, TakesAMatchThatStopsAnywhereInItsBody) {
  // What a killed match leaves: complete lines up to the last one.
  for (const std::string& text :
       {HEADER, HEADER + "op 5 fire\n", HEADER + "op 5 fire\nturn 1 60 " + SUM + "\n"}) {
    const RecordingReader::Result read = RecordingReader::fromText("killed", text);
    ASSERT_TRUE(read.recording) << read.problem.line;
    EXPECT_FALSE(read.recording->finished());
  }
}

TEST(RecordingReader, TakesTheInputEndingAtThePromptAndAClosedWindow) {
  // The input ended while the game was still asking, so this end stands where the players line
  // would be. The players stay 0 and no seed is needed.
  const RecordingReader::Result ended = RecordingReader::fromText(
      "ended", "brakkafell-match 1\ngame 1.0.0\nprompts 2\nend 0 input-ended\n");
  ASSERT_TRUE(ended.recording) << ended.problem.line;
  EXPECT_EQ(ended.recording->players, 0);
  EXPECT_EQ(ended.recording->prompts, 2);
  EXPECT_TRUE(ended.recording->finished());

  const RecordingReader::Result closed =
      RecordingReader::fromText("closed", HEADER + "end 40 closed " + SUM + "\n");
  ASSERT_TRUE(closed.recording) << closed.problem.line;
  EXPECT_EQ(closed.recording->events.back().kind, Kind::Closed);
}

TEST(RecordingReader, ReadsTheRulesOfAVersion2FileAndTakesVersion1AsTheFirstRules) {
  const RecordingReader::Result second = RecordingReader::fromText(
      "second", "brakkafell-match 2\ngame 1.0.0\nrules 1\nprompts 1\nplayers 2\nseed 7\n");
  ASSERT_TRUE(second.recording) << second.problem.line;
  EXPECT_EQ(second.recording->formatVersion, 2);
  EXPECT_EQ(second.recording->rules, 1);
  // The header has no rules line, so the number has to come from the reader itself.
  const RecordingReader::Result first = RecordingReader::fromText("first", HEADER);
  ASSERT_TRUE(first.recording) << first.problem.line;
  EXPECT_EQ(first.recording->rules, MatchRules::FIRST);
}

// The pace the match ran at, from the version that has pace lines; a file
// that does not say has pace 0.
TEST(RecordingReader, ReadsThePaceOfAVersion3FileAndNoneElse) {
  struct Case {
    std::string header;
    int pace;
  };
  // The rows hold both ends of the range, 1 and 100000, and a pace with and without the computer
  // line, which has to come before it. The last three have no pace line, one for each format
  // version.
  for (const Case& c : {
           Case{"brakkafell-match 3\ngame 1.0.0\nrules 1\ncomputer blue\npace 60\n", 60},
           Case{"brakkafell-match 3\ngame 1.0.0\nrules 1\npace 100000\n", 100000},
           Case{"brakkafell-match 3\ngame 1.0.0\nrules 1\npace 1\n", 1},
           Case{"brakkafell-match 3\ngame 1.0.0\nrules 1\n", 0},
           Case{"brakkafell-match 2\ngame 1.0.0\nrules 1\n", 0},
           Case{"brakkafell-match 1\ngame 1.0.0\n", 0},
       }) {
    const RecordingReader::Result read =
        RecordingReader::fromText("paced", c.header + "prompts 1\nplayers 2\nseed 7\n");
    ASSERT_TRUE(read.recording) << c.header << read.problem.line;
    EXPECT_EQ(read.recording->pace, c.pace) << c.header;
    EXPECT_EQ(read.recording->players, 2);
  }
}

// Under other rules the same keys could play another match: refused before
// anything of it is played, with its own status and the game that plays it.
TEST(RecordingReader, RefusesARecordingOfOtherRulesNamingTheGameThatPlaysIt) {
  // The text stops right after its rules line. Its header is incomplete, so the refusal has to
  // come at the rules, before the reader misses the lines that should follow.
  const std::string later =
      "brakkafell-match 2\ngame 1.4.0\nrules " + std::to_string(MatchRules::CURRENT + 1) + "\n";
  const RecordingReader::Result read = RecordingReader::fromText("later.match", later);
  EXPECT_FALSE(read.recording);
  // The version named twice is that of the file's game line, while BRAKKAFELL_VERSION is the game
  // that refuses.
  EXPECT_EQ(
      read.problem.line,
      "brakkafell: later.match: recorded under rules " + std::to_string(MatchRules::CURRENT + 1) +
          " by brakkafell 1.4.0, and this game (brakkafell " + BRAKKAFELL_VERSION ") plays rules " +
          std::to_string(MatchRules::CURRENT) + ": replay it with brakkafell 1.4.0");
  EXPECT_EQ(read.problem.status, OTHER_RULES_STATUS);
}

// A version of any length the line allows still makes a short refusal.
TEST(RecordingReader, CutsALongVersionInTheRefusalOfOtherRules) {
  // "1." and MAX_TEXT - 2 letters make a version of exactly MAX_TEXT characters.
  const std::string version = "1." + std::string(RecordingFormat::MAX_TEXT - 2, 'Z');
  const RecordingReader::Result read =
      RecordingReader::fromText("long.match", "brakkafell-match 2\ngame " + version + "\nrules " +
                                                  std::to_string(MatchRules::CURRENT + 1) + "\n");
  EXPECT_FALSE(read.recording);
  EXPECT_EQ(read.problem.status, OTHER_RULES_STATUS);
  EXPECT_LT(read.problem.line.size(), 300u);
  // The first 40 characters of the version stay and "..." stands for the rest.
  EXPECT_NE(read.problem.line.find("by brakkafell " + version.substr(0, 40) + "..."),
            std::string::npos)
      << read.problem.line;
}

// A text the reader must refuse and the words it must use. The name and the status are the same
// for all rows, so the test adds them.
struct BadFile {
  const char* what;
  std::string text;
  std::string line;  // after "brakkafell: bad.match: "
};

// GoogleTest finds this function through the parameter's type and shows the row's name in a
// failure, where it would otherwise print the bytes of the object.
void PrintTo(const BadFile& bad, std::ostream* os) {
  *os << bad.what;
}

class RecordingReaderRefuses : public testing::TestWithParam<BadFile> {};

// The line is compared as a whole, so a change to a message in the reader needs the same change in
// the table.
TEST_P(RecordingReaderRefuses, WithOneLineAndStatus65) {
  const BadFile& bad = GetParam();
  const RecordingReader::Result read = RecordingReader::fromText("bad.match", bad.text);
  EXPECT_FALSE(read.recording);
  EXPECT_EQ(read.problem.line, "brakkafell: bad.match: " + bad.line);
  EXPECT_EQ(read.problem.status, BAD_RECORDING_STATUS);
}

// The lines before a version 3 file's pace.
const std::string PACED = "brakkafell-match 3\ngame 1.0.0\nrules 1\n";

// "op 1 " and 300 letters make 305 characters, well past the 256 that a line may have.
const std::string LONG_LINE = "op 1 " + std::string(300, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Table, RecordingReaderRefuses,
    testing::Values(
        BadFile{"empty", "", "empty, not a recorded match"},
        BadFile{"another format", "some-other-format 1\n",
                "line 1: not a recorded match (the first line is not \"brakkafell-match "
                "VERSION\")"},
        BadFile{"a picture", "BM6\x0c\x03\n", "line 1: a character that is not printable text"},
        BadFile{"newer version", "brakkafell-match 4\ngame 2.0.0\n",
                "line 1: format version 4 is newer than this game plays (3)"},
        BadFile{"pace zero", PACED + "pace 0\n",
                "line 4: expected \"pace STEPS\" with steps a second from 1 to 100000"},
        BadFile{"pace past the fastest", PACED + "pace 100001\n",
                "line 4: expected \"pace STEPS\" with steps a second from 1 to 100000"},
        BadFile{"pace with a leading zero", PACED + "pace 060\n",
                "line 4: expected \"pace STEPS\" with steps a second from 1 to 100000"},
        BadFile{"negative pace", PACED + "pace -60\n",
                "line 4: expected \"pace STEPS\" with steps a second from 1 to 100000"},
        BadFile{"pace in words", PACED + "pace fast\n",
                "line 4: expected \"pace STEPS\" with steps a second from 1 to 100000"},
        BadFile{"huge pace", PACED + "pace 99999999999999999999999\n",
                "line 4: expected \"pace STEPS\" with steps a second from 1 to 100000"},
        BadFile{"pace without steps", PACED + "pace\n",
                "line 4: expected \"prompts COUNT\" with a count from 1 to 100000"},
        BadFile{"pace in version 2", "brakkafell-match 2\ngame 1.0.0\nrules 1\npace 60\n",
                "line 4: a pace line in a file of format version 2 (pace lines came with "
                "version 3)"},
        BadFile{"pace twice", PACED + "pace 60\npace 60\n",
                "line 5: expected \"prompts COUNT\" with a count from 1 to 100000"},
        BadFile{"pace before the computer seats", PACED + "pace 60\ncomputer blue\n",
                "line 5: expected \"prompts COUNT\" with a count from 1 to 100000"},
        BadFile{"pace after the prompts", PACED + "prompts 1\npace 60\n",
                "line 5: expected \"players COUNT\" with a count from 2 to 8"},
        BadFile{"pace in the match", HEADER + "pace 60\n",
                "line 6: not a line of a match (op, help, turn or end)"},
        BadFile{"no rules line", "brakkafell-match 2\ngame 1.0.0\nprompts 1\n",
                "line 3: expected \"rules NUMBER\" with a number from 1 to 1000000"},
        BadFile{"rules zero", "brakkafell-match 2\ngame 1.0.0\nrules 0\n",
                "line 3: expected \"rules NUMBER\" with a number from 1 to 1000000"},
        BadFile{"version zero", "brakkafell-match 0\n",
                "line 1: a format version that is not a whole number from 1"},
        BadFile{"version with a sign", "brakkafell-match +1\n",
                "line 1: a format version that is not a whole number from 1"},
        BadFile{"no game line", "brakkafell-match 1\nprompts 1\n",
                "line 2: expected \"game VERSION\""},
        BadFile{"header cut short", "brakkafell-match 1\ngame 1.0.0\nprompts 1\n",
                "line 3: the file ends before its header is complete"},
        BadFile{"last line cut short", HEADER + "op 12 fi", "line 6: cut short (no end of line)"},
        BadFile{"carriage returns", "brakkafell-match 1\r\n",
                "line 1: a character that is not printable text"},
        BadFile{"two spaces", "brakkafell-match  1\n", "line 1: an empty field (a space too many)"},
        BadFile{"trailing space", HEADER + "op 3 fire \n",
                "line 6: an empty field (a space too many)"},
        BadFile{"one player", "brakkafell-match 1\ngame 1.0.0\nprompts 1\nplayers 1\n",
                "line 4: expected \"players COUNT\" with a count from 2 to 8"},
        BadFile{"nine players", "brakkafell-match 1\ngame 1.0.0\nprompts 1\nplayers 9\n",
                "line 4: expected \"players COUNT\" with a count from 2 to 8"},
        BadFile{"no prompt", "brakkafell-match 1\ngame 1.0.0\nprompts 0\n",
                "line 3: expected \"prompts COUNT\" with a count from 1 to 100000"},
        BadFile{"seed past 32 bits",
                "brakkafell-match 1\ngame 1.0.0\nprompts 1\nplayers 2\nseed 4294967296\n",
                "line 5: expected \"seed SECOND\" with a seed from 0 to 4294967295"},
        BadFile{"negative seed", "brakkafell-match 1\ngame 1.0.0\nprompts 1\nplayers 2\nseed -1\n",
                "line 5: expected \"seed SECOND\" with a seed from 0 to 4294967295"},
        BadFile{"leading zero", HEADER + "op 007 fire\n",
                "line 6: a step that is not a whole number from 0 to 1000000000000"},
        BadFile{"step out of range", HEADER + "op 1000000000001 fire\n",
                "line 6: a step that is not a whole number from 0 to 1000000000000"},
        BadFile{"huge number", HEADER + "op 99999999999999999999999999 fire\n",
                "line 6: a step that is not a whole number from 0 to 1000000000000"},
        BadFile{"unknown operation", HEADER + "op 3 jump\n",
                "line 6: an unknown operation \"jump\""},
        BadFile{"camera key", HEADER + "op 3 zoom-in\n",
                "line 6: an unknown operation \"zoom-in\""},
        BadFile{"unknown line", HEADER + "drag 3 4\n",
                "line 6: not a line of a match (op, help, turn or end)"},
        BadFile{"steps back", HEADER + "op 30 fire\nop 29 up-phi\n",
                "line 7: step 29 comes after step 30"},
        BadFile{"steps while paused", HEADER + "op 30 pause\nop 31 fire\n",
                "line 7: step 31 while the game was paused at step 30"},
        BadFile{"two steps for one single step", HEADER + "op 30 step\nop 31 fire\nop 32 fire\n",
                "line 8: step 32 while the game was paused at step 31"},
        BadFile{"pause twice", HEADER + "op 30 pause\nop 30 pause\n",
                "line 7: pause while the game was paused"},
        BadFile{"resume while running", HEADER + "op 30 resume\n",
                "line 6: resume while the game was running"},
        BadFile{"turns skipped", HEADER + "turn 1 50 " + SUM + "\nturn 3 90 " + SUM + "\n",
                "line 7: turn 3 where turn 2 comes next"},
        BadFile{"a turn before any step", HEADER + "turn 1 0 " + SUM + "\n",
                "line 6: a turn that passed before any step"},
        BadFile{"short checksum", HEADER + "turn 1 50 0123\n",
                "line 6: a checksum that is not 16 lower-case hexadecimal digits"},
        BadFile{"upper-case checksum", HEADER + "turn 1 50 0123456789ABCDEF\n",
                "line 6: a checksum that is not 16 lower-case hexadecimal digits"},
        BadFile{"a line after the end", HEADER + "end 80 over " + SUM + "\nop 80 fire\n",
                "line 7: a line after the end of the match"},
        BadFile{"two ends", HEADER + "end 80 over " + SUM + "\nend 80 closed " + SUM + "\n",
                "line 7: a line after the end of the match"},
        BadFile{"input ended in the match", HEADER + "end 0 input-ended\n",
                "line 6: not a line of a match (op, help, turn or end)"},
        BadFile{"players after the input ended",
                "brakkafell-match 1\ngame 1.0.0\nprompts 1\nend 0 input-ended\nplayers 2\n",
                "line 5: a line after the end of the match"},
        BadFile{"unknown end", HEADER + "end 80 won " + SUM + "\n",
                "line 6: not a line of a match (op, help, turn or end)"},
        BadFile{"computer twice", "brakkafell-match 1\ngame 1.0.0\ncomputer 1\ncomputer 2\n",
                "line 4: expected \"prompts COUNT\" with a count from 1 to 100000"},
        BadFile{"a long line", HEADER + LONG_LINE, "line 6: longer than 256 characters"},
        // At the cap a line is read, and refused for what it says.
        BadFile{"a line of 256 characters", HEADER + "op 1 " + std::string(251, 'x') + "\n",
                "line 6: an unknown operation \"" + std::string(251, 'x') + "\""},
        BadFile{"a line of 257 characters", HEADER + "op 1 " + std::string(252, 'x') + "\n",
                "line 6: longer than 256 characters"},
        BadFile{"a huge line without an end", std::string(100000, 'a'),
                "line 1: longer than 256 characters"}));

TEST(RecordingReader, RefusesAFileLargerThanItsCapWithoutReadingIt) {
  const std::string text(RecordingFormat::MAX_FILE + 1, '\n');
  const RecordingReader::Result read = RecordingReader::fromText("big", text);
  EXPECT_FALSE(read.recording);
  EXPECT_EQ(read.problem.line, "brakkafell: big: larger than 16777216 bytes");
  EXPECT_EQ(read.problem.status, BAD_RECORDING_STATUS);
}

// A recording of exactly the largest size: its operations fill it to the byte.
std::string recordingOfSize(std::size_t size) {
  // Fills what the header leaves with lines of 14 and 12 bytes. The rest must be even, because no
  // sum of these lines is odd. All operations are at step 1, which is allowed since steps may
  // repeat.
  std::string text = HEADER;
  const std::string longer = "op 1 up-theta\n";
  const std::string shorter = "op 1 up-phi\n";
  // Each short line moves the remainder by 12, until long lines alone can fill the rest. For
  // 16777216 bytes the header's 66 leave 16777150, which is 12 past a multiple of 14. One short
  // line therefore does, and 1198367 long ones follow.
  while ((size - text.size()) % longer.size() != 0) {
    text += shorter;
  }
  while (text.size() < size) {
    text += longer;
  }
  return text;
}

TEST(RecordingReader, TakesAFileOfExactlyItsCap) {
  const std::string text = recordingOfSize(RecordingFormat::MAX_FILE);
  // Makes sure the text itself has the right size, since one byte less would test nothing about
  // the limit.
  ASSERT_EQ(text.size(), RecordingFormat::MAX_FILE);
  const RecordingReader::Result read = RecordingReader::fromText("cap", text);
  EXPECT_TRUE(read.recording) << read.problem.line;

  const std::string path = testing::TempDir() + "reader-cap-" + std::to_string(getpid());
  // The stream is a temporary, closed at the end of this statement, so the whole text is in the
  // file before fromFile() opens it.
  std::ofstream(path) << text;
  const RecordingReader::Result fromFile = RecordingReader::fromFile(path);
  EXPECT_TRUE(fromFile.recording) << fromFile.problem.line;
  std::remove(path.c_str());
}

TEST(RecordingReader, TakesAsManyHelpLinesAsItsCapAndNoMore) {
  std::string text = HEADER;
  // The steps rise from 0, so the lines are in order and only their number can matter.
  for (int i = 0; i < RecordingFormat::MAX_HELPS; ++i) {
    text += "help " + std::to_string(i) + "\n";
  }
  const RecordingReader::Result atCap = RecordingReader::fromText("helps", text);
  EXPECT_TRUE(atCap.recording) << atCap.problem.line;
  // Step 99999 comes after the last one, 9999, so the line is refused for being one too many and
  // not for its step.
  text += "help 99999\n";
  const RecordingReader::Result over = RecordingReader::fromText("helps", text);
  EXPECT_FALSE(over.recording);
  EXPECT_EQ(over.problem.line, "brakkafell: helps: line " +
                                   std::to_string(6 + RecordingFormat::MAX_HELPS) +
                                   ": more than 10000 help lines (keys that printed the controls)");
  EXPECT_EQ(over.problem.status, BAD_RECORDING_STATUS);
}

TEST(RecordingReader, AFileThatCannotBeOpenedOrReadIsStatus66) {
  // A FIFO with no writer would block the open, a device never end: only a
  // regular file is read, and nothing waits for the others.
  const std::string fifo = testing::TempDir() + "reader-fifo-" + std::to_string(getpid());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A path that does not exist fails at the open and says "cannot open". The folder, the device
  // and the FIFO exist, and for them the message is "cannot read".
  const struct {
    std::string path;
    std::string line;
  } cases[] = {
      {"no/such/file.match",
       "brakkafell: cannot open the replay file no/such/file.match: No such file or directory"},
      {".", "brakkafell: cannot read the replay file .: Is a directory"},
      {"/dev/zero", "brakkafell: cannot read the replay file /dev/zero: not a regular file"},
      {fifo, "brakkafell: cannot read the replay file " + fifo + ": not a regular file"},
  };
  // EXPECT lets every case run even if one fails, and the FIFO is removed after the loop.
  for (const auto& c : cases) {
    const RecordingReader::Result read = RecordingReader::fromFile(c.path);
    EXPECT_FALSE(read.recording);
    EXPECT_EQ(read.problem.line, c.line);
    EXPECT_EQ(read.problem.status, UNREADABLE_RECORDING_STATUS);
  }
  std::remove(fifo.c_str());
}

TEST(RecordingReader, ReadsAFileAsItsText) {
  const std::string path =
      testing::TempDir() + "reader-test-" + std::to_string(getpid()) + ".match";
  {
    // The inner block closes the stream, and so writes out its buffer, before the file is read.
    std::ofstream out(path);
    out << HEADER << "op 4 fire\n";
  }
  const RecordingReader::Result read = RecordingReader::fromFile(path);
  ASSERT_TRUE(read.recording) << read.problem.line;
  // The header makes no events, so the one shot is all there is.
  EXPECT_EQ(read.recording->events.size(), 1u);
  std::remove(path.c_str());
}

TEST(RecordingReader, NamesAFileWithoutBreakingTheLine) {
  // The line end and the delete character in the name each become '?', so the problem stays on one
  // line. The empty text is just the quickest way to a refusal that shows the name.
  const RecordingReader::Result read = RecordingReader::fromText("a\nb\x7f", "");
  EXPECT_EQ(read.problem.line, "brakkafell: a?b?: empty, not a recorded match");
}

}  // namespace
}  // namespace brakkafell
