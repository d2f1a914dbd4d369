#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "app/SoundCue.h"

namespace brakkafell {

// Plays sound cues on one sound device. A worker thread owns the device: it
// opens it at start (a device that cannot open leaves the player without
// sound for good, and every cue then completes at once) and feeds it one
// period at a time. Once a cue has played, the worker keeps the device
// running on a little silence, as long as the device plays in real time:
// a sound server then keeps the same stream, and the next cue sounds as soon
// as it is written instead of waiting for a new stream to be set up. A new
// cue replaces the one playing at the next period; what the device already
// holds of the old one (well under 0.1 s) still sounds.
//
// A device that fails later (a sound server that went away) ends the cue it
// was playing and is closed; the next cue opens it again.
//
// Destroying the player (also from exit(), at the end of the program) stops
// the worker promptly and joins it.
class SoundPlayer {
 public:
  // What the worker drives: a sound device, or a stand-in for one in tests.
  struct Output {
    // Opens the device: its frames per period, or 0 when there is no device.
    std::function<std::size_t()> open;
    // Hands samples over and has the device play them, blocking while the
    // device is full. False when the device failed and could not recover.
    std::function<bool(const std::uint8_t*, std::size_t)> write;
    // Frames handed over that have not sounded yet; 0 for a device that
    // takes samples at once, and for one that has stopped.
    std::function<std::size_t()> pending;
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
  // once and replaces a cue still playing; Waiting returns when the cue's
  // last sample has sounded.
  void play(const std::uint8_t* samples, std::size_t count, CueMode mode);

 private:
  struct Request {
    const std::uint8_t* samples = nullptr;
    std::size_t count = 0;
    CueMode mode = CueMode::NotWaiting;
    std::uint64_t ticket = 0;
  };

  void run();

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
  // Last member: starts once everything above exists.
  std::thread worker_;
};

}  // namespace brakkafell
