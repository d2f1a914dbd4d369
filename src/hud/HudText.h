#pragma once

#include <string>
#include <utility>
#include <vector>

#include "combatants/Tank.h"
#include "world/World.h"

namespace brakkafell {

// The lines the in-window display writes, in UTF-8.

// "How many players? Press 2 to 8."
std::string promptText();
// The console is the other way to answer.
std::string promptHintText();
// Under what a machine whose prompt the host answers waits for.
std::string waitingHintText();
// "Red's turn."
std::string turnText(const World& world);
// The console's line for how the shooter's last shot ended, with the shooter
// named first: "Red: Whiff!" ("Red has killed Green!" names it already).
std::string outcomeText(const World& world, int shooter, const std::string& line);
// The barrel's turn in degrees as the keys set it, its tilt in degrees above
// the ground the way it faces ("over the top" once it leans past straight
// up, towards its back), and the power out of its 23 steps:
// "Turn 5.6°  Tilt 60.0°  Power 9/23".
std::string aimText(const Tank& tank);
// "Game over."
std::string gameOverText();
// "Green is the winner!"
std::string winnerText(const World& world);
// "Red: 1 kill", "Green: 0 kills, shot itself": the console counts a tank
// that shot itself among its shooter's kills; the window tells them apart.
std::string killsText(const World& world, int seat, int suicides);
// How a held match goes on: with again, Enter plays another match.
std::string endHintText(bool again);
// The controls, key and action, as the panel in the window lists them.
std::vector<std::pair<std::string, std::string>> controlsRows();
// The warning under them: the starting aim falls back on the shooter.
std::vector<std::string> controlsWarning();
// How the panel goes away.
std::string controlsFooter();
// The reminder in the corner that the panel comes back.
std::string controlsHint();

}  // namespace brakkafell
