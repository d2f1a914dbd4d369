#pragma once

#include <string>
#include <vector>

#include "geometry/Vector.h"

namespace brakkafell {

// A rectangle in window pixels, origin at the bottom left; right and top
// are one past the last pixel.
struct Box {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;

  int width() const { return right - left; }
  int height() const { return top - bottom; }
  bool overlaps(const Box& other) const {
    return left < other.right && other.left < right && bottom < other.top && other.bottom < top;
  }
  bool inside(const Box& other) const {
    return left >= other.left && right <= other.right && bottom >= other.bottom && top <= other.top;
  }
};

// One line of text as laid out: its baseline's left end, its pixel size and
// face, the box its letters take (ascent to descent) and its colour.
struct TextRun {
  std::string text;
  int x = 0;
  int baseline = 0;
  int size = 0;
  bool bold = false;
  Box box;
  Vector colour;
};

// An opaque filled rectangle and what is written on it; swatches are small
// filled squares (a seat's colour beside its line).
struct Plate {
  Box box;
  Vector fill;
  std::vector<TextRun> runs;
  std::vector<std::pair<Box, Vector>> swatches;
};

}  // namespace brakkafell
