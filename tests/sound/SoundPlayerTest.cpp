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

// A stand-in sound device: it takes samples at the real rate of 11127 per
// second (or holds every write until released) and records what reaches it.
class FakeDevice {
 public:
  enum class Event { Open, Restart, Write, Finish, FinishWaiting, Close };
  enum class Pace { RealTime, Instant, Held };

  explicit FakeDevice(Pace pace = Pace::RealTime, std::size_t period = 64)
      : pace_(pace), period_(period) {}

  SoundPlayer::Output output() {
    return SoundPlayer::Output{
        [this] {
          record(Event::Open);
          return period_;
        },
        [this] { record(Event::Restart); },
        [this](const std::uint8_t* samples, std::size_t count) { return write(samples, count); },
        [this](bool waitForEnd) { record(waitForEnd ? Event::FinishWaiting : Event::Finish); },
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
  void failWrites() {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_ = true;
  }

 private:
  void record(Event event) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(event);
    }
    changed_.notify_all();
  }

  bool write(const std::uint8_t* samples, std::size_t count) {
    Pace pace;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++writesBegun_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return pace_ != Pace::Held; });
      pace = pace_;
      if (failing_) {
        return false;
      }
    }
    if (pace == Pace::RealTime) {
      std::this_thread::sleep_for(std::chrono::microseconds(count * 1000000 / 11127));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(Event::Write);
      writeSizes_.push_back(count);
      bytes_.insert(bytes_.end(), samples, samples + count);
    }
    changed_.notify_all();
    return true;
  }

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  Pace pace_;
  std::size_t period_;
  bool failing_ = false;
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

TEST(SoundPlayerTest, WaitingCueReturnsAfterItHasSoundedToTheEnd) {
  const Bytes turret = samplesOf("TURRET_MOVE");  // 668 samples: ten periods of 64 and 28
  FakeDevice device;
  SoundPlayer player(device.output());
  player.play("TURRET_MOVE", CueMode::Waiting);
  EXPECT_EQ(device.events(), withWrites({Event::Open, Event::Restart}, 11, {Event::FinishWaiting}));
  EXPECT_EQ(device.writeSizes().back(), 28u);
  EXPECT_EQ(device.bytes(), turret);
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

TEST(SoundPlayerTest, NotWaitingCueIsLetSoundWithoutWaitingForItsEnd) {
  FakeDevice device(FakeDevice::Pace::Instant);
  SoundPlayer player(device.output());
  player.play("TURRET_MOVE", CueMode::NotWaiting);
  device.awaitEvents(14);
  EXPECT_EQ(device.events(), withWrites({Event::Open, Event::Restart}, 11, {Event::Finish}));
  EXPECT_EQ(device.bytes(), samplesOf("TURRET_MOVE"));
}

TEST(SoundPlayerTest, NewCueCutsTheOneStillPlaying) {
  const Bytes tankHit = samplesOf("TANK_HIT");
  const Bytes powerUp = samplesOf("POWER_UP");
  FakeDevice device;
  SoundPlayer player(device.output());
  player.play("TANK_HIT", CueMode::NotWaiting);
  device.awaitWrites(3);
  player.play("POWER_UP", CueMode::Waiting);

  const std::vector<Event> events = device.events();
  const std::size_t powerUpWrites = (powerUp.size() + 63) / 64;
  ASSERT_GT(events.size(), 4 + powerUpWrites);
  const std::size_t tankHitWrites = events.size() - 4 - powerUpWrites;
  EXPECT_GE(tankHitWrites, 2u);
  EXPECT_LT(tankHitWrites * 64, tankHit.size());
  EXPECT_EQ(events,
            withWrites(withWrites({Event::Open, Event::Restart}, tankHitWrites, {Event::Restart}),
                       powerUpWrites, {Event::FinishWaiting}));
  EXPECT_EQ(device.bytes(), concat(prefix(tankHit, tankHitWrites * 64), powerUp));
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
  EXPECT_EQ(device.events(),
            withWrites({Event::Open, Event::Restart}, 11, {Event::FinishWaiting, Event::Close}));
}

TEST(SoundPlayerTest, EmptyCueIsNeitherWrittenNorWaitedFor) {
  FakeDevice device(FakeDevice::Pace::Instant);
  {
    SoundPlayer player(device.output());
    player.play(nullptr, 0, CueMode::Waiting);
  }
  EXPECT_EQ(device.events(), (std::vector<Event>{Event::Open, Event::Restart, Event::Close}));
}

TEST(SoundPlayerTest, FailingDeviceEndsTheCueAndTheNextOneTriesAgain) {
  FakeDevice device(FakeDevice::Pace::Instant);
  SoundPlayer player(device.output());
  device.failWrites();
  player.play("TURRET_MOVE", CueMode::Waiting);
  player.play("TURRET_MOVE", CueMode::Waiting);
  EXPECT_EQ(device.events(), (std::vector<Event>{Event::Open, Event::Restart, Event::Restart}));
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
        [] { ADD_FAILURE() << "restart without a device"; },
        [](const std::uint8_t*, std::size_t) {
          ADD_FAILURE() << "write without a device";
          return false;
        },
        [](bool) { ADD_FAILURE() << "finish without a device"; },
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
  void SetUp() override {
    char pattern[] = "/tmp/brakkafell-sound-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    directory_ = pattern;
    rawPath_ = directory_ + "/out.raw";
  }
  void TearDown() override {
    ::unlink(rawPath_.c_str());
    ::rmdir(directory_.c_str());
  }

  std::string fileDevice() const { return "file:FILE=" + rawPath_ + ",FORMAT=raw"; }

  Bytes written() const {
    std::ifstream in(rawPath_, std::ios::binary);
    EXPECT_TRUE(in.good()) << rawPath_;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string directory_;
  std::string rawPath_;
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
