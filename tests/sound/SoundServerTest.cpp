// The game's sound layer through ALSA's default device on real sound
// servers: PulseAudio and PipeWire behind ALSA's pulse plugin, and PipeWire
// behind its own ALSA plugin. Each case starts its own server with a null
// sink, plays a scripted sequence of cues through playCue in a child process
// (so that each child reads the ALSA configuration of its own route), records
// the sink's monitor with a timestamp for every sample, and checks what was
// heard and when against the calls. A control stream of clicks on a second
// sink, played and recorded alongside, tells a run the machine spoiled (the
// clicks out of step too) from a fault of the game's (the clicks in place):
// only the first kind is run again, a bounded number of times.
#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChildProcess.h"
#include "TemporaryFolder.h"
#include "sound/SoundAssets.h"
#include "sound/SoundCue.h"

namespace brakkafell {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double RATE = SoundAssets::SAMPLE_RATE;

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Bytes samplesOf(const char* name) {
  const auto sound = SoundAssets::find(name);
  return sound ? Bytes(sound->samples, sound->samples + sound->sampleCount) : Bytes{};
}

// Records a device on its own thread, 8-bit mono at the cue rate, and stamps
// every block read with the monotonic time its last sample reached the
// monitor (the time of the read less the device's own delay).
class MonitorRecorder {
 public:
  explicit MonitorRecorder(const char* device) {
    if (snd_pcm_open(&pcm_, device, SND_PCM_STREAM_CAPTURE, 0) < 0 ||
        snd_pcm_set_params(pcm_, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SoundAssets::SAMPLE_RATE, 0, 40000) < 0) {
      return;
    }
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_get_params(pcm_, &buffer, &period_);
    snd_pcm_start(pcm_);
    thread_ = std::thread([this] { record(); });
  }
  ~MonitorRecorder() { stop(); }
  bool recording() const { return thread_.joinable(); }
  // Ends the recording and closes the capture stream.
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    if (pcm_ != nullptr) {
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
    }
  }
  const Bytes& samples() const { return samples_; }
  // When sample `index` reached the monitor.
  double timeOf(std::size_t index) const {
    auto block = std::upper_bound(stamps_.begin(), stamps_.end(), index,
                                  [](std::size_t i, const Stamp& s) { return i < s.end; });
    if (block == stamps_.end()) {
      --block;
    }
    return block->time - static_cast<double>(block->end - index) / RATE;
  }
  double firstTime() const { return timeOf(0); }
  double lastTime() const { return stamps_.back().time; }

 private:
  struct Stamp {
    std::size_t end;
    double time;
  };
  void record() {
    std::vector<std::uint8_t> block(period_);
    while (!stopping_) {
      const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, block.data(), period_);
      if (got < 0) {
        overruns_ += 1;
        snd_pcm_recover(pcm_, static_cast<int>(got), 1);
        continue;
      }
      snd_pcm_sframes_t delay = 0;
      snd_pcm_delay(pcm_, &delay);
      const double at = now() - static_cast<double>(std::max<snd_pcm_sframes_t>(delay, 0)) / RATE;
      samples_.insert(samples_.end(), block.begin(), block.begin() + got);
      stamps_.push_back(Stamp{samples_.size(), at});
    }
  }

  snd_pcm_t* pcm_ = nullptr;
  snd_pcm_uframes_t period_ = 256;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  Bytes samples_;
  std::vector<Stamp> stamps_;

 public:
  int overruns_ = 0;
};

int level(std::uint8_t sample) {
  return std::abs(int(sample) - 0x80);
}

// Mean distance between the cue's samples and the recording's from `at`.
double distance(const Bytes& recording, std::size_t at, const Bytes& cue, std::size_t from,
                std::size_t count) {
  long sum = 0;
  for (std::size_t i = 0; i < count; ++i) {
    sum += std::abs(int(recording[at + i]) - int(cue[from + i]));
  }
  return static_cast<double>(sum) / static_cast<double>(count);
}

// How far a resampled copy may stray: by about the cue's own change from
// one sample to the next, and never as far as silence would be.
double tolerance(const Bytes& cue, std::size_t from, std::size_t count) {
  long change = 0;
  long loudness = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    loudness += level(cue[i]);
    if (i > from) {
      change += std::abs(int(cue[i]) - int(cue[i - 1]));
    }
  }
  const double n = static_cast<double>(count);
  const double resampled = 2.0 + 0.75 * static_cast<double>(change) / n;
  const double silent = static_cast<double>(loudness) / n;
  return silent > 4.0 ? std::min(resampled, 0.5 * silent) : resampled;
}

// PipeWire's graph runs in cycles of 128 samples of the sink, and the
// monitor's recording starts on a cycle. On a busy machine a cycle can come
// out whole as silence (a client late for it) or as zeros (the graph late)
// while every sample around it keeps its place: the server dropped that
// cycle. A player that ran dry would put the rest of its cue later instead,
// which the comparison below still catches.
constexpr std::size_t CYCLE = 128;

bool droppedCycle(const Bytes& recording, std::size_t cycle) {
  const std::size_t begin = cycle * CYCLE;
  if (begin + CYCLE > recording.size()) {
    return false;
  }
  const std::uint8_t first = recording[begin];
  return (first == 0x80 || first == 0x00) &&
         std::all_of(recording.begin() + static_cast<std::ptrdiff_t>(begin),
                     recording.begin() + static_cast<std::ptrdiff_t>(begin + CYCLE),
                     [&](std::uint8_t sample) { return sample == first; });
}

struct Match {
  std::size_t length = 0;  // samples of the cue, in place, dropped cycles included
  std::size_t droppedCycles = 0;
};

// How much of `cue` the recording holds from `at` on, in blocks of 64
// samples that each stay close to the cue, stepping over cycles the server
// dropped.
Match matchedLength(const Bytes& recording, const Bytes& cue, std::size_t at) {
  constexpr std::size_t BLOCK = 64;
  Match match;
  std::size_t& n = match.length;
  while (n < cue.size() && at + n < recording.size()) {
    const std::size_t count = std::min({BLOCK, cue.size() - n, recording.size() - at - n});
    if (distance(recording, at + n, cue, n, count) <= tolerance(cue, n, count)) {
      n += count;
      continue;
    }
    // Unlike the cue: only a dropped cycle in this block lets it go on, and
    // what comes before that cycle must still be the cue's.
    std::size_t cycle = (at + n) / CYCLE;
    if (!droppedCycle(recording, cycle)) {
      cycle = (at + n + count - 1) / CYCLE;
      const std::size_t before = cycle * CYCLE - (at + n);
      if (!droppedCycle(recording, cycle) ||
          (before > 0 && distance(recording, at + n, cue, n, before) > tolerance(cue, n, before))) {
        break;
      }
    }
    match.droppedCycles += 1;
    n = std::min(cue.size(), (cycle + 1) * CYCLE - at);
  }
  return match;
}

// Where `cue` starts in the recording, from `from` on: the first place
// where 64 samples from its first loud one fit, and then its first 2048
// samples (or all of a shorter cue) too.
std::optional<std::size_t> findCue(const Bytes& recording, const Bytes& cue, std::size_t from,
                                   std::size_t enough = 2048) {
  std::size_t loud = 0;
  while (loud < cue.size() && level(cue[loud]) < 20) {
    ++loud;
  }
  const std::size_t anchor = std::min<std::size_t>(64, cue.size() - loud);
  const double within = tolerance(cue, loud, anchor);
  enough = std::min(cue.size(), enough);
  for (std::size_t at = from + loud; at + anchor <= recording.size(); ++at) {
    if (distance(recording, at, cue, loud, anchor) <= within &&
        matchedLength(recording, cue, at - loud).length >= enough) {
      return at - loud;
    }
  }
  return std::nullopt;
}

// Onsets of loud sound after a quiet stretch, between two sample positions.
std::vector<std::size_t> onsets(const Bytes& recording, std::size_t from, std::size_t to) {
  std::vector<std::size_t> found;
  std::size_t quiet = 0;
  for (std::size_t i = from; i < std::min(to, recording.size()); ++i) {
    if (level(recording[i]) > 60) {
      if (quiet >= 500) {
        found.push_back(i);
      }
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return found;
}

// The control stream played alongside the cues, on a sink of its own and
// through the game's own route: a click of 40 samples every CONTROL_SPACING
// samples, from a thread of its own, for as long as the script runs.
// Recorded from that sink's monitor, it shows where the machine itself held
// sound back or dropped it: a click missing, doubled or out of step.
constexpr std::size_t CONTROL_SPACING = 2782;  // a quarter second, to the sample

class ClickTrain {
 public:
  explicit ClickTrain(const char* device) {
    if (snd_pcm_open(&pcm_, device, SND_PCM_STREAM_PLAYBACK, 0) < 0) {
      pcm_ = nullptr;
      return;
    }
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SoundAssets::SAMPLE_RATE, 1, 100000) == 0) {
      thread_ = std::thread([this] { play(); });
    }
  }
  ~ClickTrain() { stop(); }
  ClickTrain(const ClickTrain&) = delete;
  ClickTrain& operator=(const ClickTrain&) = delete;
  bool playing() const { return thread_.joinable(); }
  // Ends the train after the piece at hand and lets what was written sound.
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
    if (pcm_ != nullptr) {
      snd_pcm_close(pcm_);
      pcm_ = nullptr;
    }
  }
  // Clicks written so far (all heard once stopped, on a machine that kept up).
  int clicks() const { return clicks_; }
  // Times the stream ran dry: the thread was kept from writing.
  int underruns() const { return underruns_; }

 private:
  void play() {
    constexpr std::size_t PIECE = 256;
    Bytes piece(PIECE);
    std::size_t n = 0;
    while (!stopping_) {
      for (std::size_t i = 0; i < PIECE; ++i, ++n) {
        const std::size_t place = n % CONTROL_SPACING;
        // The first two places stay silent: a new stream may lose its start.
        const bool click = n >= 2 * CONTROL_SPACING && place < 40;
        piece[i] = click ? ((place % 8 < 4) ? 0xF0 : 0x10) : 0x80;
        clicks_ += click && place == 0 ? 1 : 0;
      }
      std::size_t done = 0;
      while (done < PIECE) {
        const snd_pcm_sframes_t wrote = snd_pcm_writei(pcm_, piece.data() + done, PIECE - done);
        if (wrote < 0) {
          underruns_ += 1;
          if (snd_pcm_recover(pcm_, static_cast<int>(wrote), 1) < 0) {
            return;
          }
          continue;
        }
        done += static_cast<std::size_t>(wrote);
      }
    }
    snd_pcm_drain(pcm_);
  }

  snd_pcm_t* pcm_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  int clicks_ = 0;
  int underruns_ = 0;
};

// Watches how long the threads of this process wait for a CPU while they
// could run (the kernel's schedstat of each thread), a look every 10 ms: a
// player kept from running by the machine is the machine's doing, which a
// fault of the game's (a player that sleeps or waits too long) never shows.
class RunQueueWatch {
 public:
  RunQueueWatch() : thread_([this] { watch(); }) {}
  ~RunQueueWatch() { stop(); }
  RunQueueWatch(const RunQueueWatch&) = delete;
  RunQueueWatch& operator=(const RunQueueWatch&) = delete;
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) {
      thread_.join();
    }
  }
  // The longest wait of one thread between two looks, seconds; -1 when the
  // kernel keeps no such account.
  double longest() const { return longest_; }

 private:
  void watch() {
    std::map<std::string, unsigned long long> waited;
    bool seen = false;
    while (!stopping_) {
      std::error_code error;
      for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long running = 0;
        unsigned long long waiting = 0;
        if (stat >> running >> waiting) {
          // A thread first seen has waited since it began.
          unsigned long long& before =
              waited.emplace(task.path().filename().string(), 0).first->second;
          longest_ = std::max(longest_, static_cast<double>(waiting - before) * 1e-9);
          before = waiting;
          seen = true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!seen) {
      longest_ = -1;
    }
  }

  std::atomic<bool> stopping_{false};
  double longest_ = 0;
  std::thread thread_;
};

// The child's script; each line of its report is "<what> <numbers...>".
void playScript(pid_t server) {
  RunQueueWatch runQueue;
  MonitorRecorder monitor("brakkafell_monitor");
  MonitorRecorder controlMonitor("brakkafell_control_monitor");
  if (!monitor.recording() || !controlMonitor.recording()) {
    std::printf("error cannot-record\n");
    return;
  }
  ClickTrain control("brakkafell_control");
  if (!control.playing()) {
    std::printf("error cannot-play-the-control\n");
    return;
  }
  std::ostringstream report;
  // Times are seconds of the monotonic clock, which count from boot: the
  // default six digits would round them to a tenth of a second on a machine
  // up for three hours, coarser than the bounds they are checked against.
  report.precision(15);
  // As the game does at start; then the stream settles.
  startSound();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));

  // Control: one stream of known clicks 0.25 s apart, through its own
  // handle, to prove the recording keeps every sample in its place.
  {
    snd_pcm_t* clicks = nullptr;
    if (snd_pcm_open(&clicks, "default", SND_PCM_STREAM_PLAYBACK, 0) == 0 &&
        snd_pcm_set_params(clicks, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1,
                           SoundAssets::SAMPLE_RATE, 1, 100000) == 0) {
      // The clicks begin half a second in: a new stream may lose its start.
      Bytes train(static_cast<std::size_t>(RATE * 2.1), 0x80);
      for (int k = 0; k < 6; ++k) {
        for (int i = 0; i < 40; ++i) {
          train[static_cast<std::size_t>((2 + k) * RATE / 4) + static_cast<std::size_t>(i)] =
              (i % 8 < 4) ? 0xF0 : 0x10;
        }
      }
      snd_pcm_writei(clicks, train.data(), train.size());
      snd_pcm_drain(clicks);
      snd_pcm_close(clicks);
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  struct Call {
    std::string name;
    double at;
    double back;
  };
  std::vector<Call> calls;
  for (const char* name : {"POWER_UP", "TURRET_MOVE", "TERRAIN_HIT", "CONGRATS1", "FUSE_OUT"}) {
    const double at = now();
    playCue(name, CueMode::Waiting);
    calls.push_back(Call{name, at, now()});
  }
  for (int tick = 0; tick < 6; ++tick) {
    const double at = now();
    playCue("TURRET_MOVE", CueMode::NotWaiting);
    calls.push_back(Call{"TICK", at, now()});
    std::this_thread::sleep_for(std::chrono::duration<double>(at + 0.5 - now()));
  }
  double at = now();
  playCue("PEACE2", CueMode::NotWaiting);
  calls.push_back(Call{"PEACE2", at, now()});
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  at = now();
  playCue("TANK_HIT", CueMode::Waiting);
  calls.push_back(Call{"TANK_HIT", at, now()});
  control.stop();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Closed before the server may be killed: a capture stream whose server
  // has gone can hang in its close.
  controlMonitor.stop();
  monitor.stop();
  runQueue.stop();

  const Bytes& rec = monitor.samples();
  if (const char* dump = std::getenv("BRAKKAFELL_DUMP")) {
    std::ofstream(dump, std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
  }
  report << "recorded " << rec.size() << " " << (monitor.lastTime() - monitor.firstTime()) << " "
         << monitor.overruns_ << "\n";
  report << "waited " << runQueue.longest() << "\n";
  report << "control " << control.clicks() << " " << control.underruns() << " "
         << controlMonitor.overruns_;
  // Only onsets that start as a click does: PipeWire may fill a cycle with
  // zeros as a stream joins or leaves, and that cycle is no click.
  const Bytes& controlRec = controlMonitor.samples();
  for (const std::size_t click : onsets(controlRec, 0, controlRec.size())) {
    if (controlRec[click] >= 0xE0) {
      report << " " << click;
    }
  }
  report << "\n";
  // Control clicks: the loud onsets before the first cue.
  {
    const auto firstCue = findCue(rec, samplesOf("POWER_UP"), 0);
    const std::size_t end = firstCue ? *firstCue : rec.size();
    report << "clicks";
    for (const std::size_t click : onsets(rec, 0, end)) {
      report << " " << click << " " << monitor.timeOf(click);
    }
    report << "\n";
    // Where a click may have been lost with a dropped cycle.
    report << "blank";
    for (std::size_t cycle = 0; (cycle + 1) * CYCLE <= end; ++cycle) {
      if (droppedCycle(rec, cycle)) {
        report << " " << cycle;
      }
    }
    report << "\n";
  }
  std::size_t from = 0;
  for (const Call& call : calls) {
    const Bytes cue = samplesOf(call.name == "TICK" ? "TURRET_MOVE" : call.name.c_str());
    auto found = findCue(rec, cue, from);
    if (!found) {
      // Heard in part only: where it breaks off tells what went wrong.
      found = findCue(rec, cue, from, 64);
    }
    report << "cue " << call.name << " " << call.at << " " << call.back << " "
           << static_cast<double>(cue.size()) / RATE;
    if (found) {
      const Match heard = matchedLength(rec, cue, *found);
      report << " " << monitor.timeOf(*found) << " " << heard.length << " "
             << monitor.timeOf(*found + heard.length) << " " << *found << " "
             << heard.droppedCycles;
      // Not from its end: where a cue was cut, the quiet start of the next
      // one may pass for more of it.
      from = *found + 1;
    }
    report << "\n";
  }
  if (server > 0) {
    // The server goes away mid-match: the game goes on, silent.
    ::kill(server, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (const char* name : {"TANK_HIT", "TURRET_MOVE", "FUSE_OUT"}) {
      const double start = now();
      playCue(name, CueMode::Waiting);
      report << "gone " << name << " " << (now() - start) << "\n";
    }
  }
  std::printf("%s", report.str().c_str());
  std::fflush(stdout);
}

// The living processes of process group `group`, as " pid command state"
// each. Zombies do not count: what the script's servers leave as they die is
// reaped by whoever inherits it.
std::string groupMembers(pid_t group) {
  std::string found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(") ") == std::string::npos) {
      continue;
    }
    std::istringstream fields(line.substr(line.rfind(") ") + 2));
    std::string state;
    pid_t parent = 0;
    pid_t itsGroup = 0;
    if (fields >> state >> parent >> itsGroup && itsGroup == group && state != "Z") {
      found += " " + entry.path().filename().string() + " " +
               line.substr(line.find('(') + 1, line.rfind(')') - line.find('(') - 1) + " " + state;
    }
  }
  return found;
}

// SoundServer.sh, in a session and process group of its own, so that one
// signal to the group reaches every server it started.
class ServerScript {
 public:
  ServerScript(const std::string& kind, const std::string& folder, pid_t watched) {
    const std::string watchedText = std::to_string(watched);
    int out[2];
    if (::pipe(out) != 0) {
      return;
    }
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl("/bin/bash", "bash", BRAKKAFELL_SOUND_SERVER_SCRIPT, kind.c_str(), folder.c_str(),
              watchedText.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  ~ServerScript() {
    if (!stop()) {
      ADD_FAILURE() << "the server script left processes behind or had to be killed";
    }
  }
  ServerScript(const ServerScript&) = delete;
  ServerScript& operator=(const ServerScript&) = delete;

  pid_t group() const { return pid_; }
  // Waits for the "ready" line: the audio server's pid and whether the
  // servers run at realtime priority; nothing when the script gave up.
  std::optional<std::pair<int, std::string>> waitReady() {
    std::string line;
    char c = 0;
    while (out_ >= 0 && ::read(out_, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    std::istringstream words(line);
    std::string ready;
    int server = -1;
    std::string scheduling;
    if (words >> ready >> server >> scheduling && ready == "ready" && server > 0) {
      return std::make_pair(server, scheduling);
    }
    return std::nullopt;
  }
  // Waits up to `seconds` for the script to end by itself.
  bool waitEnd(double seconds) {
    const double deadline = now() + seconds;
    while (!ended_ && pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        status_ = status;
      } else if (now() > deadline) {
        return false;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
    return ended_;
  }
  // TERM to the whole group, KILL after a grace period. True when the
  // script ended on its own or on TERM with status 0 (every server ended on
  // TERM) and nothing of its group outlived it.
  bool stop() {
    if (pid_ <= 0) {
      return true;
    }
    bool clean = true;
    if (!ended_) {
      if (::kill(-pid_, SIGTERM) != 0) {
        // Not yet in a group of its own.
        ::kill(pid_, SIGTERM);
      }
      // The script's own grace for the servers is 10 s.
      if (!waitEnd(20.0)) {
        clean = false;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    clean = clean && ended_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    if (!groupMembers(pid_).empty()) {
      clean = false;
      ::kill(-pid_, SIGKILL);
    }
    if (out_ >= 0) {
      ::close(out_);
      out_ = -1;
    }
    pid_ = -1;
    return clean;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool ended_ = false;
  int status_ = -1;
};

// The processes whose environment names `folder`: whatever the script
// started, however it left the script's group, runs with its runtime folder
// in there.
std::vector<std::string> processesUsing(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(environ)),
                           std::istreambuf_iterator<char>());
    if (text.find(folder) != std::string::npos) {
      std::ifstream comm(entry.path() / "comm");
      std::string command;
      std::getline(comm, command);
      found.push_back(name + " " + command);
    }
  }
  return found;
}

struct Route {
  const char* label;
  const char* server;
  // ALSA's default device for the game.
  const char* defaultDevice;
  // The control sink through the same route.
  const char* controlDevice;
};

// Test names and failures show the route by its label.
void PrintTo(const Route& route, std::ostream* out) {
  *out << route.label;
}

std::vector<std::vector<std::string>> lines(const std::string& text, const std::string& kind) {
  std::vector<std::vector<std::string>> found;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> fields;
    std::string word;
    while (words >> word) {
      fields.push_back(word);
    }
    if (!fields.empty() && fields[0] == kind) {
      found.push_back(fields);
    }
  }
  return found;
}

// Longer than this waiting for a CPU, a thread of the game's process was
// kept from running by the machine: the cues' stream holds a tenth of a
// second.
constexpr double LONGEST_FAIR_WAIT = 0.02;

// How the machine spoiled a run, as the recorders and the control stream
// played alongside the cues show it; empty when they held. A run without a
// control report proves nothing about the machine.
std::string spoiledBy(const std::string& out) {
  const auto control = lines(out, "control");
  const auto recorded = lines(out, "recorded");
  if (control.size() != 1 || control[0].size() < 4 || recorded.size() != 1 ||
      recorded[0].size() != 4) {
    return "";
  }
  std::ostringstream why;
  const int written = std::stoi(control[0][1]);
  const int underruns = std::stoi(control[0][2]);
  if (underruns > 0) {
    why << "; the control stream ran dry " << underruns << " times";
  }
  if (control[0][3] != "0") {
    why << "; the control's recorder overran " << control[0][3] << " times";
  }
  if (recorded[0][3] != "0") {
    why << "; the cues' recorder overran " << recorded[0][3] << " times";
  }
  std::vector<long> heard;
  for (std::size_t c = 4; c < control[0].size(); ++c) {
    heard.push_back(std::stol(control[0][c]));
  }
  if (heard.size() != static_cast<std::size_t>(written)) {
    why << "; " << heard.size() << " control clicks heard of " << written;
  }
  int outOfStep = 0;
  for (std::size_t k = 1; k < heard.size(); ++k) {
    const long gap = heard[k] - heard[k - 1];
    if (std::abs(gap - static_cast<long>(CONTROL_SPACING)) > 2 && ++outOfStep <= 3) {
      why << "; control click " << k << " came " << gap << " samples after the one before";
    }
  }
  if (outOfStep > 3) {
    why << "; " << outOfStep - 3 << " more out of step";
  }
  const auto waited = lines(out, "waited");
  if (waited.size() == 1 && waited[0].size() == 2 && std::stod(waited[0][1]) > LONGEST_FAIR_WAIT) {
    why << "; a thread of the game's process waited " << waited[0][1]
        << " s for a CPU while it could run";
  }
  const std::string text = why.str();
  return text.empty() ? text : text.substr(2);
}

// Bounds: a cue starts within 150 ms of its call and a waiting cue returns
// within 150 ms of its last sample; another 100 ms each is allowed for a busy
// two-core machine, still far from the two seconds this guards against.
constexpr double WITHIN = 0.15 + 0.10;

// Runs that fail while the control shows the machine spoiled them are run
// again, up to this many times; a failure on a machine that kept up fails
// at once, and so does the last repeat.
constexpr int REPEATS = 3;

class SoundServerTest : public ::testing::TestWithParam<Route> {
 protected:
  // One run of the script on a server of its own, stopped after.
  void runOnce(test::ChildResult& child) {
    const Route& route = GetParam();
    test::TemporaryFolder folder("brakkafell-server");
    ASSERT_TRUE(folder.ok()) << "no temporary folder";
    ServerScript script(route.server, folder.path(), ::getpid());
    const auto ready = script.waitReady();
    ASSERT_TRUE(ready) << "the " << route.server << " server did not start (see the lines above)";
    std::printf("servers' scheduling: %s\n", ready->second.c_str());

    // The route: the game's default device, the control's sink and the
    // recorders on the sinks' monitors through the pulse service. HOME
    // cannot be written, as for a player whose home is not theirs.
    ::mkdir(folder.file("alsa").c_str(), 0700);
    std::ofstream(folder.file("alsa/asoundrc"))
        << "pcm_type.pipewire { lib \"" << BRAKKAFELL_PIPEWIRE_ALSA_PLUGIN << "\" }\n"
        << "pcm.!default " << route.defaultDevice << "\n"
        << "pcm.brakkafell_control " << route.controlDevice << "\n"
        << "pcm.brakkafell_monitor { type pulse device \"cap.monitor\" }\n"
        << "pcm.brakkafell_control_monitor { type pulse device \"ctl.monitor\" }\n";

    const std::string runtime = folder.file("run");
    const std::string config = folder.path();
    const pid_t server = std::string(route.server) == "pulseaudio" ? ready->first : 0;
    child = test::runInChild([&] {
      // Goes with the test, however the test ends.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::alarm(120);
      // As a desktop's realtime kit would for a sound client: ahead of the
      // ordinary programs, behind the servers. Every thread started from
      // here on (the player's, the recorders', the sound libraries') has it.
      sched_param realtime{};
      realtime.sched_priority = 5;
      std::printf("game's scheduling: %s\n",
                  ::sched_setscheduler(0, SCHED_RR, &realtime) == 0 ? "realtime" : "plain");
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      ::setenv("HOME", "/dev/null", 1);
      ::unsetenv("PULSE_SERVER");
      playScript(server);
      std::_Exit(0);
    });
    EXPECT_TRUE(script.stop()) << "the servers did not all end on TERM, or left processes behind";
  }

  // What one run proves.
  void check(const test::ChildResult& child);
};

void SoundServerTest::check(const test::ChildResult& child) {
  ASSERT_TRUE(child.exited) << child.out << child.err;
  EXPECT_EQ(child.err, "");

  // The recording itself: every one of the control's six clicks a quarter
  // second after the one before, to within two samples.
  const auto recorded = lines(child.out, "recorded");
  ASSERT_EQ(recorded.size(), 1u) << child.out;
  EXPECT_EQ(recorded[0][3], "0") << "the recording overran";
  const auto clicks = lines(child.out, "clicks");
  ASSERT_EQ(clicks.size(), 1u);
  struct Onset {
    double sample;
    double stamp;
  };
  std::vector<Onset> onsets;
  for (std::size_t c = 1; c + 1 < clicks[0].size(); c += 2) {
    onsets.push_back(Onset{std::stod(clicks[0][c]), std::stod(clicks[0][c + 1])});
  }
  // The six clicks are the run of onsets spaced as they were written. A
  // stray onset elsewhere does not shift where the run is looked for: on
  // PipeWire the monitor now and then holds a block of 128 zero samples (a
  // cycle the graph filled with zeros, which in 8-bit samples is full scale,
  // not silence), also as the control's stream joins. One click may be lost
  // with a cycle the server dropped (see droppedCycle), the rest in place.
  const auto blankLine = lines(child.out, "blank");
  ASSERT_EQ(blankLine.size(), 1u);
  std::vector<std::size_t> blank;
  for (std::size_t c = 1; c < blankLine[0].size(); ++c) {
    blank.push_back(std::stoul(blankLine[0][c]));
  }
  const auto isBlank = [&](std::size_t cycle) {
    return std::find(blank.begin(), blank.end(), cycle) != blank.end();
  };
  const auto onsetAt = [&](double sample) -> const Onset* {
    for (const Onset& onset : onsets) {
      if (std::abs(onset.sample - sample) <= 2) {
        return &onset;
      }
    }
    return nullptr;
  };
  const auto lostWithACycle = [&](double sample) {
    if (sample < 0) {
      return false;
    }
    const auto begin = static_cast<std::size_t>(std::max(0.0, sample - 2));
    const auto end = static_cast<std::size_t>(sample + 42);
    return isBlank(begin / CYCLE) && isBlank(end / CYCLE);
  };
  // Click k of the run whose click `seat` is `candidate`: its onset, or
  // nothing when it went with a dropped cycle.
  std::vector<const Onset*> run;
  for (const Onset& candidate : onsets) {
    for (int seat = 0; seat < 2 && run.empty(); ++seat) {
      std::vector<const Onset*> tried;
      int lost = 0;
      for (int k = 0; k < 6; ++k) {
        const double expected = candidate.sample + (k - seat) * RATE / 4;
        const Onset* onset = onsetAt(expected);
        if (onset == nullptr && lostWithACycle(expected)) {
          ++lost;
        } else if (onset == nullptr) {
          break;
        }
        tried.push_back(onset);
      }
      if (tried.size() == 6 && lost <= 1 && tried[static_cast<std::size_t>(seat)] == &candidate) {
        run = tried;
      }
    }
    if (!run.empty()) {
      break;
    }
  }
  ASSERT_FALSE(run.empty()) << "no run of six clicks a quarter second apart, to within two "
                               "samples, among the onsets: "
                            << child.out;
  // Whether the recording's timestamps hold too (they do through PipeWire).
  bool stamped = true;
  const Onset* reference = run[0] != nullptr ? run[0] : run[1];
  const int referenceSeat = run[0] != nullptr ? 0 : 1;
  for (int k = 0; k < 6; ++k) {
    if (run[static_cast<std::size_t>(k)] != nullptr) {
      stamped = stamped && std::abs(run[static_cast<std::size_t>(k)]->stamp - reference->stamp -
                                    (k - referenceSeat) * 0.25) < 0.02;
    }
  }

  const auto cues = lines(child.out, "cue");
  ASSERT_EQ(cues.size(), 13u);
  double previousTick = -1;
  double previousTickCall = 0;
  double peaceEnd = 0;
  std::size_t droppedInAll = 0;
  for (const auto& cue : cues) {
    SCOPED_TRACE(cue[1]);
    ASSERT_EQ(cue.size(), 10u) << "not heard";
    const double call = std::stod(cue[2]);
    const double back = std::stod(cue[3]);
    const double length = std::stod(cue[4]);
    const double onset = std::stod(cue[5]);
    const std::size_t heard = std::stoul(cue[6]);
    const double end = std::stod(cue[7]);
    const double at = std::stod(cue[8]) / RATE;
    const std::size_t dropped = std::stoul(cue[9]);
    if (stamped) {
      EXPECT_GE(onset, call - 0.01);
      EXPECT_LE(onset, call + WITHIN);
    }
    const std::size_t whole = static_cast<std::size_t>(std::lround(length * RATE));
    if (cue[1] == "PEACE2") {
      // Replaced 0.4 s in by TANK_HIT: cut there, at once.
      EXPECT_LT(heard, whole);
      EXPECT_NEAR(static_cast<double>(heard) / RATE, 0.4, WITHIN);
      peaceEnd = at + static_cast<double>(heard) / RATE;
      continue;
    }
    EXPECT_EQ(heard, whole);
    // The server may drop a cycle now and then on a busy machine, not
    // every tenth one.
    EXPECT_LE(dropped, whole / CYCLE / 10 + 1);
    droppedInAll += dropped;
    if (cue[1] == "TICK") {
      EXPECT_LE(back - call, 0.05);
      if (previousTick >= 0) {
        // Heard as far apart as they were called, give or take the few
        // periods a cue may wait behind silence already queued.
        EXPECT_NEAR(at - previousTick, call - previousTickCall, 0.1);
      }
      previousTick = at;
      previousTickCall = call;
      continue;
    }
    if (cue[1] == "TANK_HIT") {
      EXPECT_NEAR(at, peaceEnd, 0.05) << "TANK_HIT does not follow the cut";
    }
    // A waiting cue returns once its last sample has sounded: its length
    // after the call at least, and not much more.
    EXPECT_GE(back - call, length - 0.03);
    EXPECT_LE(back - call, length + 2 * WITHIN);
    if (stamped) {
      EXPECT_GE(back, end - 0.03);
      EXPECT_LE(back, end + WITHIN);
    }
  }

  std::printf("cycles the server dropped from the cues: %zu\n", droppedInAll);

  // Without the server the game goes on: waiting cues return at once.
  for (const auto& gone : lines(child.out, "gone")) {
    EXPECT_LT(std::stod(gone[2]), 0.5) << gone[1];
  }
}

// The recording's own clock, its sample count, is the sink's: where cues
// fall in it is where they were heard. Its timestamps are printed but not
// relied on: on PulseAudio the monitor hands samples over unevenly (the
// control's clicks, exact in samples, were stamped up to 0.4 s off).
TEST_P(SoundServerTest, CuesKeepTimeAndAreHeardWhole) {
  for (int repeats = 0;; ++repeats) {
    test::ChildResult child;
    runOnce(child);
    if (HasFatalFailure()) {
      return;
    }
    std::printf("%s", child.out.c_str());
    ::testing::TestPartResultArray failures;
    {
      const ::testing::ScopedFakeTestPartResultReporter intercept(
          ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      check(child);
    }
    const std::string spoiled = spoiledBy(child.out);
    if (!spoiled.empty()) {
      std::printf("The machine spoiled this run: %s.\n", spoiled.c_str());
    }
    if (failures.size() > 0 && !spoiled.empty() && repeats < REPEATS) {
      std::printf("What failed in it:\n");
      for (int f = 0; f < failures.size(); ++f) {
        std::printf("  %s\n", failures.GetTestPartResult(f).summary());
      }
      std::printf("Running the case again: repeat %d of at most %d.\n", repeats + 1, REPEATS);
      continue;
    }
    for (int f = 0; f < failures.size(); ++f) {
      const ::testing::TestPartResult& failure = failures.GetTestPartResult(f);
      ADD_FAILURE_AT(failure.file_name() != nullptr ? failure.file_name() : __FILE__,
                     failure.line_number())
          << failure.message();
    }
    if (failures.size() > 0 && !spoiled.empty()) {
      ADD_FAILURE() << "the machine spoiled this run and the " << REPEATS << " before it";
    }
    std::printf("Runs repeated because the machine spoiled them: %d\n", repeats);
    RecordProperty("repeats", repeats);
    return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Routes, SoundServerTest,
    ::testing::Values(Route{"PulsePluginOnPulseAudio", "pulseaudio", "{ type pulse }",
                            "{ type pulse device \"ctl\" }"},
                      Route{"PulsePluginOnPipeWire", "pipewire", "{ type pulse }",
                            "{ type pulse device \"ctl\" }"},
                      Route{"PipeWirePluginOnPipeWire", "pipewire", "{ type pipewire }",
                            "{ type pipewire playback_node \"ctl\" }"}),
    [](const ::testing::TestParamInfo<Route>& route) { return std::string(route.param.label); });

// How a run of the server script ends.
enum class Ending {
  // The test stops it, as every sound-server test does after its run.
  Stopped,
  // The test process goes away without stopping it (killed, or crashed).
  WatchedGone,
  // The test stops it as soon as it has started a server, before the
  // server answers.
  StoppedWhileStarting,
};

struct Leak {
  const char* label;
  const char* server;
  Ending ending;
};

void PrintTo(const Leak& leak, std::ostream* out) {
  *out << leak.label;
}

class SoundServerScriptTest : public ::testing::TestWithParam<Leak> {};

// However the script's run ends, it leaves no process and no folder: the
// servers, the session bus and their runtime folder all go.
TEST_P(SoundServerScriptTest, LeavesNoProcessAndNoFolder) {
  const Leak& leak = GetParam();
  test::TemporaryFolder folder("brakkafell-server");
  ASSERT_TRUE(folder.ok());
  // Stands in for the test process that the script watches.
  const pid_t watched = ::fork();
  if (watched == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::pause();
    std::_Exit(0);
  }
  ASSERT_GT(watched, 0);
  bool clean = false;
  pid_t group = -1;
  {
    ServerScript script(leak.server, folder.path(), watched);
    group = script.group();
    ASSERT_GT(group, 0);
    switch (leak.ending) {
      case Ending::Stopped: {
        const auto ready = script.waitReady();
        ASSERT_TRUE(ready);
        EXPECT_EQ(::kill(ready->first, 0), 0) << "the audio server is not running";
        EXPECT_FALSE(processesUsing(folder.path()).empty()) << "nothing to look for";
        clean = script.stop();
        break;
      }
      case Ending::WatchedGone: {
        const auto ready = script.waitReady();
        ASSERT_TRUE(ready);
        ::kill(watched, SIGKILL);
        ::waitpid(watched, nullptr, 0);
        EXPECT_TRUE(script.waitEnd(20.0)) << "the script outlived the process it watched";
        clean = script.stop();
        break;
      }
      case Ending::StoppedWhileStarting: {
        // The server's log appears as the server is started.
        const double deadline = now() + 10;
        while (!std::filesystem::exists(folder.file("server.log")) && now() < deadline) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(std::filesystem::exists(folder.file("server.log"))) << "no server started";
        clean = script.stop();
        break;
      }
    }
  }
  EXPECT_EQ(groupMembers(group), "") << "processes of the script's group are left";
  ::kill(watched, SIGKILL);
  ::waitpid(watched, nullptr, 0);
  EXPECT_TRUE(clean) << "the servers did not all end on TERM, or left processes behind";
  std::string left;
  for (const std::string& process : processesUsing(folder.path())) {
    left += " " + process;
  }
  EXPECT_EQ(left, "") << "processes left running with the server's folder";
  EXPECT_FALSE(std::filesystem::exists(folder.path())) << "the script left its folder";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, SoundServerScriptTest,
    ::testing::Values(
        Leak{"PulseAudioStopped", "pulseaudio", Ending::Stopped},
        Leak{"PulseAudioWatchedGone", "pulseaudio", Ending::WatchedGone},
        Leak{"PulseAudioStoppedWhileStarting", "pulseaudio", Ending::StoppedWhileStarting},
        Leak{"PipeWireStopped", "pipewire", Ending::Stopped},
        Leak{"PipeWireWatchedGone", "pipewire", Ending::WatchedGone},
        Leak{"PipeWireStoppedWhileStarting", "pipewire", Ending::StoppedWhileStarting}),
    [](const ::testing::TestParamInfo<Leak>& leak) { return std::string(leak.param.label); });

}  // namespace
}  // namespace brakkafell
