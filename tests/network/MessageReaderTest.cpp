/*
 * Feeds raw bytes to a MessageReader with take(), pulls the results out with next() and checks the
 * state of each one, the reason for a refusal and how many bytes stay unread. A table of malformed
 * inputs drives one parameterised test. The plain tests after it cover messages split across
 * calls, the size limits, and the room regained once messages are read.
 */
#include "network/MessageReader.h"

#include <gtest/gtest.h>

#include <string>

#include "network/NetworkFormat.h"

namespace brakkafell {
namespace {

using State = MessageReader::Read::State;

// A peer's bytes and the refusal they get: one line naming the cause.
struct Refusal {
  // Becomes the last part of the generated test's name, so it must be unique in the table and hold
  // only letters, digits or underscores.
  const char* name;
  // May hold a NUL, but only if built with an explicit length: "through 1\0\n" is given as 11
  // bytes, since a plain literal would end at the NUL.
  std::string bytes;
  // Compared whole. Refusals of a line carry its number counted from 1; the size refusals carry
  // none.
  std::string why;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name for a parameter
// instead of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const Refusal& r) {
  return out << r.name;
}

class MessageReaderRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(MessageReaderRefuses, WithOneLineNamingTheCause) {
  MessageReader reader;
  reader.take(GetParam().bytes);
  MessageReader::Read read = reader.next();
  // Passes over the good messages before the bad one: "through 1", "through 2", "through x" gives
  // two messages, then a refusal that names message 3. The loop also ends on Waiting, which the
  // assertion below then reports as a failure.
  while (read.state == State::Message) {
    read = reader.next();
  }
  ASSERT_EQ(read.state, State::Refused);
  EXPECT_EQ(read.why, GetParam().why);
  // Once refused, nothing more is taken from the peer.
  EXPECT_FALSE(reader.take("through 1\n"));
  EXPECT_EQ(reader.next().state, State::Refused);
  // A refusal also discards whatever was still buffered.
  EXPECT_EQ(reader.unread(), 0u);
}

// A wrong number of fields, as in "op 1 2", expects this text alone; the right number with a bad
// value, as in "op 1 9 fire", expects BOUNDS after it.
const std::string OP_SHAPE = "expected \"op STEP SEAT OPERATION\"";
const std::string BOUNDS = " with its values in bounds";

INSTANTIATE_TEST_SUITE_P(
    Messages, MessageReaderRefuses,
    testing::Values(
        Refusal{"Unknown", "shoot 1\n", "message 1: no message is called \"shoot\""},
        Refusal{"UnknownNamePrintable", "\xff\n", "message 1: a byte that is not printable text"},
        Refusal{"CarriageReturn", "through 1\r\n", "message 1: a byte that is not printable text"},
        Refusal{"NulByte", std::string("through 1\0\n", 11),
                "message 1: a byte that is not printable text"},
        Refusal{"DoubleSpace", "op 1  2 fire\n", "message 1: an empty field (a space too many)"},
        Refusal{"EmptyLine", "\n", "message 1: an empty field (a space too many)"},
        Refusal{"FieldMissing", "op 1 2\n", "message 1: " + OP_SHAPE},
        Refusal{"FieldTooMany", "op 1 2 fire now\n", "message 1: " + OP_SHAPE},
        Refusal{"SeatZero", "op 1 0 fire\n", "message 1: " + OP_SHAPE + BOUNDS},
        Refusal{"SeatNine", "op 1 9 fire\n", "message 1: " + OP_SHAPE + BOUNDS},
        Refusal{"NegativeStep", "op -1 2 fire\n", "message 1: " + OP_SHAPE + BOUNDS},
        Refusal{"LeadingZero", "op 01 2 fire\n", "message 1: " + OP_SHAPE + BOUNDS},
        Refusal{"HugeStep", "op 1000000000001 2 fire\n", "message 1: " + OP_SHAPE + BOUNDS},
        Refusal{"UnknownOperation", "op 1 2 jump\n", "message 1: " + OP_SHAPE + BOUNDS},
        Refusal{"UpperHex", "turn 1 5 ABCDEF0123456789\n",
                "message 1: expected \"turn TURN STEP CHECKSUM\"" + BOUNDS},
        Refusal{"TurnZero", "turn 0 5 abcdef0123456789\n",
                "message 1: expected \"turn TURN STEP CHECKSUM\"" + BOUNDS},
        Refusal{"OnePlayer", "seats 1 1 5 none\n",
                "message 1: expected \"seats PLAYERS PROMPTS SEED MINE\"" + BOUNDS},
        Refusal{"SeatPastPlayers", "seats 3 1 5 1,4\n",
                "message 1: expected \"seats PLAYERS PROMPTS SEED MINE\"" + BOUNDS},
        Refusal{"SeatsOutOfOrder", "seats 3 1 5 2,1\n",
                "message 1: expected \"seats PLAYERS PROMPTS SEED MINE\"" + BOUNDS},
        Refusal{"SeatTwice", "seats 3 1 5 2,2\n",
                "message 1: expected \"seats PLAYERS PROMPTS SEED MINE\"" + BOUNDS},
        Refusal{"SeedPastItsBits", "seats 3 1 4294967296 none\n",
                "message 1: expected \"seats PLAYERS PROMPTS SEED MINE\"" + BOUNDS},
        Refusal{"ProtocolZero", "hello 0 1.0 1\n",
                "message 1: expected \"hello PROTOCOL GAME RULES\"" + BOUNDS},
        Refusal{"HelloWithFacets", "hello 2 1.0 1 0123456789abcdef\n",
                "message 1: expected \"hello PROTOCOL GAME RULES\""},
        Refusal{"ShortFacets", "facets 0123\n", "message 1: expected \"facets CHECKSUM\"" + BOUNDS},
        Refusal{"UnknownGoodbye", "bye later\n", "message 1: expected \"bye REASON\"" + BOUNDS},
        Refusal{"AfterGoodMessages", "through 1\nthrough 2\nthrough x\n",
                "message 3: expected \"through STEP\"" + BOUNDS},
        Refusal{"TooLong", std::string(NetworkFormat::MAX_MESSAGE, 'a'),
                "a message longer than 128 bytes"},
        Refusal{"TooLongWithNewlineLater", std::string(200, 'a') + "\n",
                "a message longer than 128 bytes"},
        Refusal{"TooMuchUnread", std::string(NetworkFormat::MAX_UNREAD + 1, '\n'),
                "more than 65536 bytes unread"}),
    [](const testing::TestParamInfo<Refusal>& refusal) { return std::string(refusal.param.name); });

// Bytes come in pieces of any size: a message split anywhere is read once
// it is whole, and nothing before.
TEST(MessageReader, ReadsMessagesSplitAnywhere) {
  const std::string wire = "op 12 3 fire\nturn 2 40 00000000000000ff\nbye over\n";
  // The wire is 49 bytes, so the sizes run from single bytes to all three messages in one take().
  for (std::size_t piece = 1; piece <= wire.size(); ++piece) {
    MessageReader reader;
    std::string written;
    for (std::size_t at = 0; at < wire.size(); at += piece) {
      ASSERT_TRUE(reader.take(wire.substr(at, piece)));
      // One piece can complete several messages, so the reader is drained until it waits. A
      // refusal would never turn into Waiting; the assertion inside is what ends the loop then.
      for (MessageReader::Read read = reader.next(); read.state != State::Waiting;
           read = reader.next()) {
        ASSERT_EQ(read.state, State::Message) << read.why;
        written += NetworkFormat::write(read.message);
      }
    }
    // Writing the messages back must give the same bytes, including the leading zeros of the
    // checksum.
    EXPECT_EQ(written, wire) << "in pieces of " << piece;
    EXPECT_EQ(reader.unread(), 0u);
  }
}

// A message just within the bound is read; what waits stays within
// MAX_UNREAD however the peer sends it.
TEST(MessageReader, KeepsNoMoreThanItsBounds) {
  MessageReader reader;
  const std::string longest =
      "hello 1000000 " + std::string(NetworkFormat::MAX_GAME, 'v') + " 1000000\n";
  // The newline counts towards the limit.
  ASSERT_LE(longest.size(), NetworkFormat::MAX_MESSAGE);
  reader.take(longest);
  EXPECT_EQ(reader.next().state, State::Message);

  std::string throughs;
  // Each message is ten bytes, so with a limit of 65536 this stops at 6553 messages, 65530 bytes;
  // ten more would make 65540.
  while (throughs.size() + 10 <= NetworkFormat::MAX_UNREAD) {
    throughs += "through 1\n";
  }
  ASSERT_TRUE(reader.take(throughs));
  EXPECT_EQ(reader.unread(), throughs.size());
  EXPECT_FALSE(reader.take("through 2\n"));
  // Going over the limit drops the messages already waiting too, not just the newcomer.
  EXPECT_EQ(reader.unread(), 0u);
}

TEST(MessageReader, ReadMessagesMakeRoomForMore) {
  MessageReader reader;
  std::string throughs;
  while (throughs.size() + 10 <= NetworkFormat::MAX_UNREAD) {
    throughs += "through 1\n";
  }
  // The three rounds together far exceed MAX_UNREAD, so this passes only if the limit counts
  // waiting bytes rather than all bytes ever taken.
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(reader.take(throughs)) << round;
    while (reader.next().state == State::Message) {
    }
    EXPECT_EQ(reader.unread(), 0u);
  }
}

}  // namespace
}  // namespace brakkafell
