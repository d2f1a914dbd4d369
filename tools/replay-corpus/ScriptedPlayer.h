#pragma once

#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace brakkafell {

class World;

// Presses the keys of every seat of a match, as players at the keyboard
// would, a few ticks apart: aims at another tank (not always well), drops a
// shell on itself, shoots at random or off the edge of the ground into a
// fuse out; now and then pauses and single-steps a flight, fires while
// paused, presses space all through a flight (a second shot slips in when the
// flight ends a tick before the turn passes), asks for the controls or moves
// the camera. Its own random source decides; the style weights the choices.
// After three turns a seat, every shot is dropped on its shooter, so that
// every match ends. A computer seat plays its own turns; they are only
// paused and stepped now and then.
class ScriptedPlayer {
 public:
  struct Options {
    // mixed, duel, suicides, fuses, paused or chaos.
    std::string style = "mixed";
    unsigned rngSeed = 1;
  };

  explicit ScriptedPlayer(const Options& options);

  // The keys to press before this tick's step, in order.
  std::vector<unsigned char> keysForTick();

 private:
  // Weights of the four kinds of shot, and how likely the rest is per turn.
  struct Style {
    int aimed, suicide, random, outward;
    double pausedShot, pauseInFlight, help, spam, camera, missBy;
  };
  static Style styleNamed(const std::string& name);

  void planTurn(const World& world);
  void press(unsigned char key, int minDelay, int maxDelay);
  void repeat(unsigned char up, unsigned char down, int steps, int minDelay, int maxDelay);
  // Key presses that turn the barrel and set the power to these values.
  void aimAt(const World& world, int thetaSteps, int phiSteps, int power);
  // The barrel and power that bring a shell nearest to the target, the
  // ground ignored but where the shell would be under it.
  void bestAim(const World& world, int target, int& thetaSteps, int& phiSteps, int& power);
  int uniform(int low, int high);
  bool chance(double p);

  std::mt19937 rng;
  Style style;
  std::deque<std::pair<int, unsigned char>> queue;
  int turnsPlanned = 0;
  int spamSeat = -1;
  // The computer seat whose turn was seen to, until the turn passes.
  int computerSeat = -1;
};

}  // namespace brakkafell
