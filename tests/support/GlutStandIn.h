#pragma once

#include <array>
#include <string>
#include <vector>

namespace brakkafell::test {

// GLUT needs a window of its own before it draws a sphere, posts a redisplay
// or dispatches events, so the headless tests link this stand-in instead of
// the real library. It
// records every call; spheres are drawn with GLU's quadric at the same place
// and size so that pictures still show them. The real GLUT is exercised by the
// end-to-end tests of the game binary.
// A sphere compiled into a display list is recorded where the list is
// called, with the matrix and colour in force there (the stand-in takes GL's
// glNewList and glCallList too, and passes them on), so a sphere drawn from a
// list counts as one drawn directly; the compiling is counted apart.
struct SphereCall {
  double radius;
  int slices;
  int stacks;
  std::array<float, 16> modelview;  // the matrix in force at the call
  std::array<float, 4> color;       // the current colour at the call
};

struct TimerCall {
  unsigned milliseconds;
  void (*callback)(int);
  int value;
};

// Text drawn in a bitmap font: where the raster position was and in which
// colour (GL's current raster position and colour at the call).
struct TextCall {
  std::string text;
  std::array<float, 4> position;
  std::array<float, 4> color;
};

// Each character of a bitmap font is this wide in the stand-in.
constexpr int STAND_IN_CHARACTER_WIDTH = 7;

struct GlutCalls {
  int postRedisplay = 0;
  int swapBuffers = 0;
  int mainLoopEvents = 0;
  std::vector<SphereCall> spheres;
  // Spheres compiled into a display list (drawing nothing then).
  int compiledSpheres = 0;
  std::vector<TimerCall> timers;
  std::vector<TextCall> texts;
};

// The calls recorded since the last reset.
GlutCalls& glutCalls();
void resetGlutCalls();

}  // namespace brakkafell::test
