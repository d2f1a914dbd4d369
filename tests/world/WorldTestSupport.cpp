/*
 * Gives the world tests chosen random draws, a one-facet match and a record of game over's exits.
 * The facet is made first and lent to each match by raw pointer, so it must outlive the world. The
 * static exit handler finds its recorder through active_.
 */
#include "WorldTestSupport.h"

#include "GlutStandIn.h"
#include "WorldProbe.h"
#include "geometry/Random.h"

namespace brakkafell::test {

std::uint32_t stateBeforeDraw(int n) {
  // A draw is bits 16..30 of the next state; pick the next state, then step
  // the generator back: state = (next - c) / a modulo 2^32, with the inverse
  // of the odd multiplier by Newton's iteration (each round doubles the bits).
  const std::uint32_t next = static_cast<std::uint32_t>(n) << 16;
  const std::uint32_t multiplier = 214013u;
  std::uint32_t inverse = multiplier;
  // The multiplier is its own inverse in the low 3 bits (an odd square is 1 modulo 8), so the
  // rounds reach 6, 12, 24, then 48 bits, past the 32 needed.
  for (int i = 0; i < 5; ++i) {
    inverse *= 2u - multiplier * inverse;
  }
  return (next - 2531011u) * inverse;
}

void startOfRun() {
  Random::seed(1);
}

ExitRecorder* ExitRecorder::active_ = nullptr;

ExitRecorder::ExitRecorder(const ConsoleCapture* console) : console_(console) {
  active_ = this;
  WorldProbe::setExitHandler(&ExitRecorder::record);
}

ExitRecorder::~ExitRecorder() {
  WorldProbe::setExitHandler(nullptr);
  active_ = nullptr;
}

void ExitRecorder::record(int status) {
  ++active_->calls_;
  active_->status_ = status;
  if (active_->console_ != nullptr) {
    active_->consoleAtExit_ = active_->console_->text();
  }
}

void IdentityFacet::SetUp() {
  BRAKKAFELL_REQUIRE_GL(gl);
  facet = std::make_unique<Triangle>(Vector(0, 0, 0), Vector(0, 0, 1), Vector(1, 0, 0));
}

void OneFacetMatch::SetUp() {
  IdentityFacet::SetUp();
  // A fatal failure leaves only the base SetUp, so without this test the match would be built on a
  // null facet.
  if (HasFatalFailure()) {
    return;
  }
  newMatch(3);
}

void OneFacetMatch::TearDown() {
  // The hook may hold references to locals of the test body, which has returned by now.
  onCue = nullptr;
  world.reset();
}

void OneFacetMatch::newMatch(int players) {
  world.reset();
  startOfRun();
  world = WorldProbe::newSeeded(players, SEED);
  WorldProbe::useFacets(*world, facet.get(), 1);
  parkTanks();
  console.clear();
  cues.clear();
  resetGlutCalls();
}

void OneFacetMatch::parkTanks() {
  for (int seat = 0; seat < world->getNumPlayers(); ++seat) {
    world->getTank(seat).setLoc(Vector(100.0 + 10.0 * seat, 100.0, 100.0));
  }
}

void OneFacetMatch::detectShell(const Vector& loc, const Vector& vel) {
  WorldProbe::launch(*world, Bullet(loc, vel));
  world->detect();
}

void OneFacetMatch::stepUntilShellEnds() {
  // At most INITIAL_LIFE + 2 steps, so a shell that does not end fails the test instead of hanging
  // it.
  for (int i = 0; i <= Bullet::INITIAL_LIFE + 1 && world->isBulletActive(); ++i) {
    world->step();
  }
  ASSERT_FALSE(world->isBulletActive()) << "the shell outlived its fuse";
}

std::vector<std::string> OneFacetMatch::cueNames() const {
  std::vector<std::string> names;
  for (const CueRecorder::Cue& cue : cues.cues()) {
    names.push_back(cue.name);
  }
  return names;
}

}  // namespace brakkafell::test
