#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "sound/CueMode.h"

namespace brakkafell {

// Plays sound cues on one sound device. A worker thread owns the device: it
// opens it once at start (a device that cannot open leaves the player without
// sound for good, and every cue then completes at once) and feeds it one
// period at a time, so a new cue or the end of the program cuts a playing cue
// within about one period.
//
// Destroying the player (also from exit(), at the end of the program) stops
// the worker promptly and joins it.
class SoundPlayer {
 public:
  // What the worker drives: a sound device, or anything that behaves like one.
  struct Output {
    // Opens the device: its frames per period, or 0 when there is no device.
    std::function<std::size_t()> open;
    // Silences whatever still sounds and gets ready for new samples.
    std::function<void()> restart;
    // Hands samples over, blocking while the device is full. False when the
    // device failed and could not recover.
    std::function<bool(const std::uint8_t*, std::size_t)> write;
    // After the last samples of a cue: lets them sound and, with waitForEnd,
    // returns only when they have sounded to the end.
    std::function<void(bool waitForEnd)> finish;
    // Silences and closes the device.
    std::function<void()> close;
  };

  // An ALSA device by name: "default", "null", "file:FILE=<path>,FORMAT=raw".
  explicit SoundPlayer(const std::string& deviceName);
  explicit SoundPlayer(Output output);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Plays the embedded sound of that name; an unknown name plays nothing and
  // changes nothing.
  void play(std::string_view name, CueMode mode);
  // Plays 8-bit unsigned mono samples at 11127 per second; they must stay
  // valid until the cue has ended or been replaced. NotWaiting returns at
  // once and cuts a cue still playing; Waiting returns when the cue has ended.
  void play(const std::uint8_t* samples, std::size_t count, CueMode mode);

 private:
  struct Request {
    const std::uint8_t* samples = nullptr;
    std::size_t count = 0;
    CueMode mode = CueMode::NotWaiting;
    std::uint64_t ticket = 0;
  };

  void run();
  // Plays one cue; false when it was cut by a newer cue or by stopping.
  bool perform(const Request& request, std::size_t period);

  Output output_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  Request pending_;
  bool hasPending_ = false;
  bool stopping_ = false;
  bool deviceless_ = false;
  std::uint64_t issued_ = 0;
  // Every cue up to this ticket has ended or been replaced.
  std::uint64_t settled_ = 0;
  // Set by a new cue or by stopping: the worker leaves the cue it plays.
  std::atomic<bool> interrupted_{false};
  // Last member: starts once everything above exists.
  std::thread worker_;
};

}  // namespace brakkafell
