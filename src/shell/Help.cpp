/*
 * Writes the fixed controls screen to standard output; it reads no state, so a replayed help event
 * prints the same text as a key press did.
 */
#include "shell/Help.h"

#include <iostream>

namespace brakkafell {

void help() {
  // One string serves all three rules, so the frame around the title and the one at the end keep
  // the same width.
  const char* const rule =
      "--------------------------------------------------------------------------";
  std::cout << std::endl;
  std::cout << rule << std::endl;
  std::cout << "                 BRAKKAFELL CONTROLS" << std::endl;
  std::cout << rule << std::endl;
  std::cout << "WARNING: NUM LOCK MUST BE TURNED ON FOR THE CONTROLS TO FUNCTION PROPERLY!"
            << std::endl;
  std::cout << "Tank controls:" << std::endl;
  // The keys here are literals, not looked up from the code that handles them, so a changed key
  // binding must be changed here as well.
  std::cout << "Press '" << '6' << "' and '" << '4' << "' to rotate left and right." << std::endl;
  std::cout << "Press '" << '8' << "' and '" << '2' << "' to rotate up and down." << std::endl;
  std::cout << "Press '" << '+' << "' and '" << '-' << "' to increase and decrease shot power."
            << std::endl;
  // The space bar shows as a blank between the quotes.
  std::cout << "Press '" << ' ' << "' to fire a bullet." << std::endl;
  std::cout << "Camera controls:" << std::endl;
  std::cout << "Press '" << 'z' << "' to zoom in." << std::endl;
  std::cout << "Press '" << 'Z' << "' to zoom out." << std::endl;
  std::cout << "Press '" << 'a' << "' and '" << 'A' << "' to pan in the X direction." << std::endl;
  std::cout << "Press '" << 's' << "' and '" << 'S' << "' to pan in the Y direction." << std::endl;
  std::cout << "Press '" << 'd' << "' and '" << 'D' << "' to pan in the Z direction." << std::endl;
  std::cout << "Click the mouse and drag to change the camera view angle." << std::endl;
  std::cout << std::endl;
  std::cout << rule << std::endl;
  std::cout << std::endl;
}

}  // namespace brakkafell
