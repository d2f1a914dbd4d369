#include "computer/ComputerPlayer.h"

#include <time.h>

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

// How a level aims. Its first shot at a target misses the aim it found by a
// number of key presses on each of the three controls, drawn with
// firstSpread. Each shot after it aims to land where the last one landed,
// brought towards the target by the share correction, off by a distance
// drawn with a spread of noiseShare of the last miss and leastNoise more.
struct LevelAim {
  double firstSpread;
  double correction;
  double noiseShare;
  double leastNoise;
};

LevelAim levelAim(ComputerLevel level) {
  switch (level) {
    case ComputerLevel::Easy:
      return LevelAim{2.5, 0.15, 0.12, 0.1};
    case ComputerLevel::Normal:
      return LevelAim{1.35, 0.5, 0.15, 0.1};
    case ComputerLevel::Hard:
      return LevelAim{0.8, 0.8, 0.1, 0.1};
  }
  return LevelAim{0.0, 0.0, 0.0, 0.0};
}

// The thread's own processor time: what a work item costs, whatever else
// the machine runs meanwhile.
Clock::duration threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(now.tv_sec) +
                                                     std::chrono::nanoseconds(now.tv_nsec));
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
  walks.clear();
  nextWalk = 0;
  bestWalk.reset();
  longestItem = Clock::duration::zero();
  planned.clear();
  outOfReach.resize(static_cast<std::size_t>(world.getNumPlayers()), false);

  chooseTarget();
  if (target < 0) {
    // No enemy left: the match is over; fire as the barrel stands.
    const AimSteps asItStands{0, 0, reach->getTank().getPower()};
    finish(asItStands, trial->fire(reach->aimed(asItStands)));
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
    lastLanding.reset();
  }
}

void ComputerPlayer::startSearch() {
  const Vector own = trial->getTank(seat).getLoc();
  const Vector aimAt = trial->getTank(target).getLoc();
  const double bearing = std::atan2(aimAt.z - own.z, aimAt.x - own.x);
  // The barrel reaches every direction two ways: turned towards the bearing
  // and raised from straight up, or turned the opposite way and lowered past
  // straight up. The way with fewer presses for a middling elevation is
  // searched. Theta alone can still take up to 72 presses (three eighths of
  // a turn): with the barrel far over on one side, going over would cost the
  // whole way back in phi.
  const int forward = reach->thetaTurnsTo(bearing);
  const int backward = reach->thetaTurnsTo(bearing + PI);
  const auto presses = [&](int thetaTurns, double phi) {
    return std::abs(thetaTurns) + std::abs(reach->phiTurnsTo(phi));
  };
  const double middling = TYPICAL_PHI * Tank::PHI_INCREMENT;
  const bool over = presses(backward, -middling) < presses(forward, middling);
  searchAhead = over ? backward : forward;
  searchPhiSide = over ? -1.0 : 1.0;
  // The line of sight's angle from straight up, in presses.
  searchSight = std::atan2(std::hypot(aimAt.x - own.x, aimAt.z - own.z), aimAt.y - own.y) /
                Tank::PHI_INCREMENT;
  searchLine = 0;
  stage = Stage::Search;
}

void ComputerPlayer::searchNextLine() {
  // The lines of theta nearest the bearing first: 0, -1, +1, -2, +2, ...
  const int spread = (searchLine + 1) / 2;
  const int side = searchLine % 2 == 1 ? -1 : 1;
  const int thetaTurns = searchAhead + side * spread;
  const Vector aimAt = trial->getTank(target).getLoc();
  for (int up = PHI_LOWEST; up <= PHI_HIGHEST; ++up) {
    const int phiTurns = reach->phiTurnsTo(searchPhiSide * up * Tank::PHI_INCREMENT);
    const Tank aimed = reach->aimed(AimSteps{thetaTurns, phiTurns, 0});
    const Vector muzzle = aimed.launch()->getLoc();
    const double power = powerThrough(muzzle, aimed.aimDirection(), aimAt);
    int low = 0;
    int high = AimReach::TOP_POWER;
    if (up < searchSight - SIGHT_ABOVE || up > searchSight + SIGHT_BELOW) {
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
  if (++searchLine == 2 * THETA_SPREAD + 1) {
    stage = Stage::FreeFlights;
  }
}

bool ComputerPlayer::plan(std::chrono::microseconds budget) {
  const Clock::time_point deadline = Clock::now() + budget;
  // Another item is started only while the longest one of this turn still
  // fits before the deadline: the slice never ends an item late.
  while (stage != Stage::Ready) {
    const Clock::duration before = threadTime();
    work();
    longestItem = std::max(longestItem, threadTime() - before);
    if (Clock::now() + longestItem >= deadline) {
      break;
    }
  }
  return stage == Stage::Ready;
}

void ComputerPlayer::work() {
  switch (stage) {
    case Stage::Search:
      searchNextLine();
      break;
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
    case Stage::Walk:
      tryNextWalk();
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
    const std::size_t closest = std::min(order.size(), static_cast<std::size_t>(NEAREST_TRIALS));
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(closest),
                      order.end(), [&](std::size_t a, std::size_t b) {
                        const double nearA = frees[a].flight.nearest;
                        const double nearB = frees[b].flight.nearest;
                        return nearA < nearB || (!(nearB < nearA) && a < b);
                      });
    order.resize(closest);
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
    // Every shot tried destroys the shooter: a level shot along the bearing
    // at full power carries the shell away from it.
    const Vector own = trial->getTank(seat).getLoc();
    const AimSteps away{reach->thetaTurnsTo(std::atan2(aimAt.z - own.z, aimAt.x - own.x)),
                        reach->phiTurnsTo(PI / 2), AimReach::TOP_POWER};
    const ShotTrial::Outcome result = trial->fire(reach->aimed(away));
    finish(away, result);
    return;
  }
  center = Center{reach->theta(best->aim.theta), reach->phi(best->aim.phi),
                  reach->power(best->aim.power), false};
  finish(best->aim, best->outcome);
}

double ComputerPlayer::drawError(double spread) {
  // Near enough a normal spread: three uniform draws summed and centred.
  const double sum = random.uniform() + random.uniform() + random.uniform();
  return (sum - 1.5) * 2 * spread;
}

void ComputerPlayer::aimWithError() {
  const AimSteps exact = centerSteps();
  if (lastLanding) {
    startWalk(exact);
    return;
  }
  const LevelAim aim = levelAim(level);
  if (errorDraws >= MOST_ERROR_DRAWS) {
    finish(exact, trial->fire(reach->aimed(exact)));
    return;
  }
  ++errorDraws;
  const auto presses = [&] {
    return static_cast<int>(std::floor(drawError(aim.firstSpread) + 0.5));
  };
  const int thetaError = presses();
  const int phiError = presses();
  const int powerError = presses();
  const AimSteps missed{exact.theta + thetaError, exact.phi + phiError,
                        std::clamp(exact.power + powerError, 0, AimReach::TOP_POWER)};
  const ShotTrial::Outcome result = trial->fire(reach->aimed(missed));
  if (!isSuicide(result)) {
    finish(missed, result);
  }
}

void ComputerPlayer::startWalk(const AimSteps& exact) {
  const LevelAim aim = levelAim(level);
  // Where to land: the last landing brought towards the target, off by a
  // distance over the ground of its own.
  const Vector aimAt = trial->getTank(target).getLoc();
  const Vector miss = *lastLanding - aimAt;
  const double spread = aim.noiseShare * miss.length() + aim.leastNoise;
  const double offX = drawError(spread);
  const double offZ = drawError(spread);
  wanted = aimAt + miss * (1 - aim.correction) + Vector(offX, 0, offZ);
  wantNearer = wanted.distance(aimAt) < miss.length();
  // The aims from the barrel as it stands to the exact aim, and one press
  // past it: each control moves towards the exact aim, or overshoots it by
  // one. The barrel as it stands is left out: it would land where the last
  // shell did.
  const auto between = [](int from, int to) {
    const int step = to >= from ? 1 : -1;
    std::vector<int> values;
    for (int v = from;; v += step) {
      values.push_back(v);
      if (v == to + step) {
        return values;
      }
    }
  };
  const int power = reach->getTank().getPower();
  for (const int t : between(0, exact.theta)) {
    for (const int f : between(0, exact.phi)) {
      for (const int p : between(power, exact.power)) {
        if ((t != 0 || f != 0 || p != power) && p >= 0 && p <= AimReach::TOP_POWER) {
          walks.push_back(AimSteps{t, f, p});
        }
      }
    }
  }
  nextWalk = 0;
  bestWalk.reset();
  stage = Stage::Walk;
}

void ComputerPlayer::tryNextWalk() {
  if (nextWalk < walks.size()) {
    const AimSteps& aim = walks[nextWalk++];
    const ShotTrial::Outcome result = trial->fire(reach->aimed(aim));
    if (isSuicide(result)) {
      return;
    }
    // Where the shot should land is nearer the target than the last landing
    // (unless the draw took it farther): a shot that lands nearer comes first.
    const Vector aimAt = trial->getTank(target).getLoc();
    const Vector landing = landingOf(result);
    const bool nearer = wantNearer && landing.distance(aimAt) < lastLanding->distance(aimAt);
    const double distance = landing.distance(wanted);
    if (!bestWalk || (nearer && !bestWalk->nearer) ||
        (nearer == bestWalk->nearer && distance < bestWalk->distance)) {
      bestWalk = Walk{aim, result, distance, nearer};
    }
    return;
  }
  if (bestWalk) {
    finish(bestWalk->aim, bestWalk->outcome);
  } else {
    const AimSteps exact = centerSteps();
    finish(exact, trial->fire(reach->aimed(exact)));
  }
}

Vector ComputerPlayer::landingOf(const ShotTrial::Outcome& result) const {
  // A shell that destroys the target has landed on it.
  return result.kind == StepMeeting::Kind::Tank && result.seat == target
             ? trial->getTank(target).getLoc()
             : result.end;
}

void ComputerPlayer::finish(const AimSteps& aim, const ShotTrial::Outcome& result) {
  planned = reach->operations(aim);
  aimedTank = reach->aimed(aim);
  outcome = result;
  if (target >= 0) {
    lastLanding = landingOf(result);
  }
  stage = Stage::Ready;
}

bool ComputerPlayer::isSuicide(const ShotTrial::Outcome& result) const {
  return result.kind == StepMeeting::Kind::Tank && result.seat == seat;
}

bool ComputerPlayer::isEnemyKill(const ShotTrial::Outcome& result) const {
  return result.kind == StepMeeting::Kind::Tank && result.seat != seat;
}

}  // namespace brakkafell
