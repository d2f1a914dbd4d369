/*
 * Builds the display's lines of text from the match as it stands at the call, each function
 * returning a new string and keeping nothing between calls.
 */
#include "hud/HudText.h"

#include <cstdio>

#include "geometry/Constants.h"

namespace brakkafell {

namespace {

constexpr char DEGREE[] = "\xB0";
// The power's top: Tank::MAX_POWER (22.5) rounded up, as powerUp stops there.
constexpr int POWER_STEPS = 23;

// One decimal, then the degree byte: PI / 6 comes out as 30.0 and the sign.
std::string degrees(double radians) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", radians * 180.0 / PI);
  return std::string(text) + DEGREE;
}

}  // namespace

std::string promptText() {
  return "How many players? Press 2 to 8.";
}

std::string promptHintText() {
  return "(or type the number on the console)";
}

std::string turnText(const World& world) {
  return world.getColorName(world.getCurrentPlayer()) + "'s turn.";
}

std::string aimText(const Tank& tank) {
  return "Turn " + degrees(tank.getTheta()) + "  Tilt " + degrees(tank.getPhi()) + "  Power " +
         std::to_string(tank.getPower()) + "/" + std::to_string(POWER_STEPS);
}

std::string gameOverText() {
  return "Game over.";
}

// The search stops at the lowest living seat, so the answer names the winner only when at most one
// tank is left. With no tank alive the loop runs out and the last line is returned.
std::string winnerText(const World& world) {
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    if (world.getTank(seat).isAlive()) {
      return world.getColorName(seat) + " is the winner!";
    }
  }
  return "Nobody is left.";
}

// Only a count of exactly 1 takes the singular; 0 gives "0 kills".
std::string killsText(const World& world, int seat) {
  const int kills = world.getKills(seat);
  return world.getColorName(seat) + ": " + std::to_string(kills) +
         (kills == 1 ? " kill" : " kills");
}

std::string endHintText() {
  return "Press a key or close the window to end.";
}

}  // namespace brakkafell
