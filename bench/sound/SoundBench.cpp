// How long a not-waiting cue keeps the game's one thread: the call must come
// back at once, the very first one included (that one creates the player and
// its worker; the worker, not the caller, opens the device).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "sound/SoundCue.h"
#include "sound/SoundPlayer.h"

namespace brakkafell {
namespace {

using Clock = std::chrono::steady_clock;

// Each fresh player opens its device (milliseconds, off the clock): a fixed
// number of them, or the runner would ask for millions.
constexpr benchmark::IterationCount FRESH_PLAYERS = 300;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A fresh player per iteration; only the first play call is timed.
void firstCueOnFreshPlayer(benchmark::State& state, const std::string& device) {
  for (auto _ : state) {
    std::optional<SoundPlayer> player(std::in_place, device);
    const Clock::time_point start = Clock::now();
    player->play("TANK_HIT", CueMode::NotWaiting);
    state.SetIterationTime(secondsSince(start));
    player.reset();
  }
}

// Creating the player and its first cue, as the game's first cue does.
void newPlayerAndFirstCue(benchmark::State& state, const std::string& device) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto player = std::make_unique<SoundPlayer>(device);
    player->play("TANK_HIT", CueMode::NotWaiting);
    state.SetIterationTime(secondsSince(start));
    player.reset();
  }
}

// Later cues, each replacing the one before (as turret ticks do).
void BM_ReplacingNotWaitingCue(benchmark::State& state) {
  SoundPlayer player("null");
  for (auto _ : state) {
    player.play("TURRET_MOVE", CueMode::NotWaiting);
  }
}
BENCHMARK(BM_ReplacingNotWaitingCue);

// The game's own first cue through playCue: once per process.
void BM_GameFirstCue(benchmark::State& state) {
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    playCue("TANK_HIT", CueMode::NotWaiting);
    state.SetIterationTime(secondsSince(start));
  }
}
BENCHMARK(BM_GameFirstCue)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

const bool registered = [] {
  for (const char* device : {"null", "hw:97", "default"}) {
    benchmark::RegisterBenchmark((std::string("BM_FirstCueOnFreshPlayer/") + device).c_str(),
                                 firstCueOnFreshPlayer, std::string(device))
        ->UseManualTime()
        ->Iterations(FRESH_PLAYERS)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("BM_NewPlayerAndFirstCue/") + device).c_str(),
                                 newPlayerAndFirstCue, std::string(device))
        ->UseManualTime()
        ->Iterations(FRESH_PLAYERS)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
}  // namespace brakkafell
