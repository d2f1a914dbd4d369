#pragma once

#include <string>

namespace brakkafell {

// GLUT takes a -geometry value's size even when the value gives none: a
// position alone (+100+100), a width or a height alone, or a value it cannot
// read leaves the window a size nobody chose, which the X server refuses.
// Such a value gets the size it lacks from the game's own, as X programs do;
// a value with a whole size goes to GLUT unchanged.
std::string completedGeometry(const std::string& value, int width, int height);

// Rewrites every -geometry value of the arguments so, before glutInit reads
// them. The new values live as long as the process.
void completeGeometryArguments(int argc, char** argv, int width, int height);

}  // namespace brakkafell
