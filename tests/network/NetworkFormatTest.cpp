/*
 * Holds the text form of network messages to fixed spellings, in both directions. Sample messages
 * are written by NetworkFormat, compared with literal text where the exact spelling matters, and
 * fed to a MessageReader, which hands back a message or says it is waiting. The word tables of
 * NetworkFormat and RecordingFormat drive the loops over operations and goodbyes. The same tables
 * produce the expected fuzzer dictionary, so a new word in a table fails a test until the
 * dictionary file has it too.
 */
#include "network/NetworkFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "network/MessageReader.h"
#include "replay/RecordingFormat.h"

namespace brakkafell {
namespace {

NetworkMessage hello() {
  NetworkMessage m;
  m.kind = NetworkLine::Hello;
  m.protocol = NetworkFormat::PROTOCOL;
  m.game = "1.4.0";
  m.rules = 1;
  return m;
}

NetworkMessage of(NetworkLine kind) {
  NetworkMessage m;
  m.kind = kind;
  return m;
}

// Each kind as the writer spells it, and read back to the same message.
struct Spelling {
  NetworkMessage message;
  std::string text;
};

std::vector<Spelling> spellings() {
  std::vector<Spelling> out;
  out.push_back({hello(), "hello 3 1.4.0 1\n"});
  NetworkMessage facets = of(NetworkLine::Facets);
  // The leading zero digit shows that the value is written at its full sixteen hex digits.
  facets.facets = 0x0123456789abcdefULL;
  out.push_back({facets, "facets 0123456789abcdef\n"});
  NetworkMessage seats = of(NetworkLine::Seats);
  seats.players = 8;
  seats.prompts = 3;
  seats.seed = 4294967295u;
  // Bit n stands for seat n + 1: bits 0, 2 and 7 are set, so the text lists 1,3,8. A mask of 0 is
  // spelled none.
  seats.seats = 0b10000101;
  out.push_back({seats, "seats 8 3 4294967295 1,3,8\n"});
  // The list holds a copy of the first sample, so the message can be changed for a second one,
  // which keeps its 3 prompts.
  seats.players = 2;
  seats.seats = 0;
  seats.seed = 0;
  out.push_back({seats, "seats 2 3 0 none\n"});
  NetworkMessage op = of(NetworkLine::Operation);
  op.step = 1234;
  op.seat = 2;
  op.operation = MatchOperation::DownPower;
  out.push_back({op, "op 1234 2 down-power\n"});
  NetworkMessage through = of(NetworkLine::Through);
  through.step = 0;
  out.push_back({through, "through 0\n"});
  NetworkMessage turn = of(NetworkLine::Turn);
  turn.turn = 7;
  turn.step = 99;
  turn.checksum = 0xfedcba9876543210ULL;
  out.push_back({turn, "turn 7 99 fedcba9876543210\n"});
  NetworkMessage bye = of(NetworkLine::Goodbye);
  bye.reason = GoodbyeReason::Desync;
  out.push_back({bye, "bye desync\n"});
  return out;
}

TEST(NetworkFormat, EveryKindIsWrittenInItsOneSpellingAndReadBackAsItWas) {
  std::set<NetworkLine> kinds;
  for (const Spelling& s : spellings()) {
    kinds.insert(s.message.kind);
    EXPECT_EQ(NetworkFormat::write(s.message), s.text);
    MessageReader reader;
    ASSERT_TRUE(reader.take(s.text));
    const MessageReader::Read read = reader.next();
    ASSERT_EQ(read.state, MessageReader::Read::State::Message) << s.text << read.why;
    // Writing the message again checks the fields its kind carries without naming them kind by
    // kind.
    EXPECT_EQ(NetworkFormat::write(read.message), s.text);
    EXPECT_EQ(reader.next().state, MessageReader::Read::State::Waiting);
  }
  // The set counts distinct kinds, so the two seats samples count once. A kind added to the table
  // without a sample makes the sizes differ.
  EXPECT_EQ(kinds.size(), NetworkFormat::LINES.size());
}

TEST(NetworkFormat, EveryOperationAndGoodbyeGoesThroughTheWire) {
  for (const auto& [operation, name] : RecordingFormat::OPERATIONS) {
    NetworkMessage op = of(NetworkLine::Operation);
    op.step = 5;
    op.seat = 8;
    op.operation = operation;
    MessageReader reader;
    reader.take(NetworkFormat::write(op));
    const MessageReader::Read read = reader.next();
    ASSERT_EQ(read.state, MessageReader::Read::State::Message) << name;
    EXPECT_EQ(read.message.operation, operation);
  }
  for (const auto& [reason, name] : NetworkFormat::GOODBYES) {
    NetworkMessage bye = of(NetworkLine::Goodbye);
    bye.reason = reason;
    MessageReader reader;
    reader.take(NetworkFormat::write(bye));
    const MessageReader::Read read = reader.next();
    ASSERT_EQ(read.state, MessageReader::Read::State::Message) << name;
    EXPECT_EQ(read.message.reason, reason);
  }
}

// A game's version that would not fit or would split the message is written
// as a word the reader takes, never as a broken message.
TEST(NetworkFormat, AnyGameVersionIsWrittenAsOneWordInBounds) {
  for (const std::string& game :
       {std::string(), std::string("1.0 beta\n"), std::string(300, 'x')}) {
    NetworkMessage m = hello();
    m.game = game;
    const std::string text = NetworkFormat::write(m);
    EXPECT_LE(text.size(), NetworkFormat::MAX_MESSAGE);
    MessageReader reader;
    reader.take(text);
    EXPECT_EQ(reader.next().state, MessageReader::Read::State::Message) << text;
  }
}

// A file that cannot be opened reads as an empty string, so the dictionary test then fails on its
// comparison and prints the path.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string dictionaryFromTheTable() {
  std::string text =
      "# The words of the network messages, for the fuzzer to splice in,\n"
      "# as NetworkFormat's table has them (NetworkFormat.Fuzz* checks).\n";
  std::set<std::string> seen;
  // A word that comes up again is skipped, so the first occurrence decides its place and the file
  // has to follow the order of the tables.
  auto add = [&](const std::string& entry) {
    if (seen.insert(entry).second) {
      text += "\"" + entry + "\"\n";
    }
  };
  for (const NetworkLineShape& shape : NetworkFormat::LINES) {
    add(std::string(shape.fields[0]) + " ");
  }
  for (const auto& [operation, name] : RecordingFormat::OPERATIONS) {
    add(std::string(name));
  }
  for (const auto& [reason, name] : NetworkFormat::GOODBYES) {
    add(std::string(name));
  }
  add(std::string(NetworkFormat::NO_SEATS));
  add("0123456789abcdef");
  // The doubled backslash puts the escape \x0a into the file as four characters; a real newline
  // would split the entry over two lines.
  return text + "\"\\x0a\"\n";
}

TEST(NetworkFormat, FuzzDictionaryHoldsTheTablesWords) {
  const std::filesystem::path dictionary =
      std::filesystem::path(BRAKKAFELL_SOURCE_DIR) / "tests/fuzz/network.dict";
  EXPECT_EQ(fileText(dictionary), dictionaryFromTheTable())
      << dictionary << " differs from the format's table; write the expected text above into it";
}

}  // namespace
}  // namespace brakkafell
