#include "shell/Prompt.h"

#include <charconv>
#include <istream>
#include <limits>
#include <locale>
#include <optional>
#include <ostream>
#include <string>

#include "world/World.h"

namespace brakkafell {

namespace {

// One word of the answer as `in >> word` reads it, told apart while it is
// read, so that a word of any length takes the same small memory: a whole
// number in decimal with an optional sign and nothing else, or anything
// else. Leading zeros change no number and are dropped; past the digits of
// the largest long long the number is simply out of range, and still whole.
struct Word {
  bool whole = false;
  long long number = 0;
};

constexpr char END_OF_LINE = '\n';
constexpr char CARRIAGE_RETURN = '\r';
// Text holds no NUL byte; input that does (/dev/zero, a binary file) has no
// answer to give, and ends there.
constexpr char NUL = '\0';

// The next character, straight from the stream's buffer (a long word goes
// by at its pace), or nothing at the end of the input, a NUL included,
// which then stays ended.
std::optional<char> next(std::istream& in) {
  using Traits = std::istream::traits_type;
  const Traits::int_type c = in.rdbuf()->sgetc();
  if (Traits::eq_int_type(c, Traits::eof()) || Traits::to_char_type(c) == NUL) {
    in.setstate(std::ios::eofbit);
    return std::nullopt;
  }
  return Traits::to_char_type(c);
}

void take(std::istream& in) {
  in.rdbuf()->sbumpc();
}

std::optional<Word> readWord(std::istream& in) {
  // What `in >> word` does first: flush std::cout, the prompt with it.
  const std::istream::sentry ready(in, true);
  if (!ready) {
    return std::nullopt;
  }
  const std::ctype<char>& type = std::use_facet<std::ctype<char>>(in.getloc());
  std::optional<char> c;
  while ((c = next(in)) && type.is(std::ctype_base::space, *c)) {
    take(in);
  }
  if (!c) {
    in.setstate(std::ios::failbit);
    return std::nullopt;
  }
  // The sign and the digits after the leading zeros, as many as can matter.
  constexpr std::size_t MOST_DIGITS = std::numeric_limits<long long>::digits10 + 1;
  char sign = '+';
  std::string digits;
  bool shaped = true;
  bool anyDigit = false;
  bool tooLong = false;
  for (bool first = true; c && !type.is(std::ctype_base::space, *c); first = false) {
    take(in);
    if (*c >= '0' && *c <= '9') {
      anyDigit = true;
      if (digits.size() == MOST_DIGITS) {
        tooLong = true;
      } else if (!digits.empty() || *c != '0') {
        digits.push_back(*c);
      }
    } else if (first && (*c == '+' || *c == '-')) {
      sign = *c;
    } else {
      shaped = false;
    }
    c = next(in);
  }
  Word word;
  word.whole = shaped && anyDigit;
  if (!word.whole || digits.empty()) {
    return word;
  }
  if (sign == '-') {
    digits.insert(digits.begin(), '-');
  }
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), word.number);
  if (tooLong || error == std::errc::result_out_of_range || end != digits.data() + digits.size()) {
    word.number = std::numeric_limits<long long>::max();
  }
  return word;
}

// The rest of the line, up to its end: a newline or a carriage return.
void dropRestOfLine(std::istream& in) {
  const std::istream::sentry ready(in, true);
  std::optional<char> c;
  while (ready && (c = next(in))) {
    take(in);
    if (*c == END_OF_LINE || *c == CARRIAGE_RETURN) {
      return;
    }
  }
}

}  // namespace

std::optional<int> askNumberOfPlayers(std::istream& in, std::ostream& out, int* prompts) {
  for (;;) {
    // No newline and no flush: reading std::cin flushes std::cout, its tie.
    out << "Please enter the number of players (max " << World::MAX_PLAYERS << "): ";
    if (prompts != nullptr) {
      ++*prompts;
    }
    const std::optional<Word> word = readWord(in);
    if (!word) {
      return std::nullopt;
    }
    if (word->whole && word->number >= MIN_PLAYERS && word->number <= World::MAX_PLAYERS) {
      return static_cast<int>(word->number);
    }
    if (!word->whole) {
      dropRestOfLine(in);
    }
    if (in.eof()) {
      return std::nullopt;
    }
  }
}

}  // namespace brakkafell
