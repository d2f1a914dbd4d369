/*
 * Turns the state of a match into the short lines the window shows. Nothing is kept between calls:
 * a line is a fixed string or is built anew from the arguments, which are only read. For the aim
 * line, aimText takes the barrel's angles in radians and passes them through tiltText and tenths.
 */
#include "hud/HudText.h"

#include <cmath>
#include <cstdio>

#include "geometry/Constants.h"

namespace brakkafell {

namespace {

constexpr char DEGREE[] = "\u00B0";
// The power's top: Tank::MAX_POWER (22.5) rounded up, as powerUp stops there.
constexpr int POWER_STEPS = 23;

// Tenths of a degree, as written: no "-0.0".
std::string tenths(double degrees) {
  double rounded = std::round(degrees * 10.0) / 10.0;
  if (rounded == 0.0) {
    // Negative zero equals 0.0, so this assignment drops its sign: -0.04 rounds to -0.0.
    rounded = 0.0;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", rounded);
  return std::string(text) + DEGREE;
}

// The tilt is 90 degrees less the size of the lean. At phi = PI / 6 the lean is 30 and the tilt
// 60.0; at 2 PI - PI / 6 the lean is -30, so the same 60.0 gets "over the top".
std::string tiltText(double phi) {
  // phi is the lean from straight up towards the way the barrel faces, in
  // 0..2 PI; past 2 PI - x it leans x the other way, over the top.
  const double lean = phi > PI ? phi - 2 * PI : phi;
  const double degrees = std::abs(lean) * 180.0 / PI;
  const std::string above = tenths(90.0 - degrees);
  // So small a lean shows as upright whatever its sign.
  if (degrees < 0.05) {
    return "Tilt " + above + " straight up";
  }
  return "Tilt " + above + (lean < 0 ? " over the top" : "");
}

}  // namespace

std::string promptText() {
  return "How many players? Press 2 to 8.";
}

std::string promptHintText() {
  return "(or type the number on the console)";
}

std::string waitingHintText() {
  return "(the host answers how many players)";
}

std::string turnText(const World& world) {
  return world.getColorName(world.getCurrentPlayer()) + "'s turn.";
}

std::string outcomeText(const World& world, int shooter, const std::string& line) {
  const std::string& name = world.getColorName(shooter);
  // The space is part of the match, so a name that merely begins a longer word does not count.
  // "Whiff!" fails the test and gets the prefix.
  if (line.compare(0, name.size() + 1, name + " ") == 0) {
    return line;
  }
  return name + ": " + line;
}

std::string aimText(const Tank& tank) {
  return "Turn " + tenths(tank.getTheta() * 180.0 / PI) + "  " + tiltText(tank.getPhi()) +
         "  Power " + std::to_string(tank.getPower()) + "/" + std::to_string(POWER_STEPS);
}

std::string gameOverText() {
  return "Game over.";
}

std::string winnerText(const World& world) {
  // The lowest living seat is named, so call this once at most one tank is left.
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    if (world.getTank(seat).isAlive()) {
      return world.getColorName(seat) + " is the winner!";
    }
  }
  return "Nobody is left.";
}

std::string killsText(const World& world, int seat, int suicides) {
  // The world's count must already include the suicides: 1 less 1 reads "0 kills, shot itself".
  const int kills = world.getKills(seat) - suicides;
  return world.getColorName(seat) + ": " + std::to_string(kills) +
         (kills == 1 ? " kill" : " kills") + (suicides > 0 ? ", shot itself" : "");
}

std::string endHintText(bool again) {
  return again ? "Enter: play again. Other keys: end." : "Press a key or close the window to end.";
}

std::vector<std::pair<std::string, std::string>> controlsRows() {
  return {
      {"\u2190 \u2192  4 6", "turn the barrel"},
      {"\u2191 \u2193  8 2", "tilt the barrel"},
      {"PgUp PgDn  + -", "shot power"},
      {"Space", "fire"},
      {"mouse drag", "turn the view"},
      {"z Z", "zoom in, out"},
      {"a A s S d D", "move the view"},
      {"c", "back to the turn's view"},
      {"p", "pause, resume"},
      {".", "one step, paused"},
      {"h  ?", "these controls"},
      {"Esc", "close them"},
      {"F11", "fullscreen"},
  };
}

std::vector<std::string> controlsWarning() {
  return {"The barrel starts straight up: fired so,", "the shell falls back on your own tank."};
}

std::string controlsFooter() {
  return "Any game key closes this.";
}

std::string controlsHint() {
  return "h: controls";
}

}  // namespace brakkafell
