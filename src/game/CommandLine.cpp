/*
 * Looks through the arguments for a request for information, writes the matching fixed text to
 * standard output and tells the caller whether it did. The scan stops at the first match and
 * leaves argv unchanged.
 */
#include "game/CommandLine.h"

#include <iostream>
#include <string_view>

namespace brakkafell {

namespace {

// The version comes from the build: project(... VERSION) in CMake.
constexpr std::string_view VERSION_TEXT = "brakkafell " BRAKKAFELL_VERSION "\n";

constexpr std::string_view HELP_TEXT =
    "Usage: brakkafell [GLUT OPTION]...\n"
    "A turn-based 3D artillery game for two to eight players who share one\n"
    "keyboard.\n"
    "\n"
    "The game prints its controls on the console, opens its window and asks on\n"
    "the console for the number of players, a whole number from 2 to 8. Then\n"
    "play happens in the window; a key without an action prints the controls\n"
    "again. The manual page brakkafell(6) lists them too.\n"
    "\n"
    "Options:\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Any other argument goes to GLUT, for example:\n"
    "  -display DISPLAY       the X display to open the window on\n"
    "  -geometry WxH+X+Y      the window's size and place\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed\n"
    "  1  the match is over, or the window system failed\n"
    "  2  standard input ended at the player-count prompt\n";

// One flush per line, as everything the game prints.
void writeLines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::cout << text.substr(0, end) << std::endl;
    // After the last line without a newline, end is npos and end + 1 would wrap to 0, removing
    // nothing and looping for ever; taking the whole size ends the loop. For "a\nb", the first
    // pass prints a and removes 2 characters, the second prints b and removes 1.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace

bool answerInformationRequest(int argc, char** argv) {
  // Starts at 1, as argv[0] is the program's name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    // Only the exact word counts: "--help=all" or "--hel" falls through to the return of false.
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

}  // namespace brakkafell
