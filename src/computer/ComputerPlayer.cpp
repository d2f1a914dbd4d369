#include "computer/ComputerPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Constants.h"

namespace brakkafell {

namespace {

using Clock = std::chrono::steady_clock;

// The search around the bearing to the target: this many presses of theta
// either side of it, the elevations from PHI_LOWEST to PHI_HIGHEST presses
// away from straight up (about 4 to 135 degrees), and for each direction the
// powers from POWER_WINDOW below to POWER_WINDOW above the one a flight in
// empty space would need to come down through the target's centre. Near the
// line of sight to the target (SIGHT_BELOW presses under it to SIGHT_ABOVE
// over it) every power is tried: a fast, flat shot flies almost straight at
// the target, over ground that stops the slower ones.
constexpr int THETA_SPREAD = 3;
constexpr int PHI_LOWEST = 2;
constexpr int PHI_HIGHEST = 72;
constexpr int POWER_WINDOW = 1;
constexpr int SIGHT_BELOW = 2;
constexpr int SIGHT_ABOVE = 5;
// An elevation halfway between straight up and level, in presses.
constexpr int TYPICAL_PHI = 24;
// The free flights that meet the target are tried with the full rules,
// closest first, until this many have been tried after the first that hits
// (or all of them); when none hits, this many of the other closest free
// flights are tried for the shot that ends nearest.
constexpr int TRIALS_AFTER_HIT = 32;
constexpr int NEAREST_TRIALS = 24;
// Draws of the error before a shot that would destroy the shooter gives way
// to the aim itself.
constexpr int MOST_ERROR_DRAWS = 8;

// The spread of the error on each control, in key presses, on the first
// shot at a target, the factor it shrinks by with each shot after it, and the
// least it shrinks to.
struct LevelAim {
  double firstSpread;
  double shrink;
  double leastSpread;
};

LevelAim levelAim(ComputerLevel level) {
  switch (level) {
    case ComputerLevel::Easy:
      return LevelAim{2.5, 0.85, 0.9};
    case ComputerLevel::Normal:
      return LevelAim{1.35, 0.7, 0.55};
    case ComputerLevel::Hard:
      return LevelAim{0.8, 0.45, 0.0};
  }
  return LevelAim{0.0, 0.0, 0.0};
}

// The power a shell along direction d from muzzle M needs, in empty space,
// to come down through T: from the flight's own steps, y after n steps is
// M.y + n vy - 0.01 n (n - 1) and the distance along the ground n vh. Negative
// when no power does.
double powerThrough(const Vector& M, const Vector& d, const Vector& T) {
  const double flat = std::sqrt(d.x * d.x + d.z * d.z);
  if (!(flat > 1e-9)) {
    return -1;
  }
  const double across = ((T.x - M.x) * d.x + (T.z - M.z) * d.z) / flat;
  if (!(across > 0)) {
    return -1;
  }
  const double drop = -Bullet::GRAVITY / 2;
  const double squares = (M.y - T.y + across * d.y / flat) / drop;
  if (!(squares > 0)) {
    return -1;
  }
  const double n = (1 + std::sqrt(1 + 4 * squares)) / 2;
  const double speed = across / (n * flat);
  return speed * Tank::POWER_DIVISOR;
}

}  // namespace

ComputerPlayer::ComputerPlayer(int _seat, ComputerLevel _level, std::uint32_t _matchSeed)
    : seat(_seat), level(_level), matchSeed(_matchSeed), random(_matchSeed, _seat) {}

void ComputerPlayer::beginTurn(const World& world) {
  trial.emplace(world);
  reach.emplace(world.getTank(seat));
  frees.clear();
  nextFree = 0;
  trialOrder.clear();
  nextTrial = 0;
  trials.clear();
  errorDraws = 0;
  planned.clear();
  outOfReach.resize(static_cast<std::size_t>(world.getNumPlayers()), false);

  chooseTarget();
  if (target < 0) {
    // No enemy left: the match is over; fire as the barrel stands.
    finish(AimSteps{0, 0, reach->getTank().getPower()},
           trial->fire(reach->aimed(AimSteps{0, 0, reach->getTank().getPower()})));
    return;
  }
  ++shotsAtTarget;

  std::vector<bool> living;
  for (int i = 0; i < trial->getNumPlayers(); ++i) {
    living.push_back(trial->getTank(i).isAlive());
  }
  if (center && (!center->hits || living != livingAtCenter)) {
    // Another tank has gone (it may have stood in the way), or the target
    // was out of reach: look again.
    center.reset();
  }
  livingAtCenter = living;
  if (center) {
    stage = Stage::Verify;
  } else {
    startSearch();
  }
}

void ComputerPlayer::chooseTarget() {
  const auto alive = [&](int i) { return i != seat && trial->getTank(i).isAlive(); };
  if (target >= 0 && alive(target) && !outOfReach[static_cast<std::size_t>(target)]) {
    return;
  }
  const Vector own = trial->getTank(seat).getLoc();
  const auto nearest = [&](bool skipOutOfReach) {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (int i = 0; i < trial->getNumPlayers(); ++i) {
      if (!alive(i) || (skipOutOfReach && outOfReach[static_cast<std::size_t>(i)])) {
        continue;
      }
      const double distance = own.distance(trial->getTank(i).getLoc());
      if (distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
    return best;
  };
  int chosen = nearest(true);
  if (chosen < 0) {
    // Every enemy was out of reach: try them all again.
    std::fill(outOfReach.begin(), outOfReach.end(), false);
    chosen = nearest(false);
  }
  if (chosen != target) {
    target = chosen;
    shotsAtTarget = 0;
    center.reset();
  }
}

void ComputerPlayer::startSearch() {
  const Vector own = trial->getTank(seat).getLoc();
  const Vector aimAt = trial->getTank(target).getLoc();
  const double bearing = std::atan2(aimAt.z - own.z, aimAt.x - own.x);
  // The barrel reaches every direction two ways: turned towards the bearing
  // and raised from straight up, or turned the opposite way and lowered past
  // straight up. The way with fewer presses (for a middling elevation) is
  // searched, so that a turn never takes more than a quarter turn of theta.
  const int forward = reach->thetaTurnsTo(bearing);
  const int backward = reach->thetaTurnsTo(bearing + PI);
  const auto presses = [&](int thetaTurns, double phi) {
    return std::abs(thetaTurns) + std::abs(reach->phiTurnsTo(phi));
  };
  const double middling = TYPICAL_PHI * Tank::PHI_INCREMENT;
  const bool over = presses(backward, -middling) < presses(forward, middling);
  const int ahead = over ? backward : forward;
  const double phiSide = over ? -1.0 : 1.0;
  // The line of sight's angle from straight up, in presses.
  const double sight = std::atan2(std::hypot(aimAt.x - own.x, aimAt.z - own.z), aimAt.y - own.y) /
                       Tank::PHI_INCREMENT;
  for (int spread = 0; spread <= THETA_SPREAD; ++spread) {
    for (const int side : {-1, 1}) {
      if (spread == 0 && side > 0) {
        continue;
      }
      const int thetaTurns = ahead + side * spread;
      for (int up = PHI_LOWEST; up <= PHI_HIGHEST; ++up) {
        const int phiTurns = reach->phiTurnsTo(phiSide * up * Tank::PHI_INCREMENT);
        const Tank aimed = reach->aimed(AimSteps{thetaTurns, phiTurns, 0});
        const Vector muzzle = aimed.launch()->getLoc();
        const double power = powerThrough(muzzle, aimed.aimDirection(), aimAt);
        int low = 0;
        int high = AimReach::TOP_POWER;
        if (up < sight - SIGHT_ABOVE || up > sight + SIGHT_BELOW) {
          if (!(power >= 0) || power > AimReach::TOP_POWER + POWER_WINDOW) {
            continue;
          }
          low = std::max(0, static_cast<int>(std::floor(power)) - POWER_WINDOW);
          high = std::min(AimReach::TOP_POWER, static_cast<int>(std::ceil(power)) + POWER_WINDOW);
        }
        for (int p = low; p <= high; ++p) {
          frees.push_back(Free{AimSteps{thetaTurns, phiTurns, p}, ShotTrial::FreeFlight{-1, 0}});
        }
      }
    }
  }
  stage = Stage::FreeFlights;
}

bool ComputerPlayer::plan(std::chrono::microseconds budget) {
  const Clock::time_point deadline = Clock::now() + budget;
  do {
    if (stage == Stage::Ready) {
      return true;
    }
    work();
  } while (Clock::now() < deadline);
  return stage == Stage::Ready;
}

void ComputerPlayer::work() {
  switch (stage) {
    case Stage::Verify:
      verifyCenter();
      break;
    case Stage::FreeFlights:
      flyNextFree();
      break;
    case Stage::Trials:
      tryNextTrial();
      break;
    case Stage::Nearest:
      tryNextNearest();
      break;
    case Stage::Aim:
      aimWithError();
      break;
    case Stage::Ready:
      break;
  }
}

AimSteps ComputerPlayer::centerSteps() const {
  return AimSteps{reach->thetaTurnsTo(center->theta), reach->phiTurnsTo(center->phi),
                  center->power};
}

void ComputerPlayer::verifyCenter() {
  const ShotTrial::Outcome result = trial->fire(reach->aimed(centerSteps()));
  if (result.kind == StepMeeting::Kind::Tank && result.seat == target) {
    stage = Stage::Aim;
  } else {
    center.reset();
    startSearch();
  }
}

void ComputerPlayer::flyNextFree() {
  if (nextFree < frees.size()) {
    Free& free = frees[nextFree++];
    free.flight = trial->flyFree(reach->aimed(free.aim), target);
    return;
  }
  // The free flights that meet the target, closest first, go on to the full
  // rules: only they can hit it.
  for (std::size_t i = 0; i < frees.size(); ++i) {
    if (frees[i].flight.seat == target) {
      trialOrder.push_back(i);
    }
  }
  std::stable_sort(trialOrder.begin(), trialOrder.end(), [&](std::size_t a, std::size_t b) {
    return frees[a].flight.nearest < frees[b].flight.nearest;
  });
  nextTrial = 0;
  firstHitTrial.reset();
  stage = Stage::Trials;
}

void ComputerPlayer::tryNextTrial() {
  const bool enough = firstHitTrial && nextTrial >= *firstHitTrial + TRIALS_AFTER_HIT;
  if (nextTrial < trialOrder.size() && !enough) {
    const Free& free = frees[trialOrder[nextTrial++]];
    trials.push_back(Trial{free.aim, trial->fire(reach->aimed(free.aim)), free.flight.nearest});
    const ShotTrial::Outcome& result = trials.back().outcome;
    if (!firstHitTrial && result.kind == StepMeeting::Kind::Tank && result.seat == target) {
      firstHitTrial = nextTrial;
    }
    return;
  }
  trialOrder.resize(nextTrial);
  chooseCenter();
}

void ComputerPlayer::chooseCenter() {
  // The hits are few: the first, and what came of TRIALS_AFTER_HIT more.
  std::vector<const Trial*> hitting;
  for (const Trial& t : trials) {
    if (t.outcome.kind == StepMeeting::Kind::Tank && t.outcome.seat == target) {
      hitting.push_back(&t);
    }
  }
  const auto hits = [&](const AimSteps& aim) {
    return std::any_of(hitting.begin(), hitting.end(),
                       [&](const Trial* t) { return t->aim == aim; });
  };
  int bestNeighbours = -1;
  const Trial* best = nullptr;
  for (const Trial* t : hitting) {
    const AimSteps& a = t->aim;
    const int neighbours =
        hits(AimSteps{a.theta - 1, a.phi, a.power}) + hits(AimSteps{a.theta + 1, a.phi, a.power}) +
        hits(AimSteps{a.theta, a.phi - 1, a.power}) + hits(AimSteps{a.theta, a.phi + 1, a.power}) +
        hits(AimSteps{a.theta, a.phi, a.power - 1}) + hits(AimSteps{a.theta, a.phi, a.power + 1});
    // Trials come closest first, so ties keep the closer pass.
    if (neighbours > bestNeighbours) {
      bestNeighbours = neighbours;
      best = t;
    }
  }
  if (best == nullptr) {
    // Nothing hits: try the closest free flights for the shot that ends
    // nearest the target.
    const std::size_t tried = trialOrder.size();
    std::vector<bool> wasTried(frees.size(), false);
    for (const std::size_t i : trialOrder) {
      wasTried[i] = true;
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < frees.size(); ++i) {
      if (!wasTried[i]) {
        order.push_back(i);
      }
    }
    // Only the closest few are wanted: ordered by how closely they pass, then
    // by their place in the search, as a stable sort would leave them.
    const std::size_t wanted = std::min(order.size(), static_cast<std::size_t>(NEAREST_TRIALS));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(wanted),
                      order.end(), [&](std::size_t a, std::size_t b) {
                        const double nearA = frees[a].flight.nearest;
                        const double nearB = frees[b].flight.nearest;
                        return nearA < nearB || (!(nearB < nearA) && a < b);
                      });
    order.resize(wanted);
    trialOrder.insert(trialOrder.end(), order.begin(), order.end());
    nextTrial = tried;
    stage = Stage::Nearest;
    return;
  }
  center = Center{reach->theta(best->aim.theta), reach->phi(best->aim.phi),
                  reach->power(best->aim.power), true};
  stage = Stage::Aim;
}

void ComputerPlayer::tryNextNearest() {
  if (nextTrial < trialOrder.size()) {
    const Free& free = frees[trialOrder[nextTrial++]];
    trials.push_back(Trial{free.aim, trial->fire(reach->aimed(free.aim)), free.flight.nearest});
    return;
  }
  chooseNearest();
}

void ComputerPlayer::chooseNearest() {
  outOfReach[static_cast<std::size_t>(target)] = true;
  const Vector aimAt = trial->getTank(target).getLoc();
  const Trial* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  bool bestKills = false;
  for (const Trial& t : trials) {
    if (isSuicide(t.outcome)) {
      continue;
    }
    const bool kills = isEnemyKill(t.outcome);
    const double distance = t.outcome.end.distance(aimAt);
    if (best == nullptr || (kills && !bestKills) ||
        (kills == bestKills && distance < bestDistance)) {
      best = &t;
      bestDistance = distance;
      bestKills = kills;
    }
  }
  if (best == nullptr) {
    // Every shot tried destroys the shooter: a shot along the bearing, level
    // and at full power, carries the shell away from it.
    const AimSteps away{frees.empty() ? 0 : frees.front().aim.theta, reach->phiTurnsTo(PI / 2),
                        AimReach::TOP_POWER};
    const ShotTrial::Outcome result = trial->fire(reach->aimed(away));
    finish(away, result);
    return;
  }
  center = Center{reach->theta(best->aim.theta), reach->phi(best->aim.phi),
                  reach->power(best->aim.power), false};
  finish(best->aim, best->outcome);
}

double ComputerPlayer::errorPresses(double spread) {
  // Near enough a normal spread: three uniform draws summed.
  const double sum = random.uniform() + random.uniform() + random.uniform();
  return std::floor((sum - 1.5) * 2 * spread + 0.5);
}

void ComputerPlayer::aimWithError() {
  const AimSteps exact = centerSteps();
  if (errorDraws >= MOST_ERROR_DRAWS) {
    finish(exact, trial->fire(reach->aimed(exact)));
    return;
  }
  ++errorDraws;
  const LevelAim aim = levelAim(level);
  const double spread =
      std::max(aim.leastSpread, aim.firstSpread * std::pow(aim.shrink, shotsAtTarget - 1));
  const int thetaError = static_cast<int>(errorPresses(spread));
  const int phiError = static_cast<int>(errorPresses(spread));
  const int powerError = static_cast<int>(errorPresses(spread));
  const AimSteps missed{exact.theta + thetaError, exact.phi + phiError,
                        std::clamp(exact.power + powerError, 0, AimReach::TOP_POWER)};
  const ShotTrial::Outcome result = trial->fire(reach->aimed(missed));
  if (!isSuicide(result)) {
    finish(missed, result);
  }
}

void ComputerPlayer::finish(const AimSteps& aim, const ShotTrial::Outcome& result) {
  planned = reach->operations(aim);
  aimedTank = reach->aimed(aim);
  outcome = result;
  stage = Stage::Ready;
}

bool ComputerPlayer::isSuicide(const ShotTrial::Outcome& result) const {
  return result.kind == StepMeeting::Kind::Tank && result.seat == seat;
}

bool ComputerPlayer::isEnemyKill(const ShotTrial::Outcome& result) const {
  return result.kind == StepMeeting::Kind::Tank && result.seat != seat;
}

}  // namespace brakkafell
