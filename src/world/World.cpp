#include "world/World.h"

#include <GL/freeglut.h>

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>

#include "geometry/Constants.h"
#include "geometry/Random.h"
#include "geometry/SegmentDistance.h"
#include "sound/SoundCue.h"

namespace brakkafell {

namespace {

// Collision reach, all in world units or fractions of a step.
constexpr double FACE_CLEARANCE = 0.0201;  // BULLET_RADIUS + EPSILON
constexpr double EDGE_REACH = 0.02;        // BULLET_RADIUS
constexpr double VERTEX_BACK_OFF = 0.0201;
constexpr double LEAST_TIME = 0.0001;  // EPSILON
constexpr double TANK_REACH = 0.2701;  // TANK_RADIUS + BULLET_RADIUS + EPSILON

}  // namespace

void (*World::exitHandler)(int status) = nullptr;

World::World(int _numPlayers)
    : World(_numPlayers, PlacementSource{true, 0, ATTEMPT_BUDGET, nullptr}) {}

World::World(int _numPlayers, const PlacementSource& source) {
  // The terrain draws its heights before placement seeds the random source,
  // so every match has the same ground.
  terrain = std::make_unique<Terrain>();
  gridSize = terrain->getGridSize();
  grid = terrain->getGrid();
  bullet = nullptr;
  numPlayers = _numPlayers;
  tanksLeft = numPlayers;
  currentPlayer = 0;
  kills.assign(numPlayers, 0);
  tanks.assign(numPlayers, Tank());
  bulletActive = false;
  shotTaken = false;
  initTanks(source);
  colorNames = {"Red", "Green", "Blue", "Pink", "Purple", "Cyan", "Yellow", "Orange"};
}

World::~World() {
  // The tanks, the kill counts, the terrain (with its facets), then the shell.
  tanks.clear();
  kills.clear();
  grid = nullptr;
  terrain.reset();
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

  Random::seed(source.fromClock ? static_cast<std::uint32_t>(std::time(nullptr)) : source.seed);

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

// One step of the shell's flight, decided on the straight path S..E it would
// travel in this step (D = E - S), with contact times as fractions of the step:
//   face:   in the facet's frame the centre comes down to FACE_CLEARANCE above
//           the plane at t = (0.0201 - py) / vy, strictly inside the outline;
//   edge:   the path passes within EDGE_REACH of an edge; the time backs off by
//           the reach along the path;
//   vertex: the path passes within reach of a corner; its time replaces the
//           edge time of the same facet;
//   tank:   the path passes within TANK_REACH of a living tank's centre, keyed
//           by the miss distance over the speed.
// The earliest facet contact competes with the closest tank; ties go to the
// tank. Every facet is examined on every step.
void World::detect() {
  const Vector S = bullet->getLoc();
  const Vector U = bullet->getVel();
  const double speed = U.length();
  const Vector E = bullet->getNextLoc(1.0);
  const Vector D = E - S;

  if (bullet->getLife() < 0) {
    // Fuse: tested before any contact.
    playCue("FUSE_OUT", CueMode::Waiting);
    std::cout << "Bullet's fuse ran out of time." << std::endl;
    endShell();
    return;
  }

  bool terrainContact = false;
  double terrainTime = 0.0;

  for (int f = 0; f < gridSize; ++f) {
    const Triangle& facet = grid[f];
    bool contact = false;
    double time = 0.0;

    const Vector v = bullet->transformVelocity(facet.getTmatrix());
    const Vector p = bullet->transformPosition(facet.getTmatrix());

    bool faceContact = false;
    if (v.y < 0) {
      const double t = (FACE_CLEARANCE - p.y) / v.y;
      if (LEAST_TIME <= t && t < 1) {
        const double xh = t * v.x + p.x;
        const double zh = t * v.z + p.z;
        const std::array<Vector, 3>& stdVertices = facet.getStdVertices();
        const double a = stdVertices[1].x;
        const double b = stdVertices[1].z;
        const double w = stdVertices[2].x;
        const double q = 1 / b;
        const double left = (q * a) * zh;
        const double right = ((a - w) * q) * zh + w;
        if (zh > 0 && xh > left && xh < right) {
          faceContact = true;
          contact = true;
          time = t;
        }
      }
    }

    if (!faceContact) {
      const std::array<Vector, 3>& vertices = facet.getVertices();

      // Edges 0-1, 1-2, 2-0. best holds the backed-off value, and the next
      // edge is compared with that.
      double best = -1;
      for (int i = 0; i < 3; ++i) {
        const Vector& A = vertices[i];
        const Vector& B = vertices[(i + 1) % 3];
        double alpha = 0.0;
        double beta = 0.0;
        lineLineMinimumDistance(S, E, A, B, alpha, beta);
        const Vector X = S + D * alpha;
        const Vector Y = A + (B - A) * beta;
        const double d = (Y - X).length();
        if (d < EDGE_REACH && (alpha < best || best < 0)) {
          best = alpha - EDGE_REACH / D.length();
          if (best < 0) {
            best = LEAST_TIME;
          }
          contact = true;
          time = D.length() * (best / speed);
        }
      }

      // Corners, whatever the edges found.
      best = -1;
      for (int k = 0; k < 3; ++k) {
        const Vector& C = vertices[k];
        const double s = linePointMinimumDistance(S, E, C);
        const Vector X = S + D * s;
        if ((X - C).length() <= EDGE_REACH && (s < best || best < 0)) {
          best = s;
        }
      }
      if (best >= 0) {
        best = best - VERTEX_BACK_OFF / D.length();
        if (best < 0) {
          best = LEAST_TIME;
        }
        contact = true;
        time = (E - S).length() * (best / speed);
      }
    }

    if (contact && (!terrainContact || time < terrainTime)) {
      terrainContact = true;
      terrainTime = time;
    }
  }

  int tankHit = -1;
  double tankKey = 0.0;
  for (int i = 0; i < numPlayers; ++i) {
    if (!tanks[i].isAlive()) {
      continue;
    }
    const Vector T = tanks[i].getLoc();
    const double s = linePointMinimumDistance(S, E, T);
    const Vector X = D * s + S;
    const double dist = X.distance(T);
    if (dist < TANK_REACH) {
      const double key = dist / speed;
      if (tankHit < 0 || key < tankKey) {
        tankHit = i;
        tankKey = key;
      }
    }
  }

  if (terrainContact && (tankHit < 0 || terrainTime < tankKey)) {
    std::cout << "Whiff!" << std::endl;
    endShell();
    playCue("TERRAIN_HIT", CueMode::Waiting);
  } else if (tankHit >= 0) {
    const int p = currentPlayer;
    playCue("TANK_HIT", CueMode::Waiting);
    if (tankHit == p) {
      std::cout << colorNames[p] << " has committed suicide!" << std::endl;
    } else {
      std::cout << colorNames[p] << " has killed " << colorNames[tankHit] << "!" << std::endl;
    }
    tanks[tankHit].die();
    kills[p] += 1;
    tanksLeft -= 1;
    endShell();

    const double r = Random::draw() * Random::UNIT;
    const char* cheer = r < 0.25   ? "CONGRATS1"
                        : r < 0.5  ? "CONGRATS2"
                        : r < 0.75 ? "CONGRATS3"
                                   : "CONGRATS4";
    playCue(cheer, CueMode::Waiting);
  } else {
    bullet->move(1.0);
  }
}

void World::display() const {
  terrain->draw();
  if (bulletActive) {
    bullet->draw();
  }
  for (int i = 0; i < numPlayers; ++i) {
    if (tanks[i].isAlive()) {
      tanks[i].draw();
    }
  }
  tanks[currentPlayer].drawBar();
  glutPostRedisplay();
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

}  // namespace brakkafell
