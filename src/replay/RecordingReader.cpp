/*
 * Reads a recorded match from a file or a text and either returns it whole or refuses it with one
 * line and an exit status. fromFile loads the bytes under a size cap and passes them to fromText,
 * which cuts them into lines for the Parser. The Parser moves through the header by its expect
 * state, then turns body lines into events, each of which BodyOrder must accept before it is
 * stored. The first fault ends the reading, and the half-filled Recording is dropped.
 */
#include "replay/RecordingReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "replay/Descriptor.h"
#include "replay/FieldText.h"
#include "replay/MatchRules.h"
#include "replay/RecordingFormat.h"
#include "replay/ReplayStatus.h"
#include "world/World.h"

namespace brakkafell {

namespace {

using Kind = RecordedEvent::Kind;

// A refusal found while parsing: which line and why; a recording of other
// rules is refused as a whole, with its own status.
struct Fault {
  std::size_t line;
  std::string why;
  int status = BAD_RECORDING_STATUS;
};

// Printable ASCII without a space at either end.
bool plainText(std::string_view text) {
  if (text.empty() || text.size() > RecordingFormat::MAX_TEXT) {
    return false;
  }
  for (const char c : text) {
    // A space is refused wherever it stands, since it separates the fields of a line.
    if (c <= ' ' || c > '~') {
      return false;
    }
  }
  return true;
}

// The body's order, as the game makes it: steps never go back; while the
// game is paused the count stands still, but for the one step a single-step
// request takes; pause only while running, resume only while paused.
class BodyOrder {
 public:
  // Checks one event against the state left by those before it, and returns the reason for a
  // refusal or nothing when it fits. The state is updated along the way, so events must come in
  // file order, each once, and the object is of no use after a refusal.
  std::optional<std::string> take(const RecordedEvent& event) {
    if (ended) {
      return "a line after the end of the match";
    }
    // Equal steps are fine: several keys can be pressed between two steps.
    if (event.step < step) {
      return "step " + std::to_string(event.step) + " comes after step " + std::to_string(step);
    }
    // Paused at step 10, only events at step 10 fit. After a single-step request one at 11 fits
    // too, and uses the request up; 12 is refused until the next request or a resume.
    if (!running && event.step > step) {
      if (!stepPending || event.step != step + 1) {
        return "step " + std::to_string(event.step) + " while the game was paused at step " +
               std::to_string(step);
      }
      stepPending = false;
    }
    step = event.step;
    switch (event.kind) {
      case Kind::Operation:
        return takeOperation(event.operation);
      case Kind::Turn:
        // Turns are numbered from 1 without gaps, so a lost or doubled turn line shows here.
        if (event.turn != turns + 1) {
          return "turn " + std::to_string(event.turn) + " where turn " + std::to_string(turns + 1) +
                 " comes next";
        }
        // A turn passes within a step, so the count after it is at least 1.
        if (event.step < 1) {
          return "a turn that passed before any step";
        }
        ++turns;
        return std::nullopt;
      case Kind::Help:
        // Each prints the controls screen again: a few bytes of file for
        // hundreds of the console's, so their number is what bounds a
        // replay's output.
        if (++helps > RecordingFormat::MAX_HELPS) {
          return "more than " + std::to_string(RecordingFormat::MAX_HELPS) +
                 " help lines (keys that printed the controls)";
        }
        return std::nullopt;
      case Kind::Over:
      case Kind::Closed:
      case Kind::InputEnded:
        ended = true;
        return std::nullopt;
    }
    return std::nullopt;
  }

 private:
  std::optional<std::string> takeOperation(MatchOperation operation) {
    switch (operation) {
      case MatchOperation::Pause:
        if (!running) {
          return std::string("pause while the game was paused");
        }
        running = false;
        // A pause or a resume drops a single-step request that was not used.
        stepPending = false;
        break;
      case MatchOperation::Resume:
        if (running) {
          return std::string("resume while the game was running");
        }
        running = true;
        stepPending = false;
        break;
      case MatchOperation::Step:
        // A single step is taken from a running game as well, and leaves it paused. Two requests
        // at the same count still allow one step only, since the flag does not count.
        running = false;
        stepPending = true;
        break;
      default:
        break;
    }
    return std::nullopt;
  }

  long long step = 0;
  long long turns = 0;
  long long helps = 0;
  bool running = true;
  bool stepPending = false;
  bool ended = false;
};

// A state machine over the lines: expect says which line may come next, and each accepted line
// sets it for the one after. It writes straight into the caller's Recording, which holds valid
// data only if no call returned a fault.
class Parser {
 public:
  explicit Parser(Recording& _out) : out(_out) {}

  std::optional<Fault> line(std::size_t number, std::string_view text) {
    lineNumber = number;
    // Tabs and carriage returns are refused as well, so a file with CRLF line ends does not pass.
    for (const char c : text) {
      if (c < ' ' || c > '~') {
        return fault("a character that is not printable text");
      }
    }
    const std::vector<std::string_view> f = fields(text);
    // Two spaces in a row, or one at either end of the line, would leave a field empty; each
    // recording thus has one spelling.
    for (const std::string_view field : f) {
      if (field.empty()) {
        return fault("an empty field (a space too many)");
      }
    }
    switch (expect) {
      case Expect::Format:
        return format(f);
      case Expect::Game:
        if (!RecordingFormat::shaped(RecordLine::Game, f) || !plainText(f[1])) {
          return fault("expected \"game VERSION\"");
        }
        out.gameVersion = std::string(f[1]);
        // Version 1 has no rules line, so its rules are settled here and the next line is already
        // the one after it.
        if (out.formatVersion < RecordingFormat::RULES_SINCE) {
          return rules(MatchRules::FIRST);
        }
        expect = Expect::Rules;
        return std::nullopt;
      case Expect::Rules: {
        // The shape is checked before f[1] is read, because a line of one word has no such field.
        // The other header lines do the same.
        const auto given = RecordingFormat::shaped(RecordLine::Rules, f)
                               ? wholeNumber(f[1], 1, RecordingFormat::MAX_RULES)
                               : std::nullopt;
        if (!given) {
          return fault("expected \"rules NUMBER\" with a number from 1 to " +
                       std::to_string(RecordingFormat::MAX_RULES));
        }
        return rules(static_cast<int>(*given));
      }
      case Expect::ComputerOrPrompts:
        if (RecordingFormat::shaped(RecordLine::Computer, f)) {
          if (!plainText(f[1])) {
            return fault("a computer seat list that is not plain text");
          }
          out.computer = std::string(f[1]);
          expect = Expect::PaceOrPrompts;
          return std::nullopt;
        }
        // The computer and pace lines may both be absent, so a line that is neither falls through
        // until prompts takes or refuses it. Since expect only moves forward, a computer line
        // after a pace line is refused.
        [[fallthrough]];
      case Expect::PaceOrPrompts:
        if (RecordingFormat::shaped(RecordLine::Pace, f)) {
          return pace(f);
        }
        [[fallthrough]];
      case Expect::Prompts:
        return prompts(f);
      case Expect::PlayersOrInputEnd:
        // Input that ended at the prompt leaves no match: players and seed stay 0 and this event
        // is the only one.
        if (RecordingFormat::shaped(RecordLine::InputEnded, f)) {
          return event(RecordedEvent{Kind::InputEnded, 0});
        }
        return players(f);
      case Expect::Seed: {
        // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing.
        const auto seed = RecordingFormat::shaped(RecordLine::Seed, f)
                              ? wholeNumber(f[1], 0, 4294967295LL)
                              : std::nullopt;
        if (!seed) {
          return fault("expected \"seed SECOND\" with a seed from 0 to 4294967295");
        }
        out.seed = static_cast<std::uint32_t>(*seed);
        expect = Expect::Body;
        return std::nullopt;
      }
      case Expect::Body:
        return body(f);
      case Expect::Nothing:
        return fault("a line after the end of the match");
    }
    return std::nullopt;
  }

  // At the end of the text: a header cut short is refused; a body may stop
  // anywhere (a match that was killed).
  std::optional<Fault> end(std::size_t lines) const {
    // Expect::Nothing means an end line was read, and Expect::Body that the header is complete,
    // even if no event followed.
    if (expect != Expect::Body && expect != Expect::Nothing) {
      return Fault{lines, lines == 0 ? "empty, not a recorded match"
                                     : "the file ends before its header is complete"};
    }
    return std::nullopt;
  }

 private:
  enum class Expect {
    Format,
    Game,
    Rules,
    ComputerOrPrompts,
    PaceOrPrompts,
    Prompts,
    PlayersOrInputEnd,
    Seed,
    Body,
    Nothing
  };

  std::optional<Fault> fault(std::string why) const { return Fault{lineNumber, std::move(why)}; }

  std::optional<Fault> format(const std::vector<std::string_view>& f) {
    if (!RecordingFormat::shaped(RecordLine::Format, f)) {
      return fault("not a recorded match (the first line is not \"" +
                   std::string(RecordingFormat::NAME) + " VERSION\")");
    }
    // The bound keeps the number within an int; a version that is too new gets its own message
    // below.
    const auto version = wholeNumber(f[1], 1, 1000000);
    if (!version) {
      return fault("a format version that is not a whole number from 1");
    }
    if (*version > RecordingFormat::VERSION) {
      return fault("format version " + std::to_string(*version) +
                   " is newer than this game plays (" + std::to_string(RecordingFormat::VERSION) +
                   ")");
    }
    out.formatVersion = static_cast<int>(*version);
    expect = Expect::Game;
    return std::nullopt;
  }

  // Under other rules the same keys could play another match: refused
  // before anything of it is read, naming the game that replays it.
  std::optional<Fault> rules(int number) {
    // Both are set before the verdict, but a refusal still stops the reading, as fromText returns
    // at the first fault.
    out.rules = number;
    expect = Expect::ComputerOrPrompts;
    if (MatchRules::plays(number)) {
      return std::nullopt;
    }
    // The version is the file's own text: a long one is cut so that the
    // refusal stays a short line.
    constexpr std::size_t SHOWN_VERSION = 40;
    const std::string version = out.gameVersion.size() <= SHOWN_VERSION
                                    ? out.gameVersion
                                    : out.gameVersion.substr(0, SHOWN_VERSION) + "...";
    const std::string recorded =
        "recorded under rules " + std::to_string(number) + " by brakkafell " + version;
    const std::string replayWith = ": replay it with brakkafell " + version;
    // The number is ours and yet plays() said no, so it is the fingerprint that differs. Naming
    // the two numbers would not explain that, hence a message of its own.
    if (number == MatchRules::CURRENT) {
      return Fault{lineNumber,
                   recorded + ", and this build's physics are not those of rules " +
                       std::to_string(number) + replayWith,
                   OTHER_RULES_STATUS};
    }
    return Fault{lineNumber,
                 recorded + ", and this game (brakkafell " BRAKKAFELL_VERSION ") plays rules " +
                     std::to_string(MatchRules::CURRENT) + replayWith,
                 OTHER_RULES_STATUS};
  }

  std::optional<Fault> pace(const std::vector<std::string_view>& f) {
    // Version 2 readers know no pace line, so a file that claims version 2 and has one is refused
    // rather than read leniently.
    if (out.formatVersion < RecordingFormat::PACE_SINCE) {
      return fault("a pace line in a file of format version " + std::to_string(out.formatVersion) +
                   " (pace lines came with version " + std::to_string(RecordingFormat::PACE_SINCE) +
                   ")");
    }
    const auto steps = wholeNumber(f[1], 1, RecordingFormat::MAX_PACE);
    if (!steps) {
      return fault("expected \"pace STEPS\" with steps a second from 1 to " +
                   std::to_string(RecordingFormat::MAX_PACE));
    }
    out.pace = static_cast<int>(*steps);
    // Goes past the optional lines, so a second pace line is refused.
    expect = Expect::Prompts;
    return std::nullopt;
  }

  std::optional<Fault> prompts(const std::vector<std::string_view>& f) {
    const auto count = RecordingFormat::shaped(RecordLine::Prompts, f)
                           ? wholeNumber(f[1], 1, RecordingFormat::MAX_PROMPTS)
                           : std::nullopt;
    if (!count) {
      return fault("expected \"prompts COUNT\" with a count from 1 to " +
                   std::to_string(RecordingFormat::MAX_PROMPTS));
    }
    out.prompts = static_cast<int>(*count);
    expect = Expect::PlayersOrInputEnd;
    return std::nullopt;
  }

  std::optional<Fault> players(const std::vector<std::string_view>& f) {
    const auto count = RecordingFormat::shaped(RecordLine::Players, f)
                           ? wholeNumber(f[1], 2, World::MAX_PLAYERS)
                           : std::nullopt;
    if (!count) {
      return fault("expected \"players COUNT\" with a count from 2 to 8");
    }
    out.players = static_cast<int>(*count);
    expect = Expect::Seed;
    return std::nullopt;
  }

  // Finds the line's kind by its shape, reads its values and passes the event on. The shapes
  // differ in their first word, or for end lines in the third, so at most one fits and the order
  // of the tests does not matter.
  std::optional<Fault> body(const std::vector<std::string_view>& f) {
    const auto stepAt = [&](std::size_t index) {
      return wholeNumber(f[index], 0, RecordingFormat::MAX_STEP);
    };
    // A placeholder: each branch below either replaces it or returns a fault.
    RecordedEvent e{Kind::Help, 0};
    if (RecordingFormat::shaped(RecordLine::Operation, f)) {
      const auto step = stepAt(1);
      const auto operation = RecordingFormat::operationNamed(f[2]);
      if (!step) {
        return badStep();
      }
      if (!operation) {
        return fault("an unknown operation \"" + std::string(f[2]) + "\"");
      }
      e = RecordedEvent{Kind::Operation, *step, *operation};
    } else if (RecordingFormat::shaped(RecordLine::Help, f)) {
      const auto step = stepAt(1);
      if (!step) {
        return badStep();
      }
      e = RecordedEvent{Kind::Help, *step};
    } else if (RecordingFormat::shaped(RecordLine::Turn, f)) {
      const auto turn = wholeNumber(f[1], 1, RecordingFormat::MAX_STEP);
      const auto step = stepAt(2);
      const auto sum = checksum(f[3]);
      if (!turn) {
        return fault("a turn number that is not a whole number from 1 to " +
                     std::to_string(RecordingFormat::MAX_STEP));
      }
      if (!step) {
        return badStep();
      }
      if (!sum) {
        return fault("a checksum that is not 16 lower-case hexadecimal digits");
      }
      // The operation is only a filler here, needed because the fields are given by position and
      // it stands before the turn.
      e = RecordedEvent{Kind::Turn, *step, MatchOperation::Fire, *turn, *sum};
    } else if (const std::optional<RecordedEvent> end = endOf(f)) {
      const auto step = stepAt(1);
      // endOf matched a line of four fields, so index 3 exists.
      const auto sum = checksum(f[3]);
      if (!step) {
        return badStep();
      }
      if (!sum) {
        return fault("a checksum that is not 16 lower-case hexadecimal digits");
      }
      e = *end;
      e.step = *step;
      e.checksum = *sum;
    } else {
      return fault("not a line of a match (op, help, turn or end)");
    }
    return event(e);
  }

  // An end line with a checksum: the match over, or stopped from outside.
  static std::optional<RecordedEvent> endOf(const std::vector<std::string_view>& f) {
    // Only the kind and the cause are set; body fills in the step and the checksum once it has
    // checked them. The input-ended line is left out, as it belongs to the header and has no
    // checksum.
    if (RecordingFormat::shaped(RecordLine::Over, f)) {
      return RecordedEvent{Kind::Over, 0};
    }
    for (const auto& [stop, line] : RecordingFormat::STOPS) {
      if (RecordingFormat::shaped(line, f)) {
        RecordedEvent closed{Kind::Closed, 0};
        closed.stop = stop;
        return closed;
      }
    }
    return std::nullopt;
  }

  std::optional<Fault> badStep() const {
    return fault("a step that is not a whole number from 0 to " +
                 std::to_string(RecordingFormat::MAX_STEP));
  }

  std::optional<Fault> event(const RecordedEvent& e) {
    // The order is checked before the event is stored, so events never holds one that was refused.
    if (std::optional<std::string> why = order.take(e)) {
      return fault(std::move(*why));
    }
    out.events.push_back(e);
    if (Recording::isEnd(e.kind)) {
      // Any further line is then a fault, which keeps an end event last, as Recording::finished()
      // relies on.
      expect = Expect::Nothing;
    }
    return std::nullopt;
  }

  Recording& out;
  Expect expect = Expect::Format;
  std::size_t lineNumber = 0;
  BodyOrder order;
};

// Builds the result of a refusal: no recording, and a line that starts with the printable name.
RecordingReader::Result refused(std::string_view name, std::string why, int status) {
  return {std::nullopt,
          {"brakkafell: " + RecordingReader::printable(name) + ": " + std::move(why), status}};
}

}  // namespace

// Replaces control and non-ASCII bytes one for one, so that a name with a newline or an escape
// sequence still prints as a single plain line. Spaces stay, as a path may contain them.
std::string RecordingReader::printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c < ' ' || c > '~') {
      c = '?';
    }
  }
  return out;
}

RecordingReader::Result RecordingReader::fromText(std::string_view name, std::string_view text) {
  // Exactly MAX_FILE bytes are still accepted.
  if (text.size() > RecordingFormat::MAX_FILE) {
    return refused(name, "larger than " + std::to_string(RecordingFormat::MAX_FILE) + " bytes",
                   BAD_RECORDING_STATUS);
  }
  Recording recording;
  Parser parser(recording);
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    ++lines;
    const std::size_t newline = text.find('\n', start);
    // Without a newline the rest of the text counts as the line.
    const std::size_t length = (newline == std::string_view::npos ? text.size() : newline) - start;
    // Tested before the missing newline, so an endless line is reported as too long and not as cut
    // short.
    if (length > RecordingFormat::MAX_LINE) {
      return refused(name,
                     "line " + std::to_string(lines) + ": longer than " +
                         std::to_string(RecordingFormat::MAX_LINE) + " characters",
                     BAD_RECORDING_STATUS);
    }
    // A last line without its newline may have lost characters and still look valid, such as a
    // step 120 cut to 12, so it is never parsed.
    if (newline == std::string_view::npos) {
      return refused(name, "line " + std::to_string(lines) + ": cut short (no end of line)",
                     BAD_RECORDING_STATUS);
    }
    if (const std::optional<Fault> fault = parser.line(lines, text.substr(start, length))) {
      // Other rules concern the whole recording, so the line number is left out and the fault's
      // own status is kept.
      if (fault->status != BAD_RECORDING_STATUS) {
        return refused(name, fault->why, fault->status);
      }
      return refused(name, "line " + std::to_string(fault->line) + ": " + fault->why,
                     BAD_RECORDING_STATUS);
    }
    // After a final newline start equals the size and the loop ends; no empty line is made up
    // behind it.
    start = newline + 1;
  }
  if (const std::optional<Fault> fault = parser.end(lines)) {
    return refused(name,
                   lines == 0 ? fault->why : "line " + std::to_string(lines) + ": " + fault->why,
                   BAD_RECORDING_STATUS);
  }
  return {std::move(recording), {}};
}

RecordingReader::Result RecordingReader::fromFile(const std::string& path) {
  // Every failure to open or read gets the same wording and status, apart from those for bad
  // contents.
  const auto cannot = [&path](const char* what, const char* why) {
    return Result{std::nullopt,
                  {"brakkafell: cannot " + std::string(what) + " the replay file " +
                       printable(path) + ": " + why,
                   UNREADABLE_RECORDING_STATUS}};
  };
  // Opened without waiting: a FIFO with no writer or a terminal would block
  // the open or the reads. Only a regular file is read (a directory says so).
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    // errno is read at once, before another call can change it.
    return cannot("open", std::strerror(errno));
  }
  const Descriptor file(fd);
  struct stat status {};
  // Asked of the descriptor and not of the path, so the answer is about the very file that is
  // read.
  if (::fstat(fd, &status) != 0) {
    return cannot("read", std::strerror(errno));
  }
  if (!S_ISREG(status.st_mode)) {
    return cannot("read", S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a regular file");
  }
  // Read no more than the cap and one byte: a file that grows meanwhile is
  // refused as it stands.
  std::string text;
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    // The text is at most MAX_FILE long here, so room is at least 1 and a read of 0 bytes can only
    // mean the end of the file. At exactly MAX_FILE, one more byte is asked for to tell a full
    // file from one too large.
    const std::size_t room = RecordingFormat::MAX_FILE + 1 - text.size();
    const ssize_t got = ::read(fd, chunk.data(), std::min(room, chunk.size()));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return cannot("read", std::strerror(errno));
    }
    // A read may return less than was asked for; the loop goes on until one returns nothing.
    text.append(chunk.data(), static_cast<std::size_t>(got));
    if (text.size() > RecordingFormat::MAX_FILE) {
      return refused(path, "larger than " + std::to_string(RecordingFormat::MAX_FILE) + " bytes",
                     BAD_RECORDING_STATUS);
    }
    if (got == 0) {
      break;
    }
  }
  return fromText(path, text);
}

}  // namespace brakkafell
