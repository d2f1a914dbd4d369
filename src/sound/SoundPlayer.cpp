#include "sound/SoundPlayer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sound/SoundAssets.h"

namespace brakkafell {

namespace {

// The latency asked of the device, microseconds: the buffer holds ~0.1 s,
// the most a replaced cue goes on sounding.
constexpr unsigned LATENCY_US = 100000;
// Silence in 8-bit unsigned samples.
constexpr std::uint8_t SILENCE = 0x80;
// While idle the worker keeps at most this many periods of silence queued,
// so that a new cue waits behind little of it.
constexpr std::size_t IDLE_PERIODS = 2;
// Used when the device does not report its period.
constexpr std::size_t FALLBACK_PERIOD = 256;

// ALSA reports its failures through this handler; without it they go to
// standard error. A missing sound device is normal (servers, CI) and the
// game says nothing about it.
void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(ignoreAlsaMessage); });
}

// Behind ALSA's default device a desktop's sound server is reached through
// libpulse or libpipewire, which log to standard error themselves (a HOME
// they cannot write, a cookie they cannot read, a server that went away).
// Their logs go to the journal or to /dev/null instead, unless the player
// chose otherwise. Set while the program is still one thread: before main.
const bool soundServerLogsQuiet = [] {
  ::setenv("PULSE_LOG_SYSLOG", "1", 0);
  ::setenv("PIPEWIRE_LOG", "/dev/null", 0);
  return true;
}();

// One ALSA playback handle, used only from the player's worker thread.
class AlsaDevice {
 public:
  explicit AlsaDevice(std::string deviceName) : name(std::move(deviceName)) {}
  ~AlsaDevice() { close(); }
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  std::size_t open() {
    if (snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      pcm = nullptr;
      return 0;
    }
    // Soft resampling lets the plug layer turn 11127 Hz into whatever the
    // device runs at.
    if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SoundAssets::SAMPLE_RATE, 1, LATENCY_US) < 0) {
      close();
      return 0;
    }
    snd_pcm_uframes_t bufferSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    if (snd_pcm_get_params(pcm, &bufferSize, &periodSize) < 0 || periodSize == 0) {
      return FALLBACK_PERIOD;
    }
    return periodSize;
  }

  bool write(const std::uint8_t* samples, std::size_t count) {
    while (count > 0) {
      const snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples, count);
      if (written < 0) {
        // An underrun (the device ran out of samples) or a suspend: recover
        // and go on with what was not written; anything else (a sound
        // server that went away) ends this cue.
        if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
          return false;
        }
        continue;
      }
      // A write can take part of the samples (a signal, an underrun after
      // some frames): the rest follows.
      samples += written;
      count -= static_cast<std::size_t>(written);
    }
    // A cue shorter than the start threshold would otherwise never start.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED && snd_pcm_start(pcm) < 0) {
      return false;
    }
    return true;
  }

  // Not snd_pcm_drain: through the pulse plugin a drain returns only when
  // the server acknowledges it, which can be seconds after the last sample
  // has sounded. The device's delay says how much it still has to play.
  std::size_t pending() {
    const snd_pcm_state_t state = snd_pcm_state(pcm);
    if (state != SND_PCM_STATE_RUNNING && state != SND_PCM_STATE_PREPARED) {
      return 0;
    }
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) {
      return 0;
    }
    return static_cast<std::size_t>(delay);
  }

  void close() {
    if (pcm != nullptr) {
      snd_pcm_drop(pcm);
      snd_pcm_close(pcm);
      pcm = nullptr;
    }
  }

 private:
  std::string name;
  snd_pcm_t* pcm = nullptr;
};

SoundPlayer::Output alsaOutput(const std::string& deviceName) {
  // Before the first ALSA call and before the worker thread starts.
  silenceAlsa();
  auto device = std::make_shared<AlsaDevice>(deviceName);
  return SoundPlayer::Output{
      [device] { return device->open(); },
      [device](const std::uint8_t* samples, std::size_t count) {
        return device->write(samples, count);
      },
      [device] { return device->pending(); },
      [device] { device->close(); },
  };
}

std::chrono::microseconds framesTime(std::size_t frames) {
  return std::chrono::microseconds(static_cast<std::int64_t>(frames) * 1000000 /
                                   SoundAssets::SAMPLE_RATE);
}

}  // namespace

SoundPlayer::SoundPlayer(const std::string& deviceName) : SoundPlayer(alsaOutput(deviceName)) {}

SoundPlayer::SoundPlayer(Output device) : output(std::move(device)) {
  worker = std::thread([this] { run(); });
}

SoundPlayer::~SoundPlayer() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  changed.notify_all();
  worker.join();
}

void SoundPlayer::play(std::string_view name, CueMode mode) {
  if (const std::optional<SoundAssets::Sound> sound = SoundAssets::find(name)) {
    play(sound->samples, sound->sampleCount, mode);
  }
}

void SoundPlayer::play(const std::uint8_t* samples, std::size_t count, CueMode mode) {
  std::unique_lock<std::mutex> lock(mutex);
  if (deviceless || stopping) {
    return;
  }
  const std::uint64_t ticket = ++issued;
  pending = Request{samples, count, mode, ticket};
  hasPending = true;
  changed.notify_all();
  if (mode == CueMode::Waiting) {
    changed.wait(lock, [&] { return settled >= ticket || deviceless || stopping; });
  }
}

// The worker's own state, touched by the worker thread only.
struct SoundPlayer::Playback {
  using Clock = std::chrono::steady_clock;

  // Frames per period of the open device; 0 while there is none.
  std::size_t period = 0;
  std::vector<std::uint8_t> silence;
  Request cue;
  std::size_t offset = 0;
  bool playing = false;
  // Once a waiting cue's last sample has been handed over: when it sounds.
  bool handedOver = false;
  Clock::time_point lastSampleSounds;
  // The device plays in real time: keep it fed from then on, also after it
  // ran dry while the worker was late (a busy machine), or a sound server
  // would take the silence as the end of the stream.
  bool running = false;
  // A device that has nothing left right after a cue's last piece is asked
  // once more a period later: a sound server that is slow to answer (a busy
  // machine) may not count yet what it was just handed, and a stream left to
  // run dry is set up anew by the next cue, which can then go unheard for
  // seconds.
  std::optional<Clock::time_point> recheck;

  // What one turn at the device came to.
  bool failed = false;
  // Enough is queued: nothing to do for this long.
  std::optional<Clock::duration> idle;
};

void SoundPlayer::run() {
  Playback state;
  state.period = output.open();
  std::unique_lock<std::mutex> lock(mutex);
  if (state.period == 0) {
    // No device: the worker ends here, and every cue from now on returns at
    // once (waiting ones included, also those already waiting).
    deviceless = true;
    changed.notify_all();
    return;
  }
  state.silence.assign(state.period, SILENCE);

  for (;;) {
    if (stopping) {
      break;
    }
    if (hasPending) {
      if (!takePendingCue(state)) {
        continue;
      }
    } else if (!state.playing && !state.running) {
      waitForCue(state, lock);
      continue;
    }
    if (state.playing && state.handedOver && Playback::Clock::now() >= state.lastSampleSounds) {
      state.playing = false;
      settle(state.cue.ticket);
      continue;
    }
    lock.unlock();
    feedDevice(state);
    lock.lock();
    if (state.failed) {
      state.running = false;
      if (state.playing) {
        state.playing = false;
        settle(state.cue.ticket);
      }
    } else if (state.idle) {
      // Enough silence queued: wait for a new cue, or for the end of the
      // waiting one, or for the device to want more.
      Playback::Clock::time_point until = Playback::Clock::now() + *state.idle;
      if (state.playing && state.handedOver) {
        until = std::min(until, state.lastSampleSounds);
      }
      changed.wait_until(lock, until, [&] { return hasPending || stopping; });
    }
  }
  lock.unlock();
  if (state.period != 0) {
    output.close();
  }
}

void SoundPlayer::settle(std::uint64_t ticket) {
  settled = std::max(settled, ticket);
  changed.notify_all();
}

bool SoundPlayer::takePendingCue(Playback& state) {
  state.recheck.reset();
  state.cue = pending;
  hasPending = false;
  state.offset = 0;
  state.playing = state.cue.count > 0;
  state.handedOver = false;
  // Whatever was issued before this cue has been replaced by it; an empty
  // cue has nothing to wait for.
  settle(state.playing ? state.cue.ticket - 1 : state.cue.ticket);
  return state.playing;
}

void SoundPlayer::waitForCue(Playback& state, std::unique_lock<std::mutex>& lock) {
  if (!state.recheck) {
    changed.wait(lock, [&] { return hasPending || stopping; });
  } else if (!changed.wait_until(lock, *state.recheck, [&] { return hasPending || stopping; })) {
    state.recheck.reset();
    lock.unlock();
    const bool playsOn = state.period != 0 && output.pending() > 0;
    lock.lock();
    state.running = playsOn;
  }
}

void SoundPlayer::feedDevice(Playback& state) {
  using Clock = Playback::Clock;
  if (state.period == 0) {
    // The device failed during an earlier cue: each new cue tries it
    // afresh, and plays nothing while it is still gone.
    state.period = output.open();
    state.silence.assign(state.period, SILENCE);
  }
  state.failed = state.period == 0;
  state.idle.reset();
  if (!state.failed && state.playing && state.offset < state.cue.count) {
    const std::size_t piece = std::min(state.period, state.cue.count - state.offset);
    state.failed = !output.write(state.cue.samples + state.offset, piece);
    state.offset += piece;
    if (!state.failed && state.offset == state.cue.count) {
      const std::size_t left = output.pending();
      state.running = state.running || left > 0;
      if (!state.running) {
        state.recheck = Clock::now() + framesTime(state.period);
      }
      if (state.cue.mode == CueMode::Waiting) {
        state.handedOver = true;
        state.lastSampleSounds = Clock::now() + framesTime(left);
      } else {
        state.playing = false;
      }
    }
  } else if (!state.failed) {
    const std::size_t left = output.pending();
    state.running = state.running || left > 0;
    if (left >= IDLE_PERIODS * state.period) {
      state.idle = framesTime(left - (IDLE_PERIODS - 1) * state.period);
    } else if (state.running) {
      state.failed = !output.write(state.silence.data(), state.silence.size());
    } else if (state.playing && state.handedOver) {
      // The device has stopped early; the cue still takes its time.
      state.idle =
          std::max<Clock::duration>(state.lastSampleSounds - Clock::now(), Clock::duration::zero());
    }
  }
  if (state.failed && state.period != 0) {
    // The game goes on silent until a cue finds the device again.
    output.close();
    state.period = 0;
  }
}

}  // namespace brakkafell
