// The player's ALSA device on the paths a real device takes only now and
// then: a cue too short to reach the start threshold, a write that takes
// part of what it was given, an underrun, a sound server that goes away.
// This program defines the PCM calls the player makes itself, with C
// linkage, so that they stand in for libasound's in the whole program: each
// call is recorded and its result scripted, and the real SoundPlayer drives
// them through its public interface.
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "sound/SoundAssets.h"
#include "sound/SoundCue.h"
#include "sound/SoundPlayer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr snd_pcm_uframes_t PERIOD = 256;
constexpr snd_pcm_uframes_t BUFFER = 4 * PERIOD;

// The scripted device. Frames it takes sound at once (its delay is 0 unless
// scripted), and it starts by itself once a buffer's worth has been written, as
// snd_pcm_set_params sets the start threshold.
struct ScriptedPcm {
  std::mutex mutex;
  std::condition_variable called;
  // Results of the next calls; when a list runs out, the call succeeds
  // (writei then takes every frame).
  std::deque<int> opens;
  // The result of open once the scripted ones have run out.
  int lastOpen = 0;
  // Frames per period, as the device reports them.
  snd_pcm_uframes_t period = PERIOD;
  std::deque<snd_pcm_sframes_t> writes;
  std::deque<int> recovers;
  std::deque<snd_pcm_sframes_t> delays;
  // The delay once the scripted ones have run out.
  snd_pcm_sframes_t lastDelay = 0;
  std::vector<std::string> calls;
  Bytes taken;
  snd_pcm_state_t state = SND_PCM_STATE_OPEN;
  snd_pcm_uframes_t sinceStart = 0;

  void reset() {
    std::lock_guard<std::mutex> lock(mutex);
    opens.clear();
    lastOpen = 0;
    period = PERIOD;
    writes.clear();
    recovers.clear();
    delays.clear();
    lastDelay = 0;
    calls.clear();
    taken.clear();
    state = SND_PCM_STATE_OPEN;
    sinceStart = 0;
  }
  std::vector<std::string> trace() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  std::size_t count(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
  }
  // Until `call` has been made `count` times, or ten seconds have passed.
  void await(const std::string& call, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    called.wait_for(lock, std::chrono::seconds(10), [&] {
      return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call)) >= count;
    });
  }
  Bytes heard() {
    std::lock_guard<std::mutex> lock(mutex);
    return taken;
  }
};

ScriptedPcm device;
// Stands for the handle; never looked into.
int handle;

template <typename T>
bool next(std::deque<T>& results, T& result) {
  if (results.empty()) {
    return false;
  }
  result = results.front();
  results.pop_front();
  return true;
}

const char* stateName(snd_pcm_state_t state) {
  switch (state) {
    case SND_PCM_STATE_PREPARED:
      return "PREPARED";
    case SND_PCM_STATE_RUNNING:
      return "RUNNING";
    case SND_PCM_STATE_XRUN:
      return "XRUN";
    case SND_PCM_STATE_DISCONNECTED:
      return "DISCONNECTED";
    default:
      return "OTHER";
  }
}

}  // namespace

extern "C" {

int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t, int) {
  std::lock_guard<std::mutex> lock(device.mutex);
  int result = device.lastOpen;
  next(device.opens, result);
  device.calls.push_back(std::string("open ") + name + " -> " + std::to_string(result));
  *pcm = result < 0 ? nullptr : reinterpret_cast<snd_pcm_t*>(&handle);
  device.state = SND_PCM_STATE_OPEN;
  return result;
}

int snd_pcm_set_params(snd_pcm_t*, snd_pcm_format_t format, snd_pcm_access_t, unsigned channels,
                       unsigned rate, int resample, unsigned) {
  std::lock_guard<std::mutex> lock(device.mutex);
  device.calls.push_back("set_params " + std::to_string(format) + " " + std::to_string(channels) +
                         " " + std::to_string(rate) + " " + std::to_string(resample));
  device.state = SND_PCM_STATE_PREPARED;
  device.sinceStart = 0;
  return 0;
}

int snd_pcm_get_params(snd_pcm_t*, snd_pcm_uframes_t* buffer, snd_pcm_uframes_t* period) {
  std::lock_guard<std::mutex> lock(device.mutex);
  device.calls.push_back("get_params");
  *buffer = std::max(BUFFER, 2 * device.period);
  *period = device.period;
  return 0;
}

snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t*, const void* samples, snd_pcm_uframes_t frames) {
  std::lock_guard<std::mutex> lock(device.mutex);
  snd_pcm_sframes_t result = static_cast<snd_pcm_sframes_t>(frames);
  if (next(device.writes, result) && result >= 0) {
    result = std::min(result, static_cast<snd_pcm_sframes_t>(frames));
  }
  device.calls.push_back("writei " + std::to_string(frames) + " -> " + std::to_string(result));
  if (result < 0) {
    device.state = result == -EPIPE ? SND_PCM_STATE_XRUN : SND_PCM_STATE_DISCONNECTED;
    return result;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(samples);
  device.taken.insert(device.taken.end(), bytes, bytes + result);
  device.sinceStart += static_cast<snd_pcm_uframes_t>(result);
  if (device.state == SND_PCM_STATE_PREPARED && device.sinceStart >= BUFFER) {
    device.state = SND_PCM_STATE_RUNNING;
  }
  return result;
}

int snd_pcm_recover(snd_pcm_t*, int error, int silent) {
  std::lock_guard<std::mutex> lock(device.mutex);
  int result = 0;
  next(device.recovers, result);
  device.calls.push_back("recover " + std::to_string(error) + " " + std::to_string(silent) +
                         " -> " + std::to_string(result));
  if (result == 0) {
    device.state = SND_PCM_STATE_PREPARED;
    device.sinceStart = 0;
  }
  return result;
}

snd_pcm_state_t snd_pcm_state(snd_pcm_t*) {
  std::lock_guard<std::mutex> lock(device.mutex);
  device.calls.push_back(std::string("state -> ") + stateName(device.state));
  return device.state;
}

int snd_pcm_start(snd_pcm_t*) {
  std::lock_guard<std::mutex> lock(device.mutex);
  device.calls.push_back("start");
  device.state = SND_PCM_STATE_RUNNING;
  return 0;
}

int snd_pcm_delay(snd_pcm_t*, snd_pcm_sframes_t* delay) {
  std::lock_guard<std::mutex> lock(device.mutex);
  *delay = device.lastDelay;
  next(device.delays, *delay);
  device.calls.push_back("delay -> " + std::to_string(*delay));
  device.called.notify_all();
  return 0;
}

int snd_pcm_drop(snd_pcm_t*) {
  std::lock_guard<std::mutex> lock(device.mutex);
  device.calls.push_back("drop");
  device.state = SND_PCM_STATE_SETUP;
  return 0;
}

int snd_pcm_close(snd_pcm_t*) {
  std::lock_guard<std::mutex> lock(device.mutex);
  device.calls.push_back("close");
  return 0;
}

}  // extern "C"

namespace brakkafell {
namespace {

// No two neighbouring pieces alike, so that a piece written twice or skipped
// shows in what the device took.
Bytes cueOf(std::size_t count) {
  Bytes samples(count);
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<std::uint8_t>((i * 7 + i / 251) % 256);
  }
  return samples;
}

using Trace = std::vector<std::string>;

const Trace OPENED = {"open any-name -> 0", "set_params 1 1 11127 1", "get_params"};
// What the player asks once a cue's last piece is written: nothing left to
// sound on this device. It asks once more a period later, and then leaves
// the device alone until the next cue.
const Trace ENDED = {"state -> RUNNING", "delay -> 0", "state -> RUNNING", "delay -> 0"};
const Trace CLOSED = {"drop", "close"};

Trace join(std::initializer_list<Trace> parts) {
  Trace all;
  for (const Trace& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

class SoundPlayerPcmTest : public ::testing::Test {
 protected:
  void SetUp() override { device.reset(); }
};

TEST_F(SoundPlayerPcmTest, WritesAreStartedContinuedAndRecovered) {
  struct Case {
    const char* label;
    std::size_t length;
    std::deque<snd_pcm_sframes_t> writes;
    Trace played;
  };
  const Case cases[] = {
      {"a cue shorter than the start threshold is started once written",
       100,
       {},
       {"writei 100 -> 100", "state -> PREPARED", "start"}},
      {"a cue that reaches the threshold is started by the device after its first piece",
       1100,
       {},
       {"writei 256 -> 256", "state -> PREPARED", "start", "writei 256 -> 256", "state -> RUNNING",
        "writei 256 -> 256", "state -> RUNNING", "writei 256 -> 256", "state -> RUNNING",
        "writei 76 -> 76", "state -> RUNNING"}},
      {"a partial write goes on with the rest of the piece",
       600,
       {100, 56},
       {"writei 256 -> 100", "writei 156 -> 56", "writei 100 -> 100", "state -> PREPARED", "start",
        "writei 256 -> 256", "state -> RUNNING", "writei 88 -> 88", "state -> RUNNING"}},
      {"an underrun is recovered and the piece written again",
       600,
       {256, -EPIPE},
       {"writei 256 -> 256", "state -> PREPARED", "start", "writei 256 -> -32",
        "recover -32 1 -> 0", "writei 256 -> 256", "state -> PREPARED", "start", "writei 88 -> 88",
        "state -> RUNNING"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    device.reset();
    {
      std::lock_guard<std::mutex> lock(device.mutex);
      device.writes = c.writes;
    }
    const Bytes cue = cueOf(c.length);
    {
      SoundPlayer player("any-name");
      player.play(cue.data(), cue.size(), CueMode::Waiting);
      device.await("delay -> 0", 2);
      EXPECT_EQ(device.trace(), join({OPENED, c.played, ENDED}));
    }
    EXPECT_EQ(device.trace(), join({OPENED, c.played, ENDED, CLOSED}));
    EXPECT_TRUE(device.heard() == cue)
        << "the device took " << device.heard().size() << " samples of " << cue.size();
  }
}

// The server goes away: its writes fail and so does the recovery. The cue
// ends, the device is closed, and the game goes on silent; each later cue
// tries the device again, and sounds once it opens.
TEST_F(SoundPlayerPcmTest, DeviceThatGoesAwayIsTriedAgainByTheNextCue) {
  const Bytes first = cueOf(600);
  const Bytes second = cueOf(300);
  const Bytes third = cueOf(200);
  const test::ChildResult result = test::runInChild([&] {
    ::alarm(20);  // a cue that never returns ends the child by a signal
    {
      std::lock_guard<std::mutex> lock(device.mutex);
      device.writes = {256, -ENODEV};
      device.recovers = {-ENODEV};
      device.opens = {0, -ENOENT};
    }
    SoundPlayer player("any-name");
    player.play(first.data(), first.size(), CueMode::Waiting);
    player.play(second.data(), second.size(), CueMode::Waiting);
    player.play(third.data(), third.size(), CueMode::Waiting);
    device.await("delay -> 0", 2);
    const Trace expected = join({
        OPENED,
        {"writei 256 -> 256", "state -> PREPARED", "start", "writei 256 -> -19",
         "recover -19 1 -> -19"},
        CLOSED,
        {"open any-name -> -2"},
        OPENED,
        {"writei 200 -> 200", "state -> PREPARED", "start"},
        ENDED,
    });
    const Trace trace = device.trace();
    Bytes heard(first.begin(), first.begin() + 256);
    heard.insert(heard.end(), third.begin(), third.end());
    std::printf("trace %s\n", trace == expected ? "as expected" : "differs");
    for (const std::string& call : trace) {
      std::printf("  %s\n", call.c_str());
    }
    std::printf("heard %s\n", device.heard() == heard ? "as expected" : "differs");
    std::fflush(stdout);
  });
  EXPECT_TRUE(result.exited) << result.out;
  EXPECT_NE(result.out.find("trace as expected\n"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("heard as expected\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

// A sound server that is slow to answer (a busy machine) reports nothing
// left right after a cue; asked again a period later it counts what it
// holds, and the player keeps its stream running on silence.
TEST_F(SoundPlayerPcmTest, DeviceSlowToCountWhatItHoldsIsKeptRunning) {
  {
    std::lock_guard<std::mutex> lock(device.mutex);
    device.delays = {0, 300, 300};
    device.lastDelay = 600;
  }
  const Bytes cue = cueOf(100);
  {
    SoundPlayer player("any-name");
    player.play(cue.data(), cue.size(), CueMode::NotWaiting);
    device.await("delay -> 600", 1);
  }
  const Trace trace = device.trace();
  const Trace expected =
      join({OPENED,
            {"writei 100 -> 100", "state -> PREPARED", "start", "state -> RUNNING", "delay -> 0",
             "state -> RUNNING", "delay -> 300", "state -> RUNNING", "delay -> 300",
             "writei 256 -> 256", "state -> RUNNING", "state -> RUNNING", "delay -> 600"}});
  ASSERT_GE(trace.size(), expected.size());
  EXPECT_EQ(Trace(trace.begin(), trace.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  Bytes heard = cue;
  heard.insert(heard.end(), PERIOD, 0x80);
  EXPECT_TRUE(device.heard() == heard);
}

// A device that fails while it runs on silence between cues (a sound server
// that went away) is closed once, and left alone until the next cue tries it
// again: the worker must not keep reopening a device that is gone.
TEST_F(SoundPlayerPcmTest, DeviceThatFailsOnSilenceIsClosedOnceUntilTheNextCue) {
  const Bytes first = cueOf(100);
  const Bytes second = cueOf(200);
  const test::ChildResult result = test::runInChild([&] {
    ::alarm(20);
    {
      std::lock_guard<std::mutex> lock(device.mutex);
      device.delays = {300};
      device.lastDelay = 300;
      device.writes = {100, 256, -ENODEV};
      device.recovers = {-ENODEV};
      device.opens = {0};
      device.lastOpen = -ENOENT;
    }
    SoundPlayer player("any-name");
    player.play(first.data(), first.size(), CueMode::NotWaiting);
    device.await("delay -> 300", 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::printf("before the next cue: %zu opens, %zu closes\n", device.count("open any-name -> 0"),
                device.count("close"));
    player.play(second.data(), second.size(), CueMode::Waiting);
    const Trace expected = join({
        OPENED,
        {"writei 100 -> 100", "state -> PREPARED", "start", "state -> RUNNING", "delay -> 300",
         "state -> RUNNING", "delay -> 300", "writei 256 -> 256", "state -> RUNNING",
         "state -> RUNNING", "delay -> 300", "writei 256 -> -19", "recover -19 1 -> -19"},
        CLOSED,
        {"open any-name -> -2"},
    });
    const Trace trace = device.trace();
    std::printf("trace %s\n", trace == expected ? "as expected" : "differs");
    for (std::size_t k = 0; k < std::min<std::size_t>(trace.size(), 40); ++k) {
      std::printf("  %s\n", trace[k].c_str());
    }
    std::fflush(stdout);
  });
  EXPECT_TRUE(result.exited) << result.out;
  EXPECT_NE(result.out.find("before the next cue: 1 opens, 1 closes\n"), std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("trace as expected\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
}

// Once a device has reported frames still to play at the end of a cue, it
// plays in real time and is fed silence from then on, also after a later cue
// at whose end it reports nothing left (a sound server slow to count).
TEST_F(SoundPlayerPcmTest, DeviceOnceRunningIsFedSilenceAfterTheNextCueToo) {
  {
    std::lock_guard<std::mutex> lock(device.mutex);
    device.delays = {300};
    device.lastDelay = 600;
  }
  const Bytes first = cueOf(100);
  const Bytes second = cueOf(120);
  {
    SoundPlayer player("any-name");
    player.play(first.data(), first.size(), CueMode::NotWaiting);
    device.await("delay -> 600", 1);
    {
      std::lock_guard<std::mutex> lock(device.mutex);
      device.lastDelay = 0;
    }
    player.play(second.data(), second.size(), CueMode::NotWaiting);
    device.await("writei 256 -> 256", 1);
  }
  const Trace trace = device.trace();
  const auto cueEnd = std::find(trace.begin(), trace.end(), "writei 120 -> 120");
  ASSERT_NE(cueEnd, trace.end());
  EXPECT_NE(std::find(cueEnd, trace.end(), "writei 256 -> 256"), trace.end())
      << "no silence after the second cue";
  const Bytes heard = device.heard();
  Bytes both = first;
  both.insert(both.end(), second.begin(), second.end());
  ASSERT_GT(heard.size(), both.size());
  EXPECT_TRUE(Bytes(heard.begin(), heard.begin() + static_cast<std::ptrdiff_t>(both.size())) ==
              both);
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(both.size()), heard.end(),
                          [](std::uint8_t sample) { return sample == 0x80; }));
}

// On a device with long periods (two seconds here) a waiting cue still
// returns when its last sample has sounded, not when the device next wants
// a period.
TEST_F(SoundPlayerPcmTest, WaitingCueOnALongPeriodReturnsWhenItsLastSampleSounds) {
  constexpr snd_pcm_uframes_t LONG_PERIOD = 2 * SoundAssets::SAMPLE_RATE;
  constexpr snd_pcm_sframes_t LEFT = SoundAssets::SAMPLE_RATE / 10;  // 0.1 s
  {
    std::lock_guard<std::mutex> lock(device.mutex);
    device.period = LONG_PERIOD;
    device.delays = {LEFT};
    // Three periods queued: the device wants nothing for two periods.
    device.lastDelay = 3 * static_cast<snd_pcm_sframes_t>(LONG_PERIOD);
  }
  const Bytes cue = cueOf(1000);
  SoundPlayer player("any-name");
  const auto start = std::chrono::steady_clock::now();
  player.play(cue.data(), cue.size(), CueMode::Waiting);
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited.count(), 0.099);
  // A small part of the period, with room for a busy machine.
  EXPECT_LT(waited.count(), 0.1 + 0.5) << "the cue returned " << waited.count() << " s after";
}

// The game opens its device with a tenth of a second of silence: 0x80 in
// 8-bit unsigned samples (0x00 would be a full-scale click at every start).
TEST_F(SoundPlayerPcmTest, StartOfSoundIsATenthOfASecondOfSilence) {
  const test::ChildResult result = test::runInChild([] {
    ::alarm(20);
    startSound();
    device.await("delay -> 0", 2);
    const Bytes heard = device.heard();
    const bool silent =
        std::all_of(heard.begin(), heard.end(), [](std::uint8_t s) { return s == 0x80; });
    std::printf("heard %zu samples, %s\n", heard.size(), silent ? "all 0x80" : "not all 0x80");
    std::printf("opened %zu times on the default device\n", device.count("open default -> 0"));
    std::fflush(stdout);
  });
  EXPECT_TRUE(result.exited) << result.out;
  EXPECT_NE(result.out.find("heard " + std::to_string(SoundAssets::SAMPLE_RATE / 10) +
                            " samples, all 0x80\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("opened 1 times on the default device\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace brakkafell
