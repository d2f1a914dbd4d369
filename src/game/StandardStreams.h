#pragma once

namespace brakkafell {

// A program started with standard input, output or error closed would hand
// that number to the next file or connection it opens (the X connection,
// the sound device) and then read its answer from there, or write its
// console into it. Each of the three that is closed is opened on /dev/null:
// a closed input then reads as ended, and closed outputs take everything
// silently. Called first of all, before anything opens a file.
void openClosedStandardStreams();

}  // namespace brakkafell
