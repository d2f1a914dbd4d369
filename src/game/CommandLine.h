#pragma once

namespace brakkafell {

// Answers --help and --version (the first of them on the command line wins)
// on standard output and returns true; the game then ends with status 0
// before it opens its window or a sound device. Returns false for any other
// command line, which goes on to GLUT as it stands.
bool answerInformationRequest(int argc, char** argv);

}  // namespace brakkafell
