/*
 * Reads the command line in two passes. The first prints the help or version text when asked; it
 * has to run before the second, which would refuse both words as unknown. The second matches each
 * word against a table of rules, gathers the values in a local GameOptions and the remaining words
 * in a list, and hands both to the caller only once nothing was refused. A refusal travels as an
 * optional string that is empty on success, and an unknown word gets a suggestion chosen by edit
 * distance. Values stay text here, except the seats of --computer.
 */
#include "options/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

namespace brakkafell {

namespace {

// The version comes from the build: project(... VERSION) in CMake.
constexpr std::string_view VERSION_TEXT = "brakkafell " BRAKKAFELL_VERSION "\n";

// The figures are typed in by hand: 64 is USAGE_STATUS, and 0 to 100000 is the range
// StepPace::parse accepts, so a change there needs one here too.
constexpr std::string_view HELP_TEXT =
    "Usage: brakkafell [OPTION]... [GLUT OPTION]...\n"
    "A turn-based 3D artillery game for two to eight players who share one\n"
    "keyboard.\n"
    "\n"
    "The game prints its controls on the console, opens its window and asks on\n"
    "the console for the number of players, a whole number from 2 to 8. Then\n"
    "play happens in the window; a key without an action prints the controls\n"
    "again. The manual page brakkafell(6) lists them too.\n"
    "\n"
    "With --computer the computer plays the seats it names: on their turns it\n"
    "turns the barrel, sets the power and fires through the same controls, and\n"
    "a match of computer seats only plays itself.\n"
    "\n"
    "Options:\n"
    "      --computer=SEAT[:LEVEL][,SEAT[:LEVEL]...]\n"
    "                 let the computer play these seats, named as the game\n"
    "                 prints them (Red, Green, ... Orange, in any letter case),\n"
    "                 at LEVEL easy, normal (the default) or hard\n"
    "      --help     display this help and exit\n"
    "      --host [PORT]  play with other machines: listen on PORT (47615 when left\n"
    "                 out) on every address of this machine while the prompt asks\n"
    "                 for the players, then wait (two minutes at most) for the\n"
    "                 joiners the seats need; this machine plays Red and the seats\n"
    "                 --computer names, each joiner the next seat in the order they\n"
    "                 join (with none left it watches)\n"
    "      --join HOST[:PORT]  play the match HOST hosts ([ADDRESS]:PORT for IPv6);\n"
    "                 --computer then plays the seats it names of this machine's\n"
    "      --seats SEAT=JOINER[,SEAT=JOINER...]  with --host: give the seats named\n"
    "                 (Green ... Orange) to joiners 1 to 7, numbered in the order\n"
    "                 they join, and every other seat to this machine\n"
    "      --hud      also show the question, the turn, the aim, the shots and the\n"
    "                 result in the window (the menu entry starts the game so),\n"
    "                 opened at three quarters of the screen's height: the\n"
    "                 controls at the first turn and on h or ?, Esc closes them;\n"
    "                 the arrows aim as 4 6 8 2, Page Up/Down set the power, F11\n"
    "                 is fullscreen; at the result Enter plays another match;\n"
    "                 the window then draws only when something moves, the\n"
    "                 match runs at --pace 60 unless told otherwise, the camera\n"
    "                 turns to each turn's tank (c brings that view back) and\n"
    "                 the shell is marked in flight, at the edge when out of view\n"
    "      --pace STEPS  run the match at STEPS steps a second, 0 to 100000 (a\n"
    "                 shell's fuse lasts 120 steps); 0, the default without\n"
    "                 --hud, steps as fast as the window's timer ticks; a replay\n"
    "                 runs at the pace its match was recorded at unless told\n"
    "                 otherwise\n"
    "      --record FILE  write the match to FILE as it is played, a line at a time\n"
    "                 (FILE new or a regular file; a name that starts with - is\n"
    "                 written ./-name, here and for --replay)\n"
    "      --replay FILE  play the match recorded in FILE back in the window; p holds\n"
    "                 and releases it, . plays one step, + and - play faster (up to\n"
    "                 32 times, then as fast as the machine goes) and slower, n\n"
    "                 plays on to the next turn, a number and Enter to that turn,\n"
    "                 e to the end; the console shows what the recorded game's did,\n"
    "                 whatever the speed; the camera works as ever\n"
    "      --version  output version information and exit\n"
    "\n"
    "Any other argument goes to GLUT, for example:\n"
    "  -display DISPLAY       the X display to open the window on\n"
    "  -geometry WxH+X+Y      the window's size and place (a size left out is 400)\n"
    "A word starting with -- that is none of the options above is refused.\n"
    "\n"
    "Exit status:\n"
    "  0   the window was closed (or destroyed by another program)\n"
    "  1   the match is over, or the window system failed\n"
    "  2   standard input ended at the player-count prompt\n"
    "  3   a replay differs from its recording (the line names the first turn)\n"
    "  4   a replay reached the end of a recording that stops before the match did\n"
    "  5   the replay file was recorded under other rules (the line names the\n"
    "      game that plays it)\n"
    "  6   the match differs between two machines (the line names the turn)\n"
    "  7   another machine went away before the match was over, or the host\n"
    "      dropped one that played a seat\n"
    "  64  the command line was refused (a bad option or value)\n"
    "  65  the replay file is not a recording this game can play\n"
    "  66  the replay file cannot be opened or read, or is not a regular file\n"
    "  69  --host cannot listen or no joiner came, or --join cannot reach the\n"
    "      host or finds no place left\n"
    "  71  the game ran out of memory (one line says so, with the limit of ulimit -v)\n"
    "  73  the record file cannot be created or written, or is not a regular file\n"
    "  76  the other machine plays another version, protocol or rules, its\n"
    "      terrain's facets differ, or it sent what the game refuses\n"
    "  129, 130, 143  a replay of a game that SIGHUP, SIGINT or SIGTERM ended\n";

// One flush per line, as everything the game prints.
void writeLines(std::string_view text) {
  // Each round prints up to the newline and cuts that piece off together with it. A last piece
  // without a newline is cut off whole, so the loop ends there too; a blank line inside the text
  // is still printed.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::cout << text.substr(0, end) << std::endl;
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace

// Words are compared whole, so --help=x is not answered here. The scan starts at 1 because argv[0]
// is the program's name, and it looks at every later word without asking whether it is the value
// of another option.
bool answerInformationRequest(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--help") {
      writeLines(HELP_TEXT);
      return true;
    }
    if (argument == "--version") {
      writeLines(VERSION_TEXT);
      return true;
    }
  }
  return false;
}

namespace {

// One row of the option table. takeGameOptions settles from the flags whether there is a value
// before it calls store, so store only has to keep it; a flag's store is handed an empty view and
// ignores it.
struct OptionRule {
  std::string_view name;
  bool takesValue;
  // The value names a file: one starting with '-' is another option given
  // where the file belongs, unless written as a path (./-name).
  bool fileName;
  // Stores the value (or sets the flag); false when given before.
  bool (*store)(GameOptions& options, std::string_view value);
  // The value may be left out: the next word is the value only when it is a
  // number.
  bool valueOptional = false;
};

// Copies the value, so the options do not point into argv. What counts is whether the field is
// set, not what it holds: --host without a port stores an empty string, and a second --host is
// still refused.
bool storeOnce(std::optional<std::string>& field, std::string_view value) {
  if (field) {
    return false;
  }
  field = std::string(value);
  return true;
}

// The order of the rows does not matter, since a name must match the whole word or everything
// before its '='. The lambdas capture nothing, which lets them convert to the plain function
// pointer in store. For --hud, std::exchange sets the flag and returns its old value, so the first
// use gives true and a second gives false.
const OptionRule OPTIONS[] = {
    {"--computer", true, false,
     [](GameOptions& o, std::string_view v) { return storeOnce(o.computer, v); }},
    {"--host", true, false, [](GameOptions& o, std::string_view v) { return storeOnce(o.host, v); },
     true},
    {"--hud", false, false,
     [](GameOptions& o, std::string_view) { return !std::exchange(o.hud, true); }},
    {"--join", true, false,
     [](GameOptions& o, std::string_view v) { return storeOnce(o.join, v); }},
    {"--pace", true, false,
     [](GameOptions& o, std::string_view v) { return storeOnce(o.pace, v); }},
    {"--record", true, true,
     [](GameOptions& o, std::string_view v) { return storeOnce(o.record, v); }},
    {"--replay", true, true,
     [](GameOptions& o, std::string_view v) { return storeOnce(o.replay, v); }},
    {"--seats", true, false,
     [](GameOptions& o, std::string_view v) { return storeOnce(o.seats, v); }},
};

// GLUT's options that take the next word as their value: that word is
// GLUT's, whatever it looks like.
constexpr std::string_view GLUT_OPTIONS_WITH_VALUE[] = {"-display", "-geometry"};

// The options the game answers, for the suggestion after an unknown one.
constexpr std::string_view KNOWN_OPTIONS[] = {"--computer", "--help",  "--host",
                                              "--hud",      "--join",  "--record",
                                              "--replay",   "--seats", "--version"};

// Edits (a letter left out, added, changed, or two letters swapped) that
// turn one word into the other, in any letter case.
std::size_t editDistance(std::string_view a, std::string_view b) {
  // std::tolower is undefined for negative values other than EOF, which a plain char above 127 can
  // be; hence the casts.
  const auto same = [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  };
  // d[i][j] is the number of edits between the first i letters of a and the first j of b. The
  // extra row and column stand for an empty start: reaching it from i letters takes i deletions.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    d[i][0] = i;
  }
  for (std::size_t j = 0; j <= b.size(); ++j) {
    d[0][j] = j;
  }
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The three candidates are a letter left out, a letter added, and a letter changed, the last
      // at no cost when the letters already agree.
      d[i][j] = std::min(
          {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same(a[i - 1], b[j - 1]) ? 0 : 1)});
      // Two neighbouring letters swapped count as one edit instead of two. For "hlep" and "help",
      // d[3][3] becomes d[1][1] + 1 = 1, and the equal last letter keeps it at 1.
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// The one option the mistyped word is close to, if any: a few edits away
// (one for a short name, two for a longer), the start of a single option,
// or an option with something after it.
std::optional<std::string_view> closeOption(std::string_view word) {
  // Only the part before '=' is compared, so a value does not add to the distance: --hots=5 is
  // judged as --hots, one swap from --host.
  const std::string_view name = word.substr(0, word.find('='));
  // The word must start with "--", as the caller has checked; with a shorter name this unsigned
  // subtraction would wrap round.
  const std::size_t letters = name.size() - 2;
  const std::size_t most = letters <= 4 ? 1 : 2;
  std::optional<std::string_view> best;
  // Starting one above the limit makes the comparison below reject any option that is too far
  // away, so best stays empty if none is near.
  std::size_t bestDistance = most + 1;
  bool tie = false;
  for (const std::string_view option : KNOWN_OPTIONS) {
    std::size_t distance = editDistance(name, option);
    // At least two letters are asked for, because a bare "--" begins every option and one letter
    // says too little. A match at the start is capped at the limit rather than set to 0, so an
    // option that is nearer by plain edits still wins: --rec is three edits from --record but
    // counts as 1.
    const bool starts = letters >= 2 && option.substr(0, name.size()) == name;
    const bool extends = name.substr(0, option.size()) == option;
    if (starts || extends) {
      distance = std::min(distance, most);
    }
    if (distance < bestDistance) {
      best = option;
      bestDistance = distance;
      tie = false;
    } else if (distance == bestDistance) {
      // Two options equally near leave no single answer: --re begins both --record and --replay,
      // each counts as 1, and nothing is suggested. A nearer option found later clears the mark.
      tie = true;
    }
  }
  return tie ? std::nullopt : best;
}

// The word as the refusal shows it: printable, and not longer than a line.
std::string shown(std::string_view word) {
  constexpr std::size_t LONGEST = 64;
  std::string out(word.substr(0, LONGEST));
  for (char& c : out) {
    // Bytes outside ASCII are negative where char is signed and above '~' where it is not, so the
    // two tests catch them either way. Each byte becomes its own '?', so a letter of several bytes
    // gives several.
    if (c < ' ' || c > '~') {
      c = '?';
    }
  }
  return word.size() > LONGEST ? out + "..." : out;
}

std::string unknownOption(std::string_view word) {
  std::string refusal = "unknown option " + shown(word);
  if (const std::optional<std::string_view> option = closeOption(word)) {
    refusal += "; did you mean " + std::string(*option) + "?";
  }
  return refusal;
}

}  // namespace

std::optional<std::string> takeGameOptions(int& argc, char** argv, GameOptions& options) {
  // Everything is collected here first, so that a refusal halfway leaves argc, argv and options
  // untouched.
  GameOptions taken;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    const OptionRule* rule = nullptr;
    std::optional<std::string_view> value;
    for (const OptionRule& candidate : OPTIONS) {
      // The program's name is never an option, even if it is spelled like one; it goes to rest as
      // the first word.
      if (i == 0) {
        break;
      }
      if (argument == candidate.name) {
        rule = &candidate;
      } else if (argument.size() > candidate.name.size() &&
                 argument.substr(0, candidate.name.size()) == candidate.name &&
                 argument[candidate.name.size()] == '=') {
        rule = &candidate;
        value = argument.substr(candidate.name.size() + 1);
      }
      if (rule != nullptr) {
        break;
      }
    }
    if (rule == nullptr) {
      // A word with a single dash, or none, falls through to GLUT; one that starts with two must
      // be in the table.
      if (i > 0 && argument.substr(0, 2) == "--") {
        return unknownOption(argument);
      }
      rest.push_back(argv[i]);
      const bool glutValue =
          std::find(std::begin(GLUT_OPTIONS_WITH_VALUE), std::end(GLUT_OPTIONS_WITH_VALUE),
                    argument) != std::end(GLUT_OPTIONS_WITH_VALUE);
      // Stepping i here keeps the value out of the next round: after -display, a --hud is not read
      // as the game's flag. As the last word, -display is passed on alone.
      if (i > 0 && glutValue && i + 1 < argc) {
        rest.push_back(argv[++i]);
      }
      continue;
    }
    const std::string name(rule->name);
    // This refuses --hud= as well, since value is set even when nothing follows the '='.
    if (!rule->takesValue && value) {
      return name + " takes no value";
    }
    const auto isNumber = [](std::string_view word) {
      return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
    };
    // Only a word made of digits is taken as the optional value. In "--host 5000 --hud" the port
    // is 5000; in "--host --hud" the value is set to empty, which skips the block below and leaves
    // --hud for the next round.
    if (rule->takesValue && !value && rule->valueOptional &&
        (i + 1 >= argc || !isNumber(argv[i + 1]))) {
      value = std::string_view();
    }
    if (rule->takesValue && !value) {
      if (i + 1 >= argc) {
        return name + " needs a value";
      }
      value = std::string_view(argv[++i]);
    }
    // value is set whenever fileName is, because both file options take a value. This catches
    // "--record --hud", where the file was forgotten and the next option was taken for its name.
    if (rule->fileName && !value->empty() && value->front() == '-') {
      return name + ": the file name '" + std::string(*value) +
             "' starts with '-' (for a file of that name write ./" + std::string(*value) + ")";
    }
    if (!rule->store(taken, value.value_or(std::string_view()))) {
      return name + " is given twice";
    }
  }
  // Parsed after the loop, so a bad word anywhere on the line is reported before a bad seat.
  if (taken.computer) {
    if (std::optional<std::string> refusal =
            ComputerSeats::parse(*taken.computer, taken.computerSeats)) {
      return refusal;
    }
  }
  // Only pointers move, not the strings. rest is never longer than argv was, so the writes fit,
  // and the closing null lands at the latest where argv's own null stood.
  for (std::size_t i = 0; i < rest.size(); ++i) {
    argv[i] = rest[i];
  }
  argc = static_cast<int>(rest.size());
  argv[argc] = nullptr;
  // Replaces the caller's options as a whole, including anything set in them before the call.
  options = taken;
  return std::nullopt;
}

std::string usageRefusal(std::string_view reason) {
  return "brakkafell: " + std::string(reason) + " (see brakkafell --help)";
}

}  // namespace brakkafell
