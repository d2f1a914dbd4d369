#pragma once

#include <cstdarg>
#include <string>

namespace brakkafell {

// Handlers for freeglut's own errors and warnings, installed before glutInit
// so that nothing reaches standard error.
//
// An error (no display to open, no suitable visual, ...) is fatal to
// freeglut; it is written as one line on standard output,
// "Window system error: " and freeglut's message, and the program ends with
// status 1 as freeglut itself would. The line starts a line of its own: when
// the console is in the middle of one (the prompt waits there), a newline
// comes first. So do all the window system's lines below. With the address
// space all but used up the error is taken for want of memory instead
// (MemoryShortage's line and status).
[[noreturn]] void windowSystemError(const char* format, va_list args);
// The same line and end for a failure the game finds itself.
[[noreturn]] void endWithWindowSystemError(const std::string& reason);
// Warnings change nothing in the game and are dropped.
void windowSystemWarning(const char* format, va_list args);

// Xlib's own fatal errors (the display connection lost, a protocol error)
// would be printed on standard error; they too become one line on standard
// output and the program ends with status 1, as Xlib itself would end it.
// A lost display connection can also raise SIGPIPE on a write before Xlib
// sees it; that signal ends the game only when it comes from standard
// output losing its reader. Installed before glutInit.
void installXlibHandlers();

// The line of a lost display connection, from a signal handler: written
// straight to standard output, then the end with status 1. Only for a
// moment when nothing waits in standard output's buffer, which is not
// written out.
[[noreturn]] void endWithLostConnectionFromSignal();

}  // namespace brakkafell
