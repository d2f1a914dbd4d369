/*
 * Plays seats by turning each turn into a queue of timed key presses, which keysForTick hands out
 * tick by tick. When the queue has run dry and a living seat may shoot, planTurn chooses a kind of
 * shot by the style's weights, works out angles and power, and queues the aiming keys, the shot
 * and some pauses. The world is only read here; the match changes through the returned keys.
 * Choices draw on one random generator, so an added or reordered draw shifts those after it.
 */
#include "ScriptedPlayer.h"

#include <cmath>

#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "shell/MatchDriver.h"
#include "terrain/Terrain.h"
#include "world/World.h"

namespace brakkafell {

namespace {

// The barrel's angles in steps of its increment; a full turn is 192 of them.
constexpr int FULL_TURN_STEPS = 192;

// Rounds to the nearest step and wraps into 0 to 191. The second addition is needed because %
// keeps the sign in C++: -3 becomes 189.
int stepsOf(double angle) {
  const int steps = static_cast<int>(std::lround(angle / Tank::THETA_INCREMENT));
  return ((steps % FULL_TURN_STEPS) + FULL_TURN_STEPS) % FULL_TURN_STEPS;
}

}  // namespace

// The values follow the field order of Style: four shot weights, then six chances per turn. A name
// not listed here, "mixed" included, gets the last row.
ScriptedPlayer::Style ScriptedPlayer::styleNamed(const std::string& name) {
  if (name == "duel") {
    return {8, 0, 1, 0, 0.0, 0.05, 0.02, 0.05, 0.05, 0.3};
  }
  if (name == "suicides") {
    return {1, 6, 1, 0, 0.05, 0.1, 0.05, 0.05, 0.1, 0.5};
  }
  if (name == "fuses") {
    return {2, 1, 1, 6, 0.05, 0.1, 0.02, 0.05, 0.05, 0.5};
  }
  if (name == "paused") {
    return {4, 1, 1, 1, 0.6, 0.5, 0.05, 0.05, 0.1, 0.4};
  }
  if (name == "chaos") {
    return {2, 2, 2, 2, 0.3, 0.3, 0.2, 0.4, 0.3, 0.6};
  }
  return {5, 1, 2, 1, 0.1, 0.15, 0.05, 0.1, 0.1, 0.5};
}

ScriptedPlayer::ScriptedPlayer(const Options& options)
    : rng(options.rngSeed), style(styleNamed(options.style)) {}

// Both ends are included, and low must not exceed high. The standard leaves the distributions'
// algorithm open, so another standard library may play the same rngSeed differently.
int ScriptedPlayer::uniform(int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(rng);
}

bool ScriptedPlayer::chance(double p) {
  return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
}

// The delay counts from the release of the key ahead, not from now, because only the front of the
// queue is counted down.
void ScriptedPlayer::press(unsigned char key, int minDelay, int maxDelay) {
  queue.emplace_back(uniform(minDelay, maxDelay), key);
}

void ScriptedPlayer::repeat(unsigned char up, unsigned char down, int steps, int minDelay,
                            int maxDelay) {
  for (int i = 0; i < std::abs(steps); ++i) {
    press(steps > 0 ? up : down, minDelay, maxDelay);
  }
}

// Key counts are relative to the tank's angles and power as they stand now, so no aiming keys may
// still be waiting in the queue.
void ScriptedPlayer::aimAt(const World& world, int thetaSteps, int phiSteps, int power) {
  const Tank& tank = world.getTank(world.getCurrentPlayer());
  const auto shortest = [](int from, int to) {
    // Takes the shorter way round: from 190 to 2 gives 4, from 2 to 190 gives 188 and so -4.
    int d = ((to - from) % FULL_TURN_STEPS + FULL_TURN_STEPS) % FULL_TURN_STEPS;
    return d > FULL_TURN_STEPS / 2 ? d - FULL_TURN_STEPS : d;
  };
  repeat('6', '4', shortest(stepsOf(tank.getTheta()), thetaSteps), 1, 4);
  repeat('8', '2', shortest(stepsOf(tank.getPhi()), phiSteps), 1, 4);
  repeat('+', '-', power - tank.getPower(), 1, 4);
}

// Fixes the heading on the target, then flies a trial shell for each pair of barrel angle and
// power, 57 by 23, keeping the pair whose path passes closest. On a tie the earlier pair stays.
void ScriptedPlayer::bestAim(const World& world, int target, int& thetaSteps, int& phiSteps,
                             int& power) {
  const Tank& shooter = world.getTank(world.getCurrentPlayer());
  const Vector from = shooter.getLoc();
  const Vector to = world.getTank(target).getLoc();
  thetaSteps = stepsOf(std::atan2(to.z - from.z, to.x - from.x) + 2 * PI);
  const double* heights = world.getTerrain().getMap();
  double best = 1e9;
  phiSteps = 24;
  power = 11;
  for (int phi = 4; phi <= 60; ++phi) {
    Tank aim(from);
    aim.setTheta(thetaSteps * Tank::THETA_INCREMENT);
    aim.setPhi(phi * Tank::PHI_INCREMENT);
    const Vector d = aim.aimDirection();
    const Vector start = aim.launch()->getLoc();
    for (int p = 1; p <= 23; ++p) {
      Bullet shell(start, d * p / Tank::POWER_DIVISOR);
      for (int life = 0; life < Bullet::INITIAL_LIFE; ++life) {
        const Vector at = shell.move(1.0);
        const double miss = at.distance(to);
        if (miss < best) {
          best = miss;
          phiSteps = phi;
          power = p;
        }
        // The height map has three samples per world unit: x = 7.4 falls in column 22. Outside the
        // map there is no ground to stop the shell, so it flies on until its life ends.
        const int row = static_cast<int>(std::lround(at.z * 3));
        const int col = static_cast<int>(std::lround(at.x * 3));
        if (row >= 0 && row < Terrain::ROWS && col >= 0 && col < Terrain::COLS &&
            at.y < heights[row * Terrain::COLS + col]) {
          break;
        }
      }
    }
  }
}

// Needs an empty queue and, on a player's turn, another living tank, since a target is drawn from
// the list; keysForTick checks both.
void ScriptedPlayer::planTurn(const World& world) {
  const int seat = world.getCurrentPlayer();
  ++turnsPlanned;
  if (MatchDriver::computerDrivesTurn()) {
    // The computer's turn: now and then held a while, and stepped.
    if (chance(style.pauseInFlight)) {
      press('p', 20, 600);
      for (int i = uniform(0, 6); i > 0; --i) {
        press('.', 5, 60);
      }
      press('p', 20, 200);
    }
    computerSeat = seat;
    return;
  }
  // Computer turns count too. With four seats this first holds on the 13th planned turn.
  const bool lastTurns = turnsPlanned > 3 * world.getNumPlayers();

  if (chance(style.help)) {
    press(chance(0.5) ? '5' : 'P', 1, 20);
  }
  if (chance(style.camera)) {
    const char* camera = "zZaAsSdD";
    for (int i = uniform(1, 4); i > 0; --i) {
      press(static_cast<unsigned char>(camera[uniform(0, 7)]), 1, 10);
    }
  }
  const bool pausedShot = chance(style.pausedShot);
  if (pausedShot) {
    press('p', 1, 10);
  }

  // One draw over the summed weights picks the kind: with 5, 1, 2, 1, picks 0 to 4 aim, 5 is the
  // suicide, 6 and 7 are random, 8 goes outward.
  const int total = style.aimed + style.suicide + style.random + style.outward;
  int pick = lastTurns ? style.aimed : uniform(0, total - 1);
  if (lastTurns) {
    pick = style.aimed;  // a suicide
  }
  if (pick < style.aimed) {
    std::vector<int> targets;
    for (int i = 0; i < world.getNumPlayers(); ++i) {
      if (i != seat && world.getTank(i).isAlive()) {
        targets.push_back(i);
      }
    }
    int theta = 0;
    int phi = 0;
    int power = 0;
    bestAim(world,
            targets[static_cast<std::size_t>(uniform(0, static_cast<int>(targets.size()) - 1))],
            theta, phi, power);
    // An error may push theta outside 0 to 191, which aimAt wraps; power has no wrap and is
    // clamped.
    if (chance(style.missBy)) {
      theta += uniform(-4, 4);
      phi += uniform(-2, 2);
      power = std::max(0, std::min(23, power + uniform(-1, 1)));
    }
    aimAt(world, theta, phi, power);
  } else if (pick < style.aimed + style.suicide) {
    // Straight up: the shell comes down on its shooter.
    const Tank& tank = world.getTank(seat);
    aimAt(world, stepsOf(tank.getTheta()), 0, chance(0.5) ? tank.getPower() : uniform(0, 23));
  } else if (pick < style.aimed + style.suicide + style.random) {
    aimAt(world, uniform(0, FULL_TURN_STEPS - 1), uniform(1, 70), uniform(0, 23));
  } else {
    // Away from the middle and over the edge: the shell falls until its
    // fuse runs out.
    const Vector at = world.getTank(seat).getLoc();
    // Subtracting the middle from the tank's place gives the direction that leads on outward.
    const double middle = 22.0 / 3;
    aimAt(world, stepsOf(std::atan2(at.z - middle, at.x - middle) + 2 * PI), uniform(18, 34), 23);
  }

  press(' ', 1, 12);
  if (pausedShot) {
    for (int i = uniform(1, 6); i > 0; --i) {
      press('.', 1, 4);
    }
    press('p', 1, 10);
  } else if (chance(style.pauseInFlight)) {
    press('p', 3, 40);
    if (chance(0.5)) {
      press(' ', 1, 5);  // while the shell flies: nothing
    }
    for (int i = uniform(0, 8); i > 0; --i) {
      press('.', 1, 4);
    }
    press('p', 1, 10);
  }
  spamSeat = chance(style.spam) ? seat : -1;
}

std::vector<unsigned char> ScriptedPlayer::keysForTick() {
  std::vector<unsigned char> keys;
  const World& world = MatchDriver::world();
  const int seat = world.getCurrentPlayer();
  if (seat != computerSeat) {
    computerSeat = -1;
  }
  if (spamSeat >= 0) {
    // Waits for the queue to empty, so that extra spaces don't mix with queued pause and step
    // keys.
    if (spamSeat == seat && world.isShotTaken() && queue.empty()) {
      if (chance(0.5)) {
        keys.push_back(' ');
      }
    } else if (spamSeat != seat) {
      spamSeat = -1;
    }
  }
  if (queue.empty()) {
    // A match left paused with nothing queued would stand still, so it is resumed before a turn is
    // planned.
    if (!MatchDriver::running() && !MatchDriver::singleStepPending()) {
      keys.push_back('p');
    } else if (world.getTank(seat).isAlive() && !world.isBulletActive() && !world.isShotTaken() &&
               world.getTanksLeft() > 1 && seat != computerSeat) {
      planTurn(world);
    }
  }
  // A released key exposes the next, which is counted down in the same tick: delays 1, 1, 4 send
  // two keys now and the third three ticks later.
  while (!queue.empty() && --queue.front().first <= 0) {
    keys.push_back(queue.front().second);
    queue.pop_front();
  }
  return keys;
}

}  // namespace brakkafell
