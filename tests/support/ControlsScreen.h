#pragma once

#include <string>

namespace brakkafell::test {

// The controls screen as players must see it, spelled out once for the unit
// test of help() and the end-to-end transcripts.
inline std::string controlsScreen() {
  const std::string rule(74, '-');
  return "\n" + rule + "\n" + "                 BRAKKAFELL CONTROLS\n" + rule + "\n" +
         "WARNING: NUM LOCK MUST BE TURNED ON FOR THE CONTROLS TO FUNCTION PROPERLY!\n"
         "Tank controls:\n"
         "Press '6' and '4' to rotate left and right.\n"
         "Press '8' and '2' to rotate up and down.\n"
         "Press '+' and '-' to increase and decrease shot power.\n"
         "Press ' ' to fire a bullet.\n"
         "Camera controls:\n"
         "Press 'z' to zoom in.\n"
         "Press 'Z' to zoom out.\n"
         "Press 'a' and 'A' to pan in the X direction.\n"
         "Press 's' and 'S' to pan in the Y direction.\n"
         "Press 'd' and 'D' to pan in the Z direction.\n"
         "Click the mouse and drag to change the camera view angle.\n"
         "\n" +
         rule + "\n\n";
}

}  // namespace brakkafell::test
