#include "sound/SoundPlayer.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "sound/SoundAssets.h"

namespace brakkafell {

namespace {

// The latency asked of the device, microseconds: the buffer holds ~0.1 s.
constexpr unsigned LATENCY_US = 100000;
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

// One ALSA playback handle, used only from the player's worker thread.
class AlsaDevice {
 public:
  explicit AlsaDevice(std::string name) : name_(std::move(name)) {}
  ~AlsaDevice() { close(); }
  AlsaDevice(const AlsaDevice&) = delete;
  AlsaDevice& operator=(const AlsaDevice&) = delete;

  std::size_t open() {
    if (snd_pcm_open(&pcm_, name_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      pcm_ = nullptr;
      return 0;
    }
    // Soft resampling lets the plug layer turn 11127 Hz into whatever the
    // device runs at.
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SoundAssets::SAMPLE_RATE, 1, LATENCY_US) < 0) {
      close();
      return 0;
    }
    snd_pcm_uframes_t bufferSize = 0;
    snd_pcm_uframes_t periodSize = 0;
    if (snd_pcm_get_params(pcm_, &bufferSize, &periodSize) < 0 || periodSize == 0) {
      return FALLBACK_PERIOD;
    }
    return periodSize;
  }

  void restart() {
    snd_pcm_drop(pcm_);
    snd_pcm_prepare(pcm_);
  }

  bool write(const std::uint8_t* samples, std::size_t count) {
    while (count > 0) {
      snd_pcm_sframes_t written = snd_pcm_writei(pcm_, samples, count);
      if (written < 0) {
        // An underrun (the previous cue ran out) or a suspend: recover and
        // go on; anything else ends this cue.
        if (snd_pcm_recover(pcm_, static_cast<int>(written), 1) < 0) {
          return false;
        }
        continue;
      }
      samples += written;
      count -= static_cast<std::size_t>(written);
    }
    return true;
  }

  void finish(bool waitForEnd) {
    if (waitForEnd) {
      snd_pcm_drain(pcm_);
    } else if (snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) {
      // A cue shorter than the start threshold would otherwise never start.
      snd_pcm_start(pcm_);
    }
  }

  void close() {
    if (pcm_ != nullptr) {
      snd_pcm_drop(pcm_);
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
    }
  }

 private:
  std::string name_;
  snd_pcm_t* pcm_ = nullptr;
};

SoundPlayer::Output alsaOutput(const std::string& deviceName) {
  // Before the first ALSA call and before the worker thread starts.
  silenceAlsa();
  auto device = std::make_shared<AlsaDevice>(deviceName);
  return SoundPlayer::Output{
      [device] { return device->open(); },
      [device] { device->restart(); },
      [device](const std::uint8_t* samples, std::size_t count) {
        return device->write(samples, count);
      },
      [device](bool waitForEnd) { device->finish(waitForEnd); },
      [device] { device->close(); },
  };
}

}  // namespace

SoundPlayer::SoundPlayer(const std::string& deviceName) : SoundPlayer(alsaOutput(deviceName)) {}

SoundPlayer::SoundPlayer(Output output) : output_(std::move(output)) {
  worker_ = std::thread([this] { run(); });
}

SoundPlayer::~SoundPlayer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    interrupted_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

void SoundPlayer::play(std::string_view name, CueMode mode) {
  if (const std::optional<SoundAssets::Sound> sound = SoundAssets::find(name)) {
    play(sound->samples, sound->sampleCount, mode);
  }
}

void SoundPlayer::play(const std::uint8_t* samples, std::size_t count, CueMode mode) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (deviceless_ || stopping_) {
    return;
  }
  const std::uint64_t ticket = ++issued_;
  pending_ = Request{samples, count, mode, ticket};
  hasPending_ = true;
  interrupted_ = true;
  changed_.notify_all();
  if (mode == CueMode::Waiting) {
    changed_.wait(lock, [&] { return settled_ >= ticket || deviceless_ || stopping_; });
  }
}

void SoundPlayer::run() {
  const std::size_t period = output_.open();
  std::unique_lock<std::mutex> lock(mutex_);
  if (period == 0) {
    // No device: the worker ends here, and every cue from now on returns at
    // once (waiting ones included, also those already waiting).
    deviceless_ = true;
    changed_.notify_all();
    return;
  }
  for (;;) {
    changed_.wait(lock, [&] { return hasPending_ || stopping_; });
    if (stopping_) {
      break;
    }
    const Request request = pending_;
    hasPending_ = false;
    interrupted_ = false;
    // Whatever was issued before this cue has been replaced by it.
    settled_ = request.ticket - 1;
    changed_.notify_all();
    lock.unlock();
    const bool ended = perform(request, period);
    lock.lock();
    if (ended) {
      settled_ = std::max(settled_, request.ticket);
      changed_.notify_all();
    }
  }
  lock.unlock();
  output_.close();
}

bool SoundPlayer::perform(const Request& request, std::size_t period) {
  // Cuts what still sounds of the previous cue.
  output_.restart();
  std::size_t offset = 0;
  while (offset < request.count) {
    if (interrupted_) {
      return false;
    }
    const std::size_t piece = std::min(period, request.count - offset);
    if (!output_.write(request.samples + offset, piece)) {
      // The device failed: this cue is over, the next one starts afresh.
      return true;
    }
    offset += piece;
  }
  if (interrupted_) {
    return false;
  }
  // Nothing written, nothing to let sound or wait for (a drain would never end).
  if (offset > 0) {
    output_.finish(request.mode == CueMode::Waiting);
  }
  return true;
}

}  // namespace brakkafell
