/*
 * Measures how a computer player performs in a World by playing its turns and recording timings
 * and results. Each shot goes through the same stages: begin the turn, call plan() until it is
 * ready, perform the operations, step the World until the shell ends, then compare the result with
 * the plan. The World and the ComputerPlayer both carry over from shot to shot. A separate
 * brute-force search tells whether a placement can be hit at all.
 */
#include "LevelRun.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "computer/AimReach.h"
#include "computer/ComputerPlayer.h"
#include "computer/ShotTrial.h"

namespace brakkafell::test {

namespace {

// Counts only the time this thread spends running, so waits and other processes leave it
// unchanged.
double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

}  // namespace

std::uint32_t placementSeed(int i) {
  // The cast comes first so that the product wraps modulo 2^32: i = 2 gives 1013904226. The
  // multiplier is odd, so different i never share a seed.
  return static_cast<std::uint32_t>(i) * 2654435761u;
}

bool hittingAimExists(const World& world, int shooter, int target) {
  const ShotTrial trial(world);
  Tank fresh;
  // Only the shooter's location is taken over; its present barrel position plays no part.
  fresh.setLoc(world.getTank(shooter).getLoc());
  const AimReach reach(fresh);
  const Vector own = fresh.getLoc();
  const Vector aimAt = world.getTank(target).getLoc();
  const int ahead = reach.thetaTurnsTo(std::atan2(aimAt.z - own.z, aimAt.x - own.x));

  // Nearest the bearing first; the first aim that hits ends the search. Only
  // a free flight that meets the target can hit it with the full rules.
  for (int spread = 0; spread <= WIDE_THETA; ++spread) {
    for (const int side : {-1, 1}) {
      // At spread 0 both sides give the same theta, so one is skipped. Spread 2 around 10 tries 8,
      // then 12.
      if (spread == 0 && side > 0) {
        continue;
      }
      const int theta = ahead + side * spread;
      for (int phi = 0; phi <= AimReach::HALF_TURN_PRESSES; ++phi) {
        for (int power = 0; power <= AimReach::TOP_POWER; ++power) {
          const Tank aimed = reach.aimed(AimSteps{theta, phi, power});
          if (trial.flyFree(aimed, target).seat != target) {
            continue;
          }
          const ShotTrial::Outcome outcome = trial.fire(aimed);
          if (outcome.kind == StepMeeting::Kind::Tank && outcome.seat == target) {
            return true;
          }
        }
      }
    }
  }
  return false;
}

void stepUntilShellEnds(World& world) {
  // The cap ends the loop even if the shell stays active.
  for (int i = 0; i < 2 * Bullet::INITIAL_LIFE && world.isBulletActive(); ++i) {
    world.step();
  }
}

LevelRun runLevel(World& world, ComputerLevel level, int maxShots,
                  std::chrono::microseconds slice) {
  using Clock = std::chrono::steady_clock;
  LevelRun run;
  const int me = world.getCurrentPlayer();
  ComputerPlayer computer(me, level, world.getPlacementSeed());
  for (int shot = 1; shot <= maxShots && world.getTanksLeft() > 1; ++shot) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    computer.beginTurn(world);
    // The first tick of a turn begins it and plans: its time counts from the start.
    Clock::time_point call = start;
    double callCpu = cpuStart;
    for (bool ready = false; !ready;) {
      const Clock::time_point planCall = Clock::now();
      const double planCallCpu = threadCpuSeconds();
      ready = computer.plan(slice);
      const Clock::time_point end = Clock::now();
      const double endCpu = threadCpuSeconds();
      run.longestCallSeconds =
          std::max(run.longestCallSeconds, std::chrono::duration<double>(end - planCall).count());
      run.longestCallCpuSeconds = std::max(run.longestCallCpuSeconds, endCpu - planCallCpu);
      run.tickSeconds.push_back(std::chrono::duration<double>(end - call).count());
      run.tickCpuSeconds.push_back(endCpu - callCpu);
      // Restarted after the bookkeeping above, so that its cost is not charged to the next tick.
      call = Clock::now();
      callCpu = threadCpuSeconds();
    }
    run.planSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    run.planCpuSeconds.push_back(threadCpuSeconds() - cpuStart);
    run.operations.push_back(static_cast<double>(computer.operations().size()));
    for (const MatchOperation operation : computer.operations()) {
      world.perform(operation);
    }
    ++run.shots;
    const int target = computer.getTarget();
    stepUntilShellEnds(world);
    const bool hit = target >= 0 && !world.getTank(target).isAlive();
    // Without a target the entry is 0.0, which keeps one landing per shot; a miss is measured from
    // the planned end point.
    run.landings.push_back(
        hit || target < 0 ? 0.0
                          : computer.plannedOutcome().end.distance(world.getTank(target).getLoc()));
    const bool suicide = !world.getTank(me).isAlive();
    const ShotTrial::Outcome& planned = computer.plannedOutcome();
    const bool plannedHit = planned.kind == StepMeeting::Kind::Tank && planned.seat == target;
    const bool plannedSuicide = planned.kind == StepMeeting::Kind::Tank && planned.seat == me;
    // Two misses agree wherever they land.
    if (hit != plannedHit || suicide != plannedSuicide) {
      ++run.mismatches;
    }
    // Checked before the hit: a shot that destroys both tanks counts as a suicide and leaves
    // firstHit at 0.
    if (suicide) {
      ++run.suicides;
      break;
    }
    if (hit) {
      run.firstHit = shot;
      break;
    }
  }
  return run;
}

}  // namespace brakkafell::test
