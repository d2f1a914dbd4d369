/*
 * Parses -geometry values with Xlib and rebuilds those without a full size, then points argv at
 * the rebuilt text.
 */
#include "window/WindowGeometry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

namespace brakkafell {

namespace {

// The sign comes separately because -0, an offset from the right or bottom edge, parses to plain
// 0.
std::string offset(int value, bool negative) {
  return (negative ? "-" : "+") + std::to_string(std::abs(value));
}

}  // namespace

std::string completedGeometry(const std::string& value, int width, int height) {
  int x = 0;
  int y = 0;
  unsigned int givenWidth = 0;
  unsigned int givenHeight = 0;
  const int mask = XParseGeometry(value.c_str(), &x, &y, &givenWidth, &givenHeight);
  if ((mask & WidthValue) != 0 && (mask & HeightValue) != 0) {
    return value;
  }
  // With a default of 640 by 480, "+100-0" becomes "640x480+100-0", and "300" becomes "300x480".
  std::string whole = std::to_string((mask & WidthValue) != 0 ? givenWidth : width) + "x" +
                      std::to_string((mask & HeightValue) != 0 ? givenHeight : height);
  if ((mask & XValue) != 0) {
    whole += offset(x, (mask & XNegative) != 0);
  }
  if ((mask & YValue) != 0) {
    whole += offset(y, (mask & YNegative) != 0);
  }
  return whole;
}

void completeGeometryArguments(int argc, char** argv, int width, int height) {
  // A deque's push_back leaves earlier strings where they are, so pointers already put into argv
  // stay valid.
  static std::deque<std::string> values;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-geometry") == 0) {
      std::string completed = completedGeometry(argv[i + 1], width, height);
      if (completed != argv[i + 1]) {
        values.push_back(std::move(completed));
        argv[i + 1] = values.back().data();
      }
      ++i;
    }
  }
}

}  // namespace brakkafell
