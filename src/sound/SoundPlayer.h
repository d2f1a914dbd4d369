#pragma once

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
  // What the worker drives: a sound device, or anything that behaves like one.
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
  explicit SoundPlayer(Output device);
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

  // The worker's state between turns; defined beside run().
  struct Playback;

  void run();
  // Under the lock: every cue up to this ticket has ended or been replaced.
  void settle(std::uint64_t ticket);
  // Under the lock: makes the pending cue the one to play; false when it has
  // nothing to play.
  bool takePendingCue(Playback& state);
  // Under the lock, with nothing to play and the device not running: waits
  // for a cue, asking the device once more first if a recheck is due.
  void waitForCue(Playback& state, std::unique_lock<std::mutex>& lock);
  // Without the lock: one turn at the device (a piece of the cue, or
  // silence, or nothing while enough is queued).
  void feedDevice(Playback& state);

  Output output;
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by mutex.
  Request pending;
  bool hasPending = false;
  bool stopping = false;
  bool deviceless = false;
  std::uint64_t issued = 0;
  // Every cue up to this ticket has ended or been replaced.
  std::uint64_t settled = 0;
  // Last member: starts once everything above exists.
  std::thread worker;
};

}  // namespace brakkafell
