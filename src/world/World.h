#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "geometry/Vector.h"
#include "terrain/Terrain.h"

namespace brakkafell {

// The one match: terrain, tanks, kill counts, the seat tables, the shell in
// flight and whose turn it is. Built after the game window exists (the terrain
// needs GL); step() advances it one unit of simulated time.
class World {
 public:
  static constexpr int TIME_PER_STEP = 1;
  static constexpr int MAX_PLAYERS = 8;

  // Places the tanks with the random source seeded from the clock (seconds).
  explicit World(int numPlayers);
  // The same with a fixed seed, so that a match can be replayed.
  World(int numPlayers, std::uint32_t seed);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Snaps a coordinate onto the grid of thirds (see the placement rules).
  static double snap(double loc);

  void step();
  void detect();
  void display() const;
  void fire();
  void upTheta();
  void downTheta();
  void upPhi();
  void downPhi();
  void upPower();
  void downPower();

  // Read access for the application and the tests.
  int getNumPlayers() const { return numPlayers; }
  int getCurrentPlayer() const { return currentPlayer; }
  int getTanksLeft() const { return tanksLeft; }
  bool isBulletActive() const { return bulletActive; }
  bool isShotTaken() const { return shotTaken; }
  const Bullet* getBullet() const { return bulletActive ? bullet.get() : nullptr; }
  const Tank& getTank(int seat) const { return tanks[seat]; }
  Tank& getTank(int seat) { return tanks[seat]; }
  int getKills(int seat) const { return kills[seat]; }
  const std::string& getColorName(int seat) const { return colorNames[seat]; }
  const Terrain& getTerrain() const { return *terrain; }

 private:
  void initTanks(std::uint32_t seed);

  const Triangle* grid;
  std::unique_ptr<Bullet> bullet;
  int gridSize;
  std::vector<Tank> tanks;
  std::vector<int> kills;
  std::array<Vector, MAX_PLAYERS> tankColors;
  std::array<std::string, MAX_PLAYERS> colorNames;
  std::array<Vector, MAX_PLAYERS> defaultLocs;
  int tanksLeft;
  int currentPlayer;
  bool bulletActive;
  bool shotTaken;
  int numPlayers;
  std::unique_ptr<Terrain> terrain;
};

}  // namespace brakkafell
