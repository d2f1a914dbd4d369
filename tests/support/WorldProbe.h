#pragma once

#include <cstdint>
#include <memory>

#include "combatants/Bullet.h"
#include "terrain/Triangle.h"
#include "world/ShotBroadPhase.h"
#include "world/World.h"

namespace brakkafell {

// The World's internals, as the tests reach them (World names it its friend).
struct WorldProbe {
  // A match placed from a fixed seed rather than the clock, so that it can be
  // replayed; with another attempt budget and, when heights is not null,
  // another 45 x 45 height map (rows of 45) instead of the terrain's.
  static World seeded(int players, std::uint32_t seed, int attemptBudget = World::ATTEMPT_BUDGET,
                      const double* heights = nullptr) {
    return World(players, World::PlacementSource{false, seed, attemptBudget, heights});
  }
  // The same match owned from the start (make_unique cannot reach the
  // constructor).
  static std::unique_ptr<World> newSeeded(int players, std::uint32_t seed) {
    return std::unique_ptr<World>(
        new World(players, World::PlacementSource{false, seed, World::ATTEMPT_BUDGET, nullptr}));
  }

  // The collision pass then tests these facets (borrowed, like the terrain's)
  // instead of the terrain's.
  static void useFacets(World& world, const Triangle* facets, int count) {
    world.grid = facets;
    world.gridSize = count;
    world.broadPhase = std::make_unique<ShotBroadPhase>(facets, count);
  }
  // Puts a copy of this shell in flight, as fire does with the tank's.
  static void launch(World& world, const Bullet& shell) {
    world.bullet = std::make_unique<Bullet>(shell);
    world.bulletActive = true;
    world.shotTaken = true;
  }
  // The turn is this seat's, as if the turns had passed to it.
  static void setCurrentPlayer(World& world, int seat) { world.currentPlayer = seat; }
  // Whether the World holds a shell object at all, whatever bulletActive says.
  static bool holdsShell(const World& world) { return world.bullet != nullptr; }
  // Game over calls handler with the exit status instead of ending the
  // process, and step() returns; nullptr restores the exit.
  static void setExitHandler(void (*handler)(int status)) { World::exitHandler = handler; }
};

}  // namespace brakkafell
