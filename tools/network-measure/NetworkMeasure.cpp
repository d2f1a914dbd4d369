// Measures play across machines, with the sanitizer build's game the tests
// run, each game under an X server of its own. Run by tools/network-measure.sh.
//
// The delay of a key: Red is the host's computer, Green a person at one
// joiner, Blue a person at another (who presses nothing). On Green's turn the
// pressing joiner's window gets the aim key, and the time runs from just
// before the key is sent until each machine's record file has the operation:
// that machine has performed it, and its window draws the barrel moved in
// the frame that follows. The host performs it first, the other joiner when
// the host's word of it comes, the pressing joiner too (its own key comes
// back from the host). The same key on a match of one machine gives the part
// that is not the network's (the key's way through the X server and the
// game's tick). Four ways, pressed in turn: one machine; three over
// loopback; three in network namespaces with both joiners 200 +- 50 ms from
// the host each way; and so with the other joiner beside the host.
//
// The bytes: computer matches of two and of three machines over loopback,
// each joiner through a relay that counts what passes each way and the
// longest silence each way, against the host's recording.
//
// The frames: the host's frame time with seven joiners watching against the
// same match on one machine, side by side.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameUnderX.h"
#include "LoadAverage.h"
#include "MedianSummary.h"
#include "NetworkGames.h"
#include "NetworkNamespaces.h"
#include "network/MessageReader.h"
#include "network/NetworkFormat.h"

namespace {

using brakkafell::e2e::freePort;
using brakkafell::e2e::Game;
using brakkafell::e2e::milliseconds;
using brakkafell::e2e::NetworkNamespaces;
using brakkafell::e2e::seconds;
using brakkafell::e2e::withArguments;
using Clock = std::chrono::steady_clock;

constexpr long DEFAULT_PRESSES = 10;
constexpr long MAX_PRESSES = 200;
// The frames are counted over slots this long, as many as the presses.
constexpr seconds FRAME_SLOT{2};

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of this run's own for the record files.
std::string runFolder() {
  std::string folder = "/tmp/brakkafell-network-XXXXXX";
  return ::mkdtemp(folder.data()) != nullptr ? folder : "/tmp";
}

// Watches a record file as it grows and notes when each operation's line
// came, polling every millisecond.
class RecordWatch {
 public:
  explicit RecordWatch(std::string path) : path_(std::move(path)), thread_([this] { watch(); }) {}
  ~RecordWatch() {
    stop_ = true;
    thread_.join();
  }
  std::size_t operations() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return times_.size();
  }
  // When operation `index` (from 0) came; none if not within the wait.
  std::optional<Clock::time_point> operation(std::size_t index, Clock::duration wait) const {
    const auto until = Clock::now() + wait;
    while (Clock::now() < until) {
      {
        std::lock_guard<std::mutex> hold(mutex_);
        if (times_.size() > index) {
          return times_[index];
        }
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
    return std::nullopt;
  }

 private:
  void watch() {
    std::size_t read = 0;
    std::string partial;
    while (!stop_) {
      std::ifstream in(path_, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(read));
      std::string more((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const Clock::time_point now = Clock::now();
      read += more.size();
      partial += more;
      std::size_t end;
      while ((end = partial.find('\n')) != std::string::npos) {
        if (partial.rfind("op ", 0) == 0) {
          std::lock_guard<std::mutex> hold(mutex_);
          times_.push_back(now);
        }
        partial.erase(0, end + 1);
      }
      std::this_thread::sleep_for(milliseconds(1));
    }
  }

  std::string path_;
  mutable std::mutex mutex_;
  std::vector<Clock::time_point> times_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

long long swapsSoFar(const std::string& path) {
  std::istringstream text(fileText(path));
  long long swaps = 0;
  text >> swaps;
  return swaps;
}

// The game the frames are counted on: the sanitizer build's unless another
// is named (the optimised one, say, where the network's code is not slowed
// by the sanitizers as the drawing in the driver is not).
std::string framesGame;

// The game's options with its buffer swaps counted into the file
// (tests/support/SwapPacing.c counting, not pacing), its clock fixed.
Game::Options countingSwaps(Game::Options options, const std::string& swaps) {
  options.fixedClock = false;
  options.environment = {
      std::string("LD_PRELOAD=") + BRAKKAFELL_FIXED_CLOCK + ":" + BRAKKAFELL_SWAP_PACING,
      "BRAKKAFELL_SWAP_COUNT=" + swaps};
  return options;
}

Game::Options counted(std::vector<std::string> arguments, const std::string& swaps) {
  Game::Options options = withArguments(std::move(arguments));
  if (!framesGame.empty()) {
    options.program = framesGame;
    options.workingDirectory = BRAKKAFELL_ASSETS;
  }
  return countingSwaps(std::move(options), swaps);
}

// One way of playing: the game whose key is pressed, the host, and the
// other joiner; each machine records, and the time the operation reaches
// each record is watched (one machine: the host alone).
struct Setup {
  std::string name;
  std::unique_ptr<NetworkNamespaces> net;
  std::unique_ptr<Game> host;
  std::unique_ptr<Game> joiner;
  std::unique_ptr<Game> other;
  struct Watched {
    std::string machine;
    std::unique_ptr<RecordWatch> watch;
    std::vector<long> delays;
    // Its frames while the keys were pressed.
    std::string swaps;
    long long swapsAtStart = 0;
  };
  std::vector<Watched> watched;
  // The record files: the host's, then (across machines) the other
  // joiner's and the pressing joiner's.
  std::vector<std::string> records;

  Game& presser() { return joiner ? *joiner : *host; }
};

// A joiner of the setup, started once the one before it has been greeted,
// so that the host gives the seats in this order: Green, then Blue.
bool join(Setup& s, std::unique_ptr<Game>& slot, Game::Options options) {
  slot = std::make_unique<Game>(std::move(options));
  if (!slot->waitForOutput(brakkafell::e2e::controlsScreen())) {
    std::cout << s.name << ": a joiner was not greeted: " << slot->out() << s.host->out()
              << std::endl;
    return false;
  }
  return true;
}

// Brings the setup to Green's turn on every machine, the presser's window
// focused; false (said) when it does not get there.
bool ready(Setup& s) {
  if (!s.host->waitForOutput(brakkafell::e2e::PROMPT)) {
    std::cout << s.name << ": no prompt: " << s.host->out() << s.host->err() << std::endl;
    return false;
  }
  s.host->answer(s.joiner ? "3\n" : "2\n");
  for (Game* game : {s.host.get(), s.joiner.get(), s.other.get()}) {
    if (game != nullptr && !game->waitForOutput("Green's turn.\n", 0, seconds(120))) {
      std::cout << s.name << ": Green's turn did not come: " << game->out() << std::endl;
      return false;
    }
  }
  if (!s.presser().waitForWindow() || !s.presser().waitForFocus()) {
    std::cout << s.name << ": the window did not come: " << s.presser().out() << std::endl;
    return false;
  }
  const std::vector<std::string> machines =
      s.joiner ? std::vector<std::string>{"host", "other joiner", "pressing joiner"}
               : std::vector<std::string>{"host"};
  for (std::size_t i = 0; i < machines.size(); ++i) {
    const std::string swaps = s.records[i] + ".swaps";
    s.watched.push_back(
        {machines[i], std::make_unique<RecordWatch>(s.records[i]), {}, swaps, swapsSoFar(swaps)});
  }
  return true;
}

// Presses the key once; false when some machine did not perform it.
bool press(Setup& s, std::string& said) {
  std::vector<std::size_t> index;
  for (const Setup::Watched& w : s.watched) {
    index.push_back(w.watch->operations());
  }
  const Clock::time_point sent = Clock::now();
  s.presser().keys({"6"});
  bool all = true;
  for (std::size_t i = 0; i < s.watched.size(); ++i) {
    const std::optional<Clock::time_point> came =
        s.watched[i].watch->operation(index[i], seconds(10));
    if (!came) {
      all = false;
      said += " -";
      continue;
    }
    const long delay = std::chrono::duration_cast<milliseconds>(*came - sent).count();
    s.watched[i].delays.push_back(delay);
    said += " " + std::to_string(delay);
  }
  return all;
}
// Three machines, the host's computer Red, the pressing joiner's keyboard
// Green, the other joiner's keyboard Blue (never pressed); the pressing
// joiner on the far side of `net` from the host, the other there too or
// beside the host (over loopback); all over loopback without `net`.
bool acrossMachines(Setup& s, const std::string& folder, const std::string& tag,
                    bool otherBesideHost) {
  const int side = s.net ? 1 : 0;
  const std::string port = s.net ? "47615" : std::to_string(freePort());
  const std::string address = s.net ? s.net->address(0) : "127.0.0.1:" + port;
  const int otherSide = otherBesideHost ? 0 : side;
  const std::string otherAddress = otherBesideHost ? "127.0.0.1:" + port : address;
  s.records = {folder + "/" + tag + "-host.match", folder + "/" + tag + "-other.match",
               folder + "/" + tag + "-joiner.match"};
  const std::vector<std::string> hosting = {"--host", port,       "--computer",
                                            "red",    "--record", s.records[0]};
  // Each machine's swaps are counted in a file beside its record.
  const auto at = [&](int machineSide, std::vector<std::string> arguments) {
    const std::string swaps = arguments.back() + ".swaps";
    return countingSwaps(s.net ? s.net->game(machineSide, std::move(arguments))
                               : withArguments(std::move(arguments)),
                         swaps);
  };
  s.host = std::make_unique<Game>(at(0, hosting));
  if (!s.host->waitForOutput(brakkafell::e2e::PROMPT)) {
    std::cout << s.name << ": no prompt: " << s.host->out() << s.host->err() << std::endl;
    return false;
  }
  return join(s, s.joiner, at(side, {"--join", address, "--record", s.records[2]})) &&
         join(s, s.other, at(otherSide, {"--join", otherAddress, "--record", s.records[1]})) &&
         ready(s);
}

int keyDelays(long presses) {
  const std::string folder = runFolder();
  std::vector<Setup> setups(4);
  setups[0].name = "one machine";
  setups[0].records = {folder + "/local.match"};
  setups[0].host = std::make_unique<Game>(
      countingSwaps(withArguments({"--computer", "red", "--record", setups[0].records[0]}),
                    setups[0].records[0] + ".swaps"));
  if (!ready(setups[0])) {
    return 1;
  }
  setups[1].name = "loopback";
  if (!acrossMachines(setups[1], folder, "loopback", false)) {
    return 1;
  }
  // Both joiners far from the host; then the other joiner beside it.
  const char* const far[] = {"200 +- 50 ms", "200 +- 50 ms, the other beside the host"};
  for (int i = 0; i < 2; ++i) {
    Setup& s = setups[static_cast<std::size_t>(2 + i)];
    s.name = far[i];
    s.net = std::make_unique<NetworkNamespaces>(NetworkNamespaces::Link{200, 50, 0});
    if (!s.net->ok()) {
      std::cout << "no network namespaces: " << s.net->problem() << std::endl;
      return 1;
    }
    if (!acrossMachines(s, folder, i == 0 ? "far" : "near", i == 1)) {
      return 1;
    }
  }
  std::cout << "each press: the milliseconds to the operation's performing on the host, the "
               "other joiner and the pressing joiner"
            << std::endl;
  int failed = 0;
  const Clock::time_point pressing = Clock::now();
  for (long round = 1; round <= presses; ++round) {
    std::cout << "press " << round << ":";
    for (Setup& s : setups) {
      std::string said;
      failed += press(s, said) ? 0 : 1;
      std::cout << "  " << s.name << said;
      std::this_thread::sleep_for(milliseconds(100));
    }
    std::cout << std::endl;
  }
  const double pressed = std::chrono::duration<double>(Clock::now() - pressing).count();
  const double alone = brakkafell::tools::median(setups[0].watched[0].delays);
  std::cout << "key on the joiner to the operation performed, median (lowest-highest), the "
               "median less one machine's, and that machine's mean frame meanwhile:\n";
  for (const Setup& s : setups) {
    for (const Setup::Watched& w : s.watched) {
      const long long frames = swapsSoFar(w.swaps) - w.swapsAtStart;
      std::cout << "  " << s.name << ", " << w.machine << ": "
                << brakkafell::tools::medianSummary(w.delays) << ", "
                << brakkafell::tools::median(w.delays) - alone << " ms more; its frame "
                << (frames > 0 ? std::to_string(static_cast<long>(1000 * pressed / frames)) : "-")
                << " ms\n";
    }
  }
  std::cout << failed << " presses were not seen everywhere." << std::endl;
  return failed == 0 ? 0 : 1;
}

// Passes the bytes of one connection between a joiner and a host on
// loopback, counting them each way, and the host's turn messages.
class Relay {
 public:
  explicit Relay(int hostPort) : hostPort_(hostPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 1);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { relay(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }
  long long up() const { return up_; }
  long long down() const { return down_; }
  long long turns() const { return turns_; }
  // The longest time without a byte each way, in milliseconds, from the
  // first byte that way to the last: how near the link came to the
  // silence that takes a peer for gone.
  long long longestGapUp() const { return gapUp_; }
  long long longestGapDown() const { return gapDown_; }

 private:
  void relay() {
    int joiner = -1;
    while (!stop_ && joiner < 0) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 100) == 1) {
        joiner = accept(listener_, nullptr, nullptr);
      }
    }
    if (joiner < 0) {
      return;
    }
    const int host = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(hostPort_));
    if (connect(host, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(joiner);
      close(host);
      return;
    }
    bool lineStart = true;
    std::string head;
    std::optional<Clock::time_point> lastUp;
    std::optional<Clock::time_point> lastDown;
    char buffer[4096];
    while (!stop_) {
      pollfd p[2] = {{joiner, POLLIN, 0}, {host, POLLIN, 0}};
      if (poll(p, 2, 100) <= 0) {
        continue;
      }
      bool over = false;
      for (int i = 0; i < 2 && !over; ++i) {
        if ((p[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
          continue;
        }
        const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
        if (n <= 0) {
          over = true;
          break;
        }
        const int to = i == 0 ? host : joiner;
        if (write(to, buffer, static_cast<std::size_t>(n)) != n) {
          over = true;
        }
        (i == 0 ? up_ : down_) += n;
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point>& last = i == 0 ? lastUp : lastDown;
        if (last) {
          std::atomic<long long>& gap = i == 0 ? gapUp_ : gapDown_;
          gap = std::max<long long>(gap,
                                    std::chrono::duration_cast<milliseconds>(now - *last).count());
        }
        last = now;
        if (i == 1) {
          for (ssize_t k = 0; k < n; ++k) {
            if (lineStart) {
              head.clear();
            }
            if (head.size() < 5) {
              head += buffer[k];
              if (head == "turn ") {
                ++turns_;
              }
            }
            lineStart = buffer[k] == '\n';
          }
        }
      }
      if (over) {
        break;
      }
    }
    close(joiner);
    close(host);
  }

  int hostPort_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<long long> up_{0};
  std::atomic<long long> down_{0};
  std::atomic<long long> turns_{0};
  std::atomic<long long> gapUp_{0};
  std::atomic<long long> gapDown_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A computer match between `machines` machines over loopback, each joiner
// through a relay of its own: the host's computer plays Red, each joiner's
// own computer the next seat. What passes each way against the host's
// recording.
int bytes(int machines) {
  const std::string folder = runFolder();
  const int port = freePort();
  std::vector<std::unique_ptr<Relay>> relays;
  for (int i = 1; i < machines; ++i) {
    relays.push_back(std::make_unique<Relay>(port));
  }
  const std::string record = folder + "/bytes.match";
  Game host(
      withArguments({"--host", std::to_string(port), "--computer", "red", "--record", record}));
  if (!host.waitForOutput(brakkafell::e2e::PROMPT)) {
    std::cout << "bytes: no prompt: " << host.out() << host.err() << std::endl;
    return 1;
  }
  std::vector<std::unique_ptr<Game>> joiners;
  const char* const seats[] = {"green", "blue", "pink", "purple", "cyan", "yellow", "orange"};
  for (std::size_t i = 0; i < relays.size(); ++i) {
    joiners.push_back(std::make_unique<Game>(withArguments(
        {"--join", "127.0.0.1:" + std::to_string(relays[i]->port()), "--computer", seats[i]})));
    // Greeted in this order, so that each gets the seat its computer plays.
    if (!joiners.back()->waitForOutput(brakkafell::e2e::controlsScreen())) {
      std::cout << "bytes: a joiner was not greeted: " << joiners.back()->out() << std::endl;
      return 1;
    }
  }
  host.answer(std::to_string(machines) + "\n");
  const std::optional<int> status = host.waitExit(seconds(900));
  for (const std::unique_ptr<Game>& joiner : joiners) {
    joiner->waitExit(seconds(60));
  }
  const std::string recording = fileText(record);
  long long turns = 0;
  for (std::size_t at = 0; (at = recording.find("\nturn ", at)) != std::string::npos; ++at) {
    ++turns;
  }
  if (status != 1 || turns == 0) {
    std::cout << "bytes: the match did not end as it should: " << host.out() << std::endl;
    return 1;
  }
  long long down = 0;
  long long up = 0;
  for (const std::unique_ptr<Relay>& relay : relays) {
    down += relay->down();
    up += relay->up();
  }
  std::cout << "a computer match of " << machines << " machines over loopback, " << turns
            << " turns:\n";
  for (std::size_t i = 0; i < relays.size(); ++i) {
    const Relay& relay = *relays[i];
    std::cout << "  joiner " << i + 1 << ": host to joiner " << relay.down() << " bytes, "
              << relay.down() / turns << " a turn (" << relay.turns()
              << " turn messages); joiner to host " << relay.up() << " bytes, "
              << relay.up() / turns << " a turn; longest silence host to joiner "
              << relay.longestGapDown() << " ms, joiner to host " << relay.longestGapUp()
              << " ms\n";
  }
  std::cout << "  all joiners: host to joiners " << down << " bytes, " << down / turns
            << " a turn; joiners to host " << up << " bytes, " << up / turns << " a turn\n"
            << "  the recording " << recording.size() << " bytes, "
            << static_cast<long long>(recording.size()) / turns << " a turn\n"
            << "  host to each joiner against the recording: "
            << static_cast<double>(down) / static_cast<double>(relays.size()) /
                   static_cast<double>(recording.size())
            << std::endl;
  return 0;
}

// Joiners that only watch, as many as asked, all on one thread: each greets
// back with the host's own greeting (and whatever else the host says first of
// itself), and says it is through every step the host is through (its
// `through` lines and its operations), at once, as a joiner that keeps up
// does. They cost the machine next to nothing, so that what the host pays
// for them is its own.
class Watchers {
 public:
  Watchers(int count, int hostPort)
      : thread_([this, count, hostPort] { watch(count, hostPort); }) {}
  ~Watchers() {
    stop_ = true;
    thread_.join();
  }
  int greeted() const { return greeted_; }

 private:
  void watch(int count, int hostPort) {
    struct Peer {
      int fd = -1;
      brakkafell::MessageReader reader;
      bool greeted = false;
    };
    std::vector<Peer> peers(static_cast<std::size_t>(count));
    for (Peer& peer : peers) {
      const auto until = Clock::now() + seconds(60);
      while (!stop_ && Clock::now() < until) {
        peer.fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(hostPort));
        if (connect(peer.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
          break;
        }
        close(peer.fd);
        peer.fd = -1;
        std::this_thread::sleep_for(milliseconds(50));
      }
    }
    char buffer[4096];
    while (!stop_) {
      std::vector<pollfd> waiting;
      for (const Peer& peer : peers) {
        waiting.push_back({peer.fd, POLLIN, 0});
      }
      if (poll(waiting.data(), waiting.size(), 100) <= 0) {
        continue;
      }
      for (std::size_t i = 0; i < peers.size(); ++i) {
        if ((waiting[i].revents & POLLIN) == 0) {
          continue;
        }
        Peer& peer = peers[i];
        const ssize_t n = recv(peer.fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          continue;
        }
        peer.reader.take(std::string_view(buffer, static_cast<std::size_t>(n)));
        std::string answer;
        for (brakkafell::MessageReader::Read read = peer.reader.next();
             read.state == brakkafell::MessageReader::Read::State::Message;
             read = peer.reader.next()) {
          using brakkafell::NetworkLine;
          const NetworkLine kind = read.message.kind;
          if (kind == NetworkLine::Hello && !peer.greeted) {
            peer.greeted = true;
            ++greeted_;
          }
          if (kind != NetworkLine::Seats && kind != NetworkLine::Operation &&
              kind != NetworkLine::Turn && kind != NetworkLine::Goodbye) {
            answer += brakkafell::NetworkFormat::write(read.message);
          }
          if (kind == NetworkLine::Operation) {
            // An operation says the host is through the steps before it: so
            // far this joiner has come too.
            brakkafell::NetworkMessage through;
            through.kind = NetworkLine::Through;
            through.step = read.message.step;
            answer += brakkafell::NetworkFormat::write(through);
          }
        }
        if (!answer.empty()) {
          ::send(peer.fd, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
      }
    }
    for (const Peer& peer : peers) {
      close(peer.fd);
    }
  }

  std::atomic<int> greeted_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The processor time the process has had so far, user and system, in its
// clock ticks.
long long cpuSoFar(pid_t pid) {
  const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  // After the name in parentheses: state, then fields 4 to 13, then utime
  // and stime.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long long utime = 0;
  long long stime = 0;
  for (int i = 3; i <= 13 && fields >> field; ++i) {
  }
  fields >> utime >> stime;
  return utime + stime;
}

// The host's frame with seven joiners watching against the same match on
// one machine: eight seats, Red the keyboard's (nobody presses: the window
// draws the waiting match, and the host sends each step on to every joiner),
// the rest the computer's, which waits for Red. Both run side by side for
// the whole run, so that the machine's load falls on both alike; frames are
// counted over the same slots. With no joiners (the part "idle-host") the
// host's match begins at once: what hosting costs with nobody to serve.
int frames(long rounds, int joiners) {
  const std::string folder = runFolder();
  const std::vector<std::string> computer = {"--computer",
                                             "green,blue,pink,purple,cyan,yellow,orange"};
  const int port = freePort();
  std::vector<std::string> hosting = {"--host", std::to_string(port)};
  hosting.insert(hosting.end(), computer.begin(), computer.end());
  Game host(counted(hosting, folder + "/host.swaps"));
  Game alone(counted(computer, folder + "/alone.swaps"));
  Watchers watchers(joiners, port);
  const auto until = Clock::now() + seconds(60);
  while (watchers.greeted() < joiners && Clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(50));
  }
  if (watchers.greeted() < joiners || !host.waitForOutput(brakkafell::e2e::PROMPT) ||
      !alone.waitForOutput(brakkafell::e2e::PROMPT)) {
    std::cout << "frames: " << watchers.greeted() << " of " << joiners
              << " joiners greeted: " << host.out() << std::endl;
    return 1;
  }
  host.answer("8\n");
  alone.answer("8\n");
  if (!host.waitForFirstFrame() || !alone.waitForFirstFrame()) {
    std::cout << "frames: no first frame: " << host.out() << alone.out() << std::endl;
    return 1;
  }
  // Each slot's ratio of the frame's time, host against one machine; and
  // of the processor time a frame took, which the machine's load disturbs
  // less (each process is charged only the time it ran).
  std::vector<double> ratios;
  std::vector<double> cpuRatios;
  long long hostSwaps = 0;
  long long aloneSwaps = 0;
  long long hostCpu = 0;
  long long aloneCpu = 0;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (long round = 1; round <= rounds; ++round) {
    const long long h0 = swapsSoFar(folder + "/host.swaps");
    const long long a0 = swapsSoFar(folder + "/alone.swaps");
    const long long hc0 = cpuSoFar(host.process().pid());
    const long long ac0 = cpuSoFar(alone.process().pid());
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(FRAME_SLOT);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    const long long h = swapsSoFar(folder + "/host.swaps") - h0;
    const long long a = swapsSoFar(folder + "/alone.swaps") - a0;
    const long long hc = cpuSoFar(host.process().pid()) - hc0;
    const long long ac = cpuSoFar(alone.process().pid()) - ac0;
    if (h <= 0 || a <= 0 || hc <= 0 || ac <= 0) {
      std::cout << "frames: no frames counted" << std::endl;
      return 1;
    }
    hostSwaps += h;
    aloneSwaps += a;
    hostCpu += hc;
    aloneCpu += ac;
    const double hostMs = took * 1000 / static_cast<double>(h);
    const double aloneMs = took * 1000 / static_cast<double>(a);
    const double hostCpuMs =
        1000.0 * static_cast<double>(hc) / ticksPerSecond / static_cast<double>(h);
    const double aloneCpuMs =
        1000.0 * static_cast<double>(ac) / ticksPerSecond / static_cast<double>(a);
    ratios.push_back(hostMs / aloneMs);
    cpuRatios.push_back(hostCpuMs / aloneCpuMs);
    std::cout << "round " << round << ": host with " << joiners << " joiners " << hostMs
              << " ms a frame (" << hostCpuMs << " ms of processor), one machine " << aloneMs
              << " ms (" << aloneCpuMs << "), ratio " << hostMs / aloneMs << " (processor "
              << hostCpuMs / aloneCpuMs << ")" << std::endl;
  }
  if (!host.process().running() || !alone.process().running()) {
    std::cout << "frames: a game ended: " << host.out() << alone.out() << std::endl;
    return 1;
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(cpuRatios.begin(), cpuRatios.end());
  std::cout << "the host's frame time with " << joiners
            << " joiners against one machine's, median ratio " << ratios[ratios.size() / 2] << " ("
            << ratios.front() << "-" << ratios.back() << ") over " << ratios.size() << " slots of "
            << FRAME_SLOT.count()
            << " s; all slots: " << static_cast<double>(aloneSwaps) / static_cast<double>(hostSwaps)
            << "\n"
            << "the processor time of the host's frame against one machine's, median ratio "
            << cpuRatios[cpuRatios.size() / 2] << " (" << cpuRatios.front() << "-"
            << cpuRatios.back() << "); all slots: "
            << (static_cast<double>(hostCpu) / static_cast<double>(hostSwaps)) /
                   (static_cast<double>(aloneCpu) / static_cast<double>(aloneSwaps))
            << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  long presses = DEFAULT_PRESSES;
  const std::string part = argc > 2 ? argv[2] : "all";
  if (argc > 1) {
    char* end = nullptr;
    presses = std::strtol(argv[1], &end, 10);
    if (argc > 4 || end == argv[1] || *end != '\0' || presses < 1 || presses > MAX_PRESSES ||
        (part != "all" && part != "keys" && part != "bytes" && part != "frames" &&
         part != "idle-host")) {
      std::cout << "usage: network-measure.sh [presses, 1 to " << MAX_PRESSES
                << " [keys|bytes|frames|idle-host [GAME]]]" << std::endl;
      return 2;
    }
  }
  if (argc > 3) {
    framesGame = argv[3];
  }
  const std::string loadAtStart = brakkafell::tools::loadAverage();
  int failed = 0;
  if (part == "all" || part == "keys") {
    failed += keyDelays(presses);
  }
  if (part == "all" || part == "bytes") {
    failed += bytes(2);
    failed += bytes(3);
  }
  if (part == "all" || part == "frames") {
    failed += frames(presses, 7);
  }
  if (part == "idle-host") {
    failed += frames(presses, 0);
  }
  std::cout << std::thread::hardware_concurrency() << " hardware threads, load average "
            << loadAtStart << " at start, " << brakkafell::tools::loadAverage() << " at end."
            << std::endl;
  return failed == 0 ? 0 : 1;
}
