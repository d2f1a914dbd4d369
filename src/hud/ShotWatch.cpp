#include "hud/ShotWatch.h"

#include "world/ShotContact.h"

namespace brakkafell {

namespace {

const std::optional<Shot> NO_SHOT;

}  // namespace

const std::optional<Shot>& ShotWatch::lastShot(int seat) const {
  return seat >= 0 && seat < static_cast<int>(shots.size()) ? shots[seat] : NO_SHOT;
}

int ShotWatch::suicides(int seat) const {
  return seat >= 0 && seat < static_cast<int>(ownKills.size()) ? ownKills[seat] : 0;
}

void ShotWatch::observe(const World& world) {
  const int players = world.getNumPlayers();
  if (static_cast<int>(shots.size()) != players) {
    shots.assign(players, std::nullopt);
    ownKills.assign(players, 0);
  }
  const Bullet* bullet = world.getBullet();
  if (flying && bullet == nullptr) {
    finish(world);
  }
  if (!flying && bullet != nullptr) {
    // Fired since the last look: the shooter's turn has not passed yet.
    flying = true;
    shooter = world.getCurrentPlayer();
    shots[shooter] = Shot{{bullet->getLoc()}, std::nullopt};
  } else if (flying && bullet != nullptr && !(bullet->getLoc() == shots[shooter]->path.back())) {
    shots[shooter]->path.push_back(bullet->getLoc());
  }
  if (bullet != nullptr) {
    shell = *bullet;
  }
  shooterAlive = world.getTank(world.getCurrentPlayer()).isAlive();
  alive.resize(players);
  for (int seat = 0; seat < players; ++seat) {
    alive[seat] = world.getTank(seat).isAlive();
  }
}

// The shell is gone since the last look. One step ends a flight in one way
// only, tested in the order the step tests them: the shooter's tank gone (the
// turn ends, and the shell with it, with no line), the fuse, a tank, the
// ground.
void ShotWatch::finish(const World& world) {
  flying = false;
  Shot& shot = *shots[shooter];
  if (!shooterAlive) {
    return;
  }
  const std::string& name = world.getColorName(shooter);
  outcomeSeat = shooter;
  for (int seat = 0; seat < world.getNumPlayers(); ++seat) {
    if (alive[seat] && !world.getTank(seat).isAlive()) {
      outcomeLine = seat == shooter ? name + " has committed suicide!"
                                    : name + " has killed " + world.getColorName(seat) + "!";
      shot.landing = world.getTank(seat).getLoc();
      ownKills[seat] += seat == shooter ? 1 : 0;
      return;
    }
  }
  if (shell->getLife() == 0) {
    // The step counted the fuse down past its end: the shell vanished there.
    outcomeLine = "Bullet's fuse ran out of time.";
    shot.landing = shell->getLoc();
    return;
  }
  outcomeLine = "Whiff!";
  // The point of contact along the last step's path.
  const Terrain& terrain = world.getTerrain();
  const StepPath path(*shell);
  const std::optional<double> t =
      earliestFacetContact(terrain.getGrid(), terrain.getGridSize(), *shell, path, nullptr);
  shot.landing = path.S + path.D * t.value_or(1.0);
}

}  // namespace brakkafell
