#pragma once

#include <string>

#include "combatants/Tank.h"
#include "world/World.h"

namespace brakkafell {

// The lines the in-window display writes, in Latin-1 as GLUT's bitmap fonts
// take it (the degree sign is one byte, 0xB0).

// "How many players? Press 2 to 8."
std::string promptText();
// The console is the other way to answer.
std::string promptHintText();
// "Red's turn."
std::string turnText(const World& world);
// The barrel's turn and tilt in degrees, as the keys set them, and the power
// out of its 23 steps: "Turn 5.6°  Tilt 30.0°  Power 9/23".
std::string aimText(const Tank& tank);
// "Game over."
std::string gameOverText();
// "Green is the winner!"
std::string winnerText(const World& world);
// "Red: 1 kill", "Green: 0 kills".
std::string killsText(const World& world, int seat);
// How a held match ends.
std::string endHintText();

}  // namespace brakkafell
