#pragma once

#include <functional>
#include <streambuf>

namespace brakkafell {

// Standard input as the prompt reads it, while the window goes on serving its
// events: whenever the reader would wait for the console, a round of the
// window's events runs (drawing, exposure, its close button, its keys), and
// another after each short wait in which nothing arrived.
//
// The input ends where the console ends, unless the window can answer the
// prompt too: then it ends only once the window has answered.
class ConsoleInput : public std::streambuf {
 public:
  // How long one wait for the console lasts before the window is served again.
  static constexpr int WAIT_MS = 5;

  // windowAnswered says whether the window has answered; null when it cannot.
  ConsoleInput(int fd, std::function<bool()> windowAnswered);

 protected:
  int_type underflow() override;

 private:
  int fd;
  std::function<bool()> windowAnswered;
  bool consoleEnded = false;
  char buffer[256];
};

}  // namespace brakkafell
