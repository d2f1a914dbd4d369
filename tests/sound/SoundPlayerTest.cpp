#include "sound/SoundPlayer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "sound/SoundAssets.h"

namespace brakkafell {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes samplesOf(const char* name) {
  const auto sound = SoundAssets::find(name);
  EXPECT_TRUE(sound.has_value()) << name;
  return sound ? Bytes(sound->samples, sound->samples + sound->sampleCount) : Bytes{};
}

Bytes prefix(const Bytes& bytes, std::size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

Bytes concat(const Bytes& a, const Bytes& b) {
  Bytes joined = a;
  joined.insert(joined.end(), b.begin(), b.end());
  return joined;
}

// A stand-in sound device. In real time it plays 11127 samples a second out
// of a buffer of four periods, a write blocking while the buffer is full, as
// a sound card or a sound server does; Instant takes everything at once and
// has nothing pending, like ALSA's file and null devices; Held holds every
// write until released. It records what reaches it.
class FakeDevice {
 public:
  enum class Event { Open, Write, Close };
  enum class Pace { RealTime, Instant, Held };
  using Clock = std::chrono::steady_clock;

  explicit FakeDevice(Pace pace = Pace::RealTime, std::size_t period = 64)
      : pace_(pace), period_(period) {}

  SoundPlayer::Output output() {
    return SoundPlayer::Output{
        [this] {
          record(Event::Open);
          return period_;
        },
        [this](const std::uint8_t* samples, std::size_t count) { return write(samples, count); },
        [this] {
          std::lock_guard<std::mutex> lock(mutex_);
          return pendingLocked();
        },
        [this] { record(Event::Close); },
    };
  }

  std::vector<Event> events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  Bytes bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
  }
  std::vector<std::size_t> writeSizes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writeSizes_;
  }
  // Samples that have sounded by now, on the device's own clock.
  std::size_t sounded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_.size() - pendingLocked();
  }
  // Until `count` writes have begun.
  void awaitWrites(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return writesBegun_ >= count; });
  }
  // Until `count` events have been recorded.
  void awaitEvents(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return events_.size() >= count; });
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pace_ = Pace::Instant;
    }
    changed_.notify_all();
  }
  void setFailing(bool failing) {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = failing;
  }

 private:
  std::chrono::microseconds duration(std::size_t frames) const {
    return std::chrono::microseconds(frames * 1000000 / 11127);
  }
  std::size_t pendingLocked() const {
    if (pace_ != Pace::RealTime) {
      return 0;
    }
    const auto left = queueEnds_ - Clock::now();
    return left <= Clock::duration::zero()
               ? 0
               : static_cast<std::size_t>(
                     std::chrono::duration_cast<std::chrono::microseconds>(left).count() * 11127 /
                     1000000);
  }

  void record(Event event) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(event);
    }
    changed_.notify_all();
  }

  bool write(const std::uint8_t* samples, std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    ++writesBegun_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return pace_ != Pace::Held; });
    if (failing_) {
      return false;
    }
    if (pace_ == Pace::RealTime) {
      // Room for the samples in a buffer of four periods.
      const Clock::time_point start = std::max(queueEnds_, Clock::now());
      const Clock::time_point fits = start + duration(count) - duration(4 * period_);
      lock.unlock();
      std::this_thread::sleep_until(fits);
      lock.lock();
      queueEnds_ = std::max(queueEnds_, Clock::now()) + duration(count);
    }
    events_.push_back(Event::Write);
    writeSizes_.push_back(count);
    bytes_.insert(bytes_.end(), samples, samples + count);
    changed_.notify_all();
    return true;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Pace pace_;
  std::size_t period_;
  bool failing_ = false;
  Clock::time_point queueEnds_{};
  std::size_t writesBegun_ = 0;
  std::vector<Event> events_;
  std::vector<std::size_t> writeSizes_;
  Bytes bytes_;
};

using Event = FakeDevice::Event;

std::vector<Event> withWrites(std::vector<Event> before, std::size_t writes,
                              std::vector<Event> after) {
  before.insert(before.end(), writes, Event::Write);
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

bool allSilence(const Bytes& bytes, std::size_t from) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(),
                     [](std::uint8_t b) { return b == 0x80; });
}

// A sound server keeps the stream the player keeps running, so the player
// goes on with silence after a cue while the device plays in real time.
TEST(SoundPlayerTest, WaitingCueReturnsWhenItsLastSampleHasSounded) {
  const Bytes turret = samplesOf("TURRET_MOVE");  // 668 samples: ten periods of 64 and 28
  FakeDevice device;
  SoundPlayer player(device.output());
  player.play("TURRET_MOVE", CueMode::Waiting);
  const std::size_t soundedAtReturn = device.sounded();
  // On the device's clock: every sample of the cue had sounded, and no more
  // than a tenth of a second past it.
  EXPECT_GE(soundedAtReturn, turret.size());
  EXPECT_LE(soundedAtReturn, turret.size() + 1113);
  const Bytes out = device.bytes();
  ASSERT_GE(out.size(), turret.size());
  EXPECT_TRUE(prefix(out, turret.size()) == turret);
  EXPECT_EQ(device.writeSizes()[10], 28u);
  EXPECT_TRUE(allSilence(out, turret.size()));
}

TEST(SoundPlayerTest, NotWaitingCueReturnsWhileTheDeviceIsStillBusy) {
  FakeDevice device(FakeDevice::Pace::Held);
  SoundPlayer player(device.output());
  player.play("TANK_HIT", CueMode::NotWaiting);
  device.awaitWrites(1);
  // Here the first period is still held by the device.
  EXPECT_TRUE(device.bytes().empty());
  device.release();
}

// A device that takes samples at once has nothing left to play after the
// cue: the player writes no silence to it.
TEST(SoundPlayerTest, DeviceThatTakesSamplesAtOnceGetsTheCueAlone) {
  FakeDevice device(FakeDevice::Pace::Instant);
  {
    SoundPlayer player(device.output());
    player.play("TURRET_MOVE", CueMode::NotWaiting);
    device.awaitEvents(12);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(device.events(), withWrites({Event::Open}, 11, {Event::Close}));
  EXPECT_EQ(device.bytes(), samplesOf("TURRET_MOVE"));
}

// Between cues the device is kept running on silence, a couple of periods
// at a time, and the next cue goes to the same open device.
TEST(SoundPlayerTest, DeviceKeepsRunningOnSilenceBetweenCues) {
  const Bytes turret = samplesOf("TURRET_MOVE");
  FakeDevice device;
  SoundPlayer player(device.output());
  player.play("TURRET_MOVE", CueMode::NotWaiting);
  // Silence goes on being fed after the cue (2000 samples are 0.18 s of it;
  // the deadline only bounds a broken player on a busy machine).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (device.bytes().size() <= turret.size() + 2000 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const std::size_t fed = device.bytes().size();
  ASSERT_GT(fed, turret.size() + 2000);
  EXPECT_GT(device.sounded() + 64 * 3, fed);
  // As on a busy machine, more silence reaches the device after the count
  // and before the cue.
  while (device.bytes().size() == fed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  player.play("POWER_UP", CueMode::Waiting);
  const Bytes out = device.bytes();
  const Bytes powerUp = samplesOf("POWER_UP");
  EXPECT_TRUE(prefix(out, turret.size()) == turret);
  // The cue follows whole periods of silence, wherever they end.
  const auto cueAt = [&](std::size_t at) {
    return at + powerUp.size() <= out.size() &&
           Bytes(out.begin() + static_cast<std::ptrdiff_t>(at),
                 out.begin() + static_cast<std::ptrdiff_t>(at + powerUp.size())) == powerUp;
  };
  std::size_t start = fed;
  while (start < out.size() && !cueAt(start) && out[start] == 0x80) {
    ++start;
  }
  ASSERT_TRUE(cueAt(start)) << "POWER_UP does not follow the silence";
  EXPECT_EQ((start - fed) % 64, 0u) << start - fed << " samples of silence after the count";
  const std::vector<Event> events = device.events();
  EXPECT_EQ(std::count(events.begin(), events.end(), Event::Open), 1);
}

TEST(SoundPlayerTest, NewCueCutsTheOneStillPlaying) {
  const Bytes tankHit = samplesOf("TANK_HIT");
  const Bytes powerUp = samplesOf("POWER_UP");
  FakeDevice device;
  SoundPlayer player(device.output());
  player.play("TANK_HIT", CueMode::NotWaiting);
  device.awaitWrites(3);
  player.play("POWER_UP", CueMode::Waiting);

  const Bytes out = device.bytes();
  // TANK_HIT was cut at a period boundary and POWER_UP follows it whole.
  std::size_t cut = 0;
  while (cut + powerUp.size() <= out.size() &&
         !(Bytes(out.begin() + static_cast<std::ptrdiff_t>(cut),
                 out.begin() + static_cast<std::ptrdiff_t>(cut + powerUp.size())) == powerUp)) {
    cut += 64;
  }
  ASSERT_LE(cut + powerUp.size(), out.size()) << "POWER_UP not found at a period boundary";
  EXPECT_GE(cut, 2u * 64);
  EXPECT_LT(cut, tankHit.size() / 4);
  EXPECT_TRUE(prefix(out, cut) == prefix(tankHit, cut));
  EXPECT_TRUE(allSilence(out, cut + powerUp.size()));
}

TEST(SoundPlayerTest, DestroyingThePlayerCutsThePlayingCueAndClosesTheDevice) {
  const Bytes tankHit = samplesOf("TANK_HIT");
  FakeDevice device;
  {
    SoundPlayer player(device.output());
    player.play("TANK_HIT", CueMode::NotWaiting);
    device.awaitWrites(2);
  }
  const std::vector<Event> events = device.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), Event::Close);
  EXPECT_LT(device.bytes().size(), tankHit.size() / 4);
}

TEST(SoundPlayerTest, UnknownNamePlaysNothingAndLeavesThePlayingCueAlone) {
  FakeDevice device(FakeDevice::Pace::Instant);
  {
    SoundPlayer player(device.output());
    player.play("TURRET_MOVE", CueMode::Waiting);
    player.play("NO_SUCH_CUE", CueMode::Waiting);
    player.play("NO_SUCH_CUE", CueMode::NotWaiting);
  }
  EXPECT_EQ(device.events(), withWrites({Event::Open}, 11, {Event::Close}));
}

TEST(SoundPlayerTest, EmptyCueIsNeitherWrittenNorWaitedFor) {
  FakeDevice device(FakeDevice::Pace::Instant);
  {
    SoundPlayer player(device.output());
    player.play(nullptr, 0, CueMode::Waiting);
  }
  EXPECT_EQ(device.events(), (std::vector<Event>{Event::Open, Event::Close}));
}

// A sound server that goes away mid-match: the cue it was playing ends (a
// waiting one returns), the device is closed, each later cue opens it again
// and plays nothing while it is gone, and plays once it is back.
TEST(SoundPlayerTest, FailingDeviceEndsTheCueAndTheNextOneTriesAgain) {
  FakeDevice device(FakeDevice::Pace::Instant);
  SoundPlayer player(device.output());
  device.setFailing(true);
  player.play("TURRET_MOVE", CueMode::Waiting);
  player.play("TURRET_MOVE", CueMode::Waiting);
  EXPECT_EQ(device.events(),
            (std::vector<Event>{Event::Open, Event::Close, Event::Open, Event::Close}));
  device.setFailing(false);
  player.play("TURRET_MOVE", CueMode::Waiting);
  EXPECT_EQ(
      device.events(),
      withWrites({Event::Open, Event::Close, Event::Open, Event::Close, Event::Open}, 11, {}));
  EXPECT_EQ(device.bytes(), samplesOf("TURRET_MOVE"));
}

// A device that cannot open leaves the player silent: every cue, waiting or
// not, returns at once, and the device is not tried again.
TEST(SoundPlayerTest, WithoutDeviceEveryCueCompletesAtOnce) {
  bool closed = false;
  int opens = 0;
  {
    SoundPlayer player(SoundPlayer::Output{
        [&] {
          ++opens;
          return std::size_t{0};
        },
        [](const std::uint8_t*, std::size_t) {
          ADD_FAILURE() << "write without a device";
          return false;
        },
        [] {
          ADD_FAILURE() << "pending without a device";
          return std::size_t{0};
        },
        [&] { closed = true; },
    });
    player.play("TANK_HIT", CueMode::Waiting);
    player.play("PEACE1", CueMode::Waiting);
    player.play("TURRET_MOVE", CueMode::NotWaiting);
  }
  EXPECT_EQ(opens, 1);
  EXPECT_FALSE(closed);
}

// The game ends through exit(): at game over right after a waiting cue, and
// from the window system's close while a cue may still be playing. The
// player then lives in static storage with its worker running.
TEST(SoundPlayerTest, ExitWithTheWorkerRunningEndsCleanly) {
  struct Case {
    const char* label;
    const char* cue;
    CueMode mode;
    int status;
  };
  for (const Case& c : {Case{"game over", "POWER_UP", CueMode::Waiting, 1},
                        Case{"window closed mid-cue", "TANK_HIT", CueMode::NotWaiting, 0}}) {
    SCOPED_TRACE(c.label);
    const test::ChildResult result = test::runInChild([&] {
      ::alarm(20);  // a hang at exit ends the child by a signal
      static FakeDevice device;
      static SoundPlayer player(device.output());
      player.play(c.cue, c.mode);
      if (c.mode == CueMode::NotWaiting) {
        device.awaitWrites(2);
      }
      std::exit(c.status);
    });
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "");
  }
}

// Standard error, fd 2 itself, while it lives: ALSA writes there directly.
class StderrCapture {
 public:
  StderrCapture() {
    std::fflush(stderr);
    std::snprintf(path_, sizeof path_, "%s", "/tmp/brakkafell-stderr-XXXXXX");
    file_ = ::mkstemp(path_);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_, STDERR_FILENO);
  }
  ~StderrCapture() {
    restore();
    ::close(file_);
    ::unlink(path_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  std::string text() {
    restore();
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  void restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
      saved_ = -1;
    }
  }

  char path_[64];
  int file_ = -1;
  int saved_ = -1;
};

// ALSA's own devices that need no hardware: "file" writes what it is given
// into a file, "null" discards it. Neither plays in real time.
class SoundPlayerAlsaTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }

  std::string fileDevice() const { return "file:FILE=" + rawPath_ + ",FORMAT=raw"; }

  Bytes written() const {
    std::ifstream in(rawPath_, std::ios::binary);
    EXPECT_TRUE(in.good()) << rawPath_;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  test::TemporaryFolder folder_{"brakkafell-sound"};
  const std::string rawPath_ = folder_.file("out.raw");
};

TEST_F(SoundPlayerAlsaTest, WaitingCuesReachTheDeviceSampleForSample) {
  StderrCapture stderrCapture;
  {
    SoundPlayer player(fileDevice());
    player.play("TANK_HIT", CueMode::Waiting);
    player.play("TURRET_MOVE", CueMode::Waiting);
  }
  EXPECT_TRUE(written() == concat(samplesOf("TANK_HIT"), samplesOf("TURRET_MOVE")));
  EXPECT_EQ(stderrCapture.text(), "");
}

TEST_F(SoundPlayerAlsaTest, ReplacingCueFollowsWhatWasPlayedOfTheFirst) {
  const Bytes peace = samplesOf("PEACE2");
  const Bytes congrats = samplesOf("CONGRATS1");
  {
    SoundPlayer player(fileDevice());
    player.play("PEACE2", CueMode::NotWaiting);
    player.play("CONGRATS1", CueMode::Waiting);
  }
  const Bytes out = written();
  // The file device takes samples at once, so any part of PEACE2, even all
  // of it, may have gone out before the cut; CONGRATS1 then follows whole.
  ASSERT_GE(out.size(), congrats.size());
  const std::size_t played = out.size() - congrats.size();
  ASSERT_LE(played, peace.size());
  EXPECT_TRUE(out == concat(prefix(peace, played), congrats));
}

TEST_F(SoundPlayerAlsaTest, NullDeviceTakesWaitingAndNotWaitingCues) {
  StderrCapture stderrCapture;
  {
    SoundPlayer player("null");
    player.play("FUSE_OUT", CueMode::Waiting);
    player.play("TANK_HIT", CueMode::NotWaiting);
    player.play("TERRAIN_HIT", CueMode::NotWaiting);
  }
  EXPECT_EQ(stderrCapture.text(), "");
}

TEST_F(SoundPlayerAlsaTest, DeviceThatCannotOpenIsSilentOnStandardError) {
  StderrCapture stderrCapture;
  {
    SoundPlayer player("hw:97");
    player.play("TANK_HIT", CueMode::Waiting);
    player.play("PEACE1", CueMode::Waiting);
    player.play("TURRET_MOVE", CueMode::NotWaiting);
  }
  EXPECT_EQ(stderrCapture.text(), "");
}

}  // namespace
}  // namespace brakkafell
