#include "world/World.h"

#include <GL/freeglut.h>

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "geometry/Constants.h"
#include "geometry/Random.h"
#include "sound/SoundCue.h"
#include "world/ShotBroadPhase.h"
#include "world/ShotContact.h"

namespace brakkafell {

void (*World::exitHandler)(int status) = nullptr;
void (*World::redisplayRequest)() = nullptr;

World::World(int _numPlayers)
    : World(_numPlayers, PlacementSource{true, 0, ATTEMPT_BUDGET, nullptr}) {}

World::World(int _numPlayers, std::uint32_t _placementSeed)
    : World(_numPlayers, PlacementSource{false, _placementSeed, ATTEMPT_BUDGET, nullptr}) {}

World::World(int _numPlayers, const PlacementSource& source) {
  // The terrain draws its heights before placement seeds the random source,
  // so every match has the same ground.
  terrain = std::make_unique<Terrain>();
  spheres = std::make_unique<draw::SphereLists>(std::initializer_list<double>{
      Tank::TANK_RADIUS, Tank::POWER_BAR_RADIUS, Bullet::BULLET_RADIUS});
  gridSize = terrain->getGridSize();
  grid = terrain->getGrid();
  broadPhase = std::make_unique<ShotBroadPhase>(grid, gridSize);
  bullet = nullptr;
  numPlayers = _numPlayers;
  tanksLeft = numPlayers;
  currentPlayer = 0;
  kills.assign(numPlayers, 0);
  tanks.assign(numPlayers, Tank());
  bulletActive = false;
  shotTaken = false;
  initTanks(source);
  for (int i = 0; i < MAX_PLAYERS; ++i) {
    colorNames[i] = std::string(SEAT_NAMES[i]);
  }
}

World::~World() {
  // The tanks, the kill counts, the terrain (with its facets), then the shell.
  tanks.clear();
  kills.clear();
  grid = nullptr;
  broadPhase.reset();
  terrain.reset();
  spheres.reset();
  bullet.reset();
}

double World::snap(double loc) {
  const double ip = std::trunc(loc);
  double frac = loc - ip;
  int k = 3;
  if (frac > GRID_STEP) {
    do {
      k = k - 1;
      frac = frac - GRID_STEP;
    } while (frac > GRID_STEP);
  }
  return k * GRID_STEP + ip;
}

int World::heightIndex(double coord) {
  return static_cast<int>(coord * INDEX_FACTOR);
}

// Random placement: each tank tries snapped candidates on the grid of thirds,
// standing at the stored height of its (truncated) map point, until one lies
// inside the bounds and farther than TANK_CLOSENESS from every tank placed
// before it. The budget counts the attempts of all tanks; once it is spent,
// every tank goes to its seat's default place.
void World::initTanks(const PlacementSource& source) {
  tankColors = {Vector(1.0, 0.0, 0.0), Vector(0.25, 1.0, 0.25), Vector(0.0, 0.0, 1.0),
                Vector(1.0, 0.0, 1.0), Vector(0.5, 0.0, 1.0),   Vector(0.0, 1.0, 1.0),
                Vector(1.0, 1.0, 0.0), Vector(1.0, 0.5, 0.0)};
  defaultLocs = {Vector(0, 0, 0), Vector(2, 0, 0), Vector(4, 0, 0), Vector(4, 0, 2),
                 Vector(4, 0, 4), Vector(2, 0, 4), Vector(0, 0, 4), Vector(0, 0, 2)};

  placementSeed = source.fromClock ? static_cast<std::uint32_t>(std::time(nullptr)) : source.seed;
  Random::seed(placementSeed);

  int attempts = 0;
  const double* map = source.heights != nullptr ? source.heights : terrain->getMap();

  for (int i = 0; i < numPlayers; ++i) {
    tanks[i].setColor(tankColors[i]);
    kills[i] = 0;
  }

  for (int i = 0; i < numPlayers; ++i) {
    for (;;) {
      ++attempts;
      const double x = snap(Random::draw() * Random::UNIT * PLACEMENT_RANGE);
      const double z = snap(Random::draw() * Random::UNIT * PLACEMENT_RANGE);
      const int xi = heightIndex(x);
      const int zi = heightIndex(z);
      const Vector candidate(x, map[zi * Terrain::COLS + xi], z);

      bool acceptable = x > 0 && z > 0 && x < UPPER_BOUND && z < UPPER_BOUND;
      for (int j = 0; j < i && acceptable; ++j) {
        acceptable = candidate.distance(tanks[j].getLoc()) > TANK_CLOSENESS;
      }

      if (attempts > source.attemptBudget) {
        // One flush for the two lines: the first carries its own newline.
        std::cout << "Reverting to default solution.  Random solution deemed impossible.\n"
                  << "If a random solution is still desired, restart game and try again."
                  << std::endl;
        for (int j = 0; j < numPlayers; ++j) {
          tanks[j].setLoc(defaultLocs[j]);
        }
        return;
      }
      if (acceptable) {
        tanks[i].setLoc(candidate);
        break;
      }
    }
  }
}

void World::step() {
  const bool currentAlive = tanks[currentPlayer].isAlive();

  if (tanksLeft <= 1) {
    // Match over.
    gameOver();
  } else if (currentAlive && bulletActive) {
    // Shell in flight.
    bullet->decrementLife();
    detect();
  } else if (currentAlive && shotTaken) {
    // Shot finished: the turn passes one step after the flight ended.
    currentPlayer = (currentPlayer + 1) % numPlayers;
    std::cout << colorNames[currentPlayer] << "'s turn." << std::endl;
    shotTaken = false;
    display();
  } else if (currentAlive) {
    // Still aiming.
  } else {
    // The current player's tank is gone: end the turn, and any shell with it.
    std::cout << colorNames[currentPlayer] << "'s turn is over." << std::endl;
    if (bulletActive) {
      endShell();
    }
    currentPlayer = (currentPlayer + 1) % numPlayers;
    std::cout << "It's " << colorNames[currentPlayer] << "'s turn!" << std::endl;
    shotTaken = false;
    display();
  }
}

void World::gameOver() {
  // One tank dies per step at most and this test comes first, so exactly one
  // is alive here.
  int winner = -1;
  for (int i = 0; i < numPlayers; ++i) {
    if (tanks[i].isAlive()) {
      winner = i;
    }
  }
  assert(winner >= 0);

  std::cout << "Game Over.  " << colorNames[winner] << " is the winner!" << std::endl;
  std::cout << std::endl;
  std::cout << "The scores for each of the players are as follows: " << std::endl;
  std::cout << std::endl;
  for (int i = 0; i < numPlayers; ++i) {
    std::cout << colorNames[i] << " killed " << kills[i] << " enemy tanks." << std::endl;
  }

  const double r = Random::draw() / 32767.0;
  playCue(r < 0.5 ? "PEACE1" : "PEACE2", CueMode::Waiting);
  std::cout << std::endl;

  if (exitHandler != nullptr) {
    exitHandler(1);
    return;
  }
  std::exit(1);
}

void World::endShell() {
  bullet.reset();
  bulletActive = false;
}

// One step of the shell's flight (see ShotContact.h for the contact rules).
// The fuse is tested first; then the facets in index order (leaving out those
// the broad phase rules out), the earliest contact winning and ties keeping
// the earlier facet; then the tanks. The terrain wins only when strictly
// earlier than the tank's key.
void World::detect() {
  const StepMeeting meeting =
      whatStepMeets(grid, gridSize, broadPhase.get(), tanks, numPlayers, *bullet);
  switch (meeting.kind) {
    case StepMeeting::Kind::FuseOut:
      fuseOut();
      break;
    case StepMeeting::Kind::Ground:
      hitTerrain();
      break;
    case StepMeeting::Kind::Tank:
      hitTank(meeting.seat);
      break;
    case StepMeeting::Kind::Nothing:
      bullet->move(1.0);
      break;
  }
}

void World::fuseOut() {
  playCue("FUSE_OUT", CueMode::Waiting);
  std::cout << "Bullet's fuse ran out of time." << std::endl;
  endShell();
}

void World::hitTerrain() {
  std::cout << "Whiff!" << std::endl;
  endShell();
  playCue("TERRAIN_HIT", CueMode::Waiting);
}

void World::hitTank(int seat) {
  const int p = currentPlayer;
  playCue("TANK_HIT", CueMode::Waiting);
  if (seat == p) {
    std::cout << colorNames[p] << " has committed suicide!" << std::endl;
  } else {
    std::cout << colorNames[p] << " has killed " << colorNames[seat] << "!" << std::endl;
  }
  tanks[seat].die();
  kills[p] += 1;
  tanksLeft -= 1;
  endShell();

  const double r = Random::draw() * Random::UNIT;
  const char* cheer = r < 0.25   ? "CONGRATS1"
                      : r < 0.5  ? "CONGRATS2"
                      : r < 0.75 ? "CONGRATS3"
                                 : "CONGRATS4";
  playCue(cheer, CueMode::Waiting);
}

void World::display() const {
  terrain->draw();
  if (bulletActive) {
    bullet->draw(*spheres);
  }
  for (int i = 0; i < numPlayers; ++i) {
    if (tanks[i].isAlive()) {
      tanks[i].draw(*spheres);
    }
  }
  tanks[currentPlayer].drawBar(*spheres);
  if (redisplayRequest != nullptr) {
    redisplayRequest();
  } else {
    glutPostRedisplay();
  }
}

void World::fire() {
  if (bulletActive) {
    return;
  }
  bullet = tanks[currentPlayer].launch();
  bulletActive = true;
  shotTaken = true;
}

void World::upTheta() {
  tanks[currentPlayer].rotateTheta(Tank::THETA_INCREMENT);
}

void World::downTheta() {
  tanks[currentPlayer].rotateTheta(-Tank::THETA_INCREMENT);
}

void World::upPhi() {
  tanks[currentPlayer].rotatePhi(Tank::PHI_INCREMENT);
}

void World::downPhi() {
  tanks[currentPlayer].rotatePhi(-Tank::PHI_INCREMENT);
}

void World::upPower() {
  tanks[currentPlayer].powerUp();
}

void World::downPower() {
  tanks[currentPlayer].powerDown();
}

void World::perform(MatchOperation operation) {
  switch (operation) {
    case MatchOperation::UpTheta:
      upTheta();
      break;
    case MatchOperation::DownTheta:
      downTheta();
      break;
    case MatchOperation::UpPhi:
      upPhi();
      break;
    case MatchOperation::DownPhi:
      downPhi();
      break;
    case MatchOperation::UpPower:
      upPower();
      break;
    case MatchOperation::DownPower:
      downPower();
      break;
    case MatchOperation::Fire:
      fire();
      break;
    case MatchOperation::Pause:
    case MatchOperation::Resume:
    case MatchOperation::Step:
      break;
  }
}

}  // namespace brakkafell
