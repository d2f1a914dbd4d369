#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "combatants/Bullet.h"
#include "combatants/Tank.h"
#include "draw/SphereLists.h"
#include "geometry/Vector.h"
#include "terrain/Terrain.h"
#include "world/MatchOperation.h"

namespace brakkafell {

class ShotBroadPhase;

// The one match: terrain, tanks, kill counts, the seat tables, the shell in
// flight and whose turn it is. Built after the game window exists (the terrain
// needs GL); step() advances it one unit of simulated time.
class World {
 public:
  static constexpr int TIME_PER_STEP = 1;
  static constexpr int MAX_PLAYERS = 8;
  // The seats in turn order, by the names the console prints.
  static constexpr std::array<std::string_view, MAX_PLAYERS> SEAT_NAMES = {
      "Red", "Green", "Blue", "Pink", "Purple", "Cyan", "Yellow", "Orange"};

  // Placement: a new tank must be farther than TANK_CLOSENESS from every tank
  // placed before it. Candidates are drawn in 0..PLACEMENT_RANGE, snapped to
  // GRID_STEP (the double just above one third) and must stay below
  // UPPER_BOUND; INDEX_FACTOR (the double just below 3) turns a snapped
  // coordinate into a height-map index. ATTEMPT_BUDGET counts the attempts of
  // all tanks together.
  static constexpr double TANK_CLOSENESS = 1.0;
  static constexpr double GRID_STEP = 0.33333333333333337;
  static constexpr double INDEX_FACTOR = 2.9999999999999996;
  static constexpr double PLACEMENT_RANGE = 14.0;
  static constexpr double UPPER_BOUND = 14.333333333333334;
  static constexpr int ATTEMPT_BUDGET = 1000;

  // Places the tanks with the random source seeded from the clock (seconds).
  explicit World(int numPlayers);
  // Places the tanks with the random source seeded from placementSeed, as the
  // clock would have seeded it in that second: a recorded match comes back.
  World(int numPlayers, std::uint32_t placementSeed);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Snaps a coordinate onto the grid of thirds (see the placement rules).
  static double snap(double loc);
  // The height-map column (from x) or row (from z) of a snapped coordinate:
  // the product with INDEX_FACTOR truncated, so 1.0 gives 2, not 3.
  static int heightIndex(double coord);

  // How game over ends the process once its lines are written and its cue
  // has played: std::exit with the status when null (at start), else this
  // handler, after which step returns. A game that holds the finished match
  // in its window ends the process itself.
  static void setExitHandler(void (*handler)(int status)) { exitHandler = handler; }
  // How a drawn frame asks for the next one: glutPostRedisplay when null (at
  // start), so that frames follow one another; a window that draws only when
  // something it shows changes sets a request of its own.
  static void setRedisplayRequest(void (*request)()) { redisplayRequest = request; }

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
  // One of the operations above, by name. Pause, resume and step belong to
  // the game loop, not the World: they do nothing here.
  void perform(MatchOperation operation);

  // What the match shows.
  int getNumPlayers() const { return numPlayers; }
  // The seed the placement drew from (the clock's second, unless given).
  std::uint32_t getPlacementSeed() const { return placementSeed; }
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
  // The facets the collision pass tests and its broad phase over them: they
  // never change during a match, so a planner may read them between steps.
  const Triangle* getGrid() const { return grid; }
  int getGridSize() const { return gridSize; }
  const ShotBroadPhase* getBroadPhase() const { return broadPhase.get(); }

 private:
  friend struct WorldProbe;

  struct PlacementSource {
    bool fromClock;
    std::uint32_t seed;
    int attemptBudget;
    const double* heights;
  };

  World(int numPlayers, const PlacementSource& source);
  void initTanks(const PlacementSource& source);
  void gameOver();
  void endShell();
  // The three ways detect ends a flight.
  void fuseOut();
  void hitTerrain();
  void hitTank(int seat);

  // How game over ends the process: std::exit when null.
  static void (*exitHandler)(int status);
  // How display asks for the next frame: glutPostRedisplay when null.
  static void (*redisplayRequest)();

  const Triangle* grid;
  std::unique_ptr<Bullet> bullet;
  int gridSize;
  // Which facets a step can leave out; built from grid.
  std::unique_ptr<ShotBroadPhase> broadPhase;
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
  std::uint32_t placementSeed;
  std::unique_ptr<Terrain> terrain;
  // The tanks', bead's and shell's spheres, compiled with the terrain.
  std::unique_ptr<draw::SphereLists> spheres;
};

}  // namespace brakkafell
