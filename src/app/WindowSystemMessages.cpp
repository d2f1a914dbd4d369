#include "app/WindowSystemMessages.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace brakkafell {

void windowSystemError(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  std::cout << "Window system error: " << message << std::endl;
  // freeglut goes on with a broken state if its error handler returns.
  std::exit(1);
}

void windowSystemWarning(const char* /*format*/, va_list /*args*/) {}

}  // namespace brakkafell
