#pragma once

#include <streambuf>

namespace brakkafell {

// Stands between std::cout and its buffer while it lives, passing every
// character on unchanged, and remembers whether the last one written ended
// a line. The prompt leaves the console in the middle of one; a message that
// must start a line of its own (the window system's) asks here first.
class ConsoleLine : public std::streambuf {
 public:
  ConsoleLine();
  ~ConsoleLine() override;
  ConsoleLine(const ConsoleLine&) = delete;
  ConsoleLine& operator=(const ConsoleLine&) = delete;

  // True when the last character written to std::cout while one lived did
  // not end a line. Safe to ask from a signal handler.
  static bool midLine();

  // Writes the text straight to standard output, past std::cout and its
  // buffer, the whole of it unless the output fails. Safe from a signal
  // handler, for the lines a game ends with there.
  static void writeNow(const char* text);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  std::streambuf* next;
};

}  // namespace brakkafell
