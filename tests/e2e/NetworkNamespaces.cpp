/*
 * Builds a two-sided test network step by step in the constructor and takes it down in the
 * destructor. Packets go from the tap in the first namespace through the hub and the filter to the
 * tap in the second, and back the same way, with nftables on each side deciding what is let in.
 * Each step needs the ones before it, so the constructor returns at the first that fails, leaving
 * its reason in problem_. The members record what was made so far, so that the destructor can
 * clear up after a partial start too.
 */
#include "NetworkNamespaces.h"

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

namespace brakkafell::e2e {

namespace {

// Names no other run of the tests uses at the same time.
std::string uniqueName(const char* side) {
  // The counter goes up with each name, not each pair: in process 4242 the first object gets
  // bk4242n0a and bk4242n1b.
  static std::atomic<int> made{0};
  return "bk" + std::to_string(::getpid()) + "n" + std::to_string(made++) + side;
}

std::string joined(const std::vector<std::string>& argv) {
  std::string text;
  for (const std::string& a : argv) {
    text += (text.empty() ? "" : " ") + a;
  }
  return text;
}

}  // namespace

NetworkNamespaces::NetworkNamespaces(const Link& link) {
  if (::geteuid() != 0) {
    problem_ = "network namespaces need root";
    return;
  }
  // mkdtemp writes the real name over the X's in place, so folder_ is set only once it has
  // succeeded; until then the destructor has no folder to remove.
  std::string folder = testing::TempDir() + "namespaces-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    problem_ = "cannot make a folder in " + testing::TempDir();
    return;
  }
  folder_ = folder;
  names_[0] = uniqueName("a");
  names_[1] = uniqueName("b");
  for (const std::string& name : names_) {
    if (!run({"ip", "netns", "add", name})) {
      return;
    }
    // Noted only after the add succeeded, so that the destructor deletes no namespace that was not
    // made here.
    made_.push_back(name);
  }
  const std::string hub = folder_ + "/hub";
  std::vector<std::string> env = cleanEnvironment();
  hub_.emplace(Child::Options{
      {"ip", "netns", "exec", names_[0], "vde_switch", "--hub", "--tap", "bka", "--sock", hub},
      env,
      ""});
  // The filter connects through the hub's socket and the addresses below need the tap, so both
  // must be there before going on.
  if (!waitUntil({"ip", "-n", names_[0], "link", "show", "bka"}) ||
      !waitUntil({"test", "-S", hub + "/ctl"})) {
    return;
  }
  std::vector<std::string> filter = {"ip", "netns",           "exec", names_[1], "wirefilter",
                                     "-v", hub + ":tap://bkb"};
  // With a delay of 80 and a jitter of 10 the filter gets "-d 80+10"; without a delay the jitter
  // is not used.
  if (link.delayMs > 0) {
    filter.insert(filter.end(),
                  {"-d", std::to_string(link.delayMs) + "+" + std::to_string(link.jitterMs)});
  }
  filter_.emplace(Child::Options{filter, env, ""});
  if (!waitUntil({"ip", "-n", names_[1], "link", "show", "bkb"})) {
    return;
  }
  const char* taps[2] = {"bka", "bkb"};
  for (int side = 0; side < 2; ++side) {
    const std::string& ns = names_[side];
    if (!run({"ip", "-n", ns, "addr", "add", address(side) + "/24", "dev", taps[side]}) ||
        !run({"ip", "-n", ns, "link", "set", taps[side], "up"}) ||
        !run({"ip", "-n", ns, "link", "set", "lo", "up"}) ||
        !run({"ip", "netns", "exec", ns, "nft", "add", "table", "inet", "brakkafell"}) ||
        !run({"ip", "netns", "exec", ns, "nft", "add", "chain", "inet", "brakkafell", "in",
              "{ type filter hook input priority 0; policy accept; }"})) {
      return;
    }
    // numgen gives 0 to 99, so a loss of 5 drops the five values 0 to 4. Each side drops on its
    // own: a request and its answer both get through about 0.95 x 0.95, or 90%, of the time.
    if (link.lossPercent > 0 &&
        !run({"ip", "netns", "exec", ns, "nft", "add", "rule", "inet", "brakkafell", "in", "numgen",
              "random", "mod", "100", "<", std::to_string(link.lossPercent), "drop"})) {
      return;
    }
  }
}

NetworkNamespaces::~NetworkNamespaces() {
  // The filter goes before the hub it is connected to, and both before the namespaces they run in.
  filter_.reset();
  hub_.reset();
  for (const std::string& name : made_) {
    run({"ip", "netns", "del", name});
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

Game::Options NetworkNamespaces::game(int side, std::vector<std::string> arguments) const {
  Game::Options options;
  options.program = "ip";
  options.arguments = {"netns", "exec", names_[side], BRAKKAFELL_GAME};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.workingDirectory = BRAKKAFELL_ASSETS;
  return options;
}

bool NetworkNamespaces::partition() {
  // insert puts the rule at the head of the chain, and having no condition it drops whatever the
  // side takes in.
  for (const std::string& ns : names_) {
    if (!run({"ip", "netns", "exec", ns, "nft", "insert", "rule", "inet", "brakkafell", "in",
              "drop"})) {
      return false;
    }
  }
  return true;
}

bool NetworkNamespaces::run(const std::vector<std::string>& argv) {
  Child command(Child::Options{argv, cleanEnvironment(), ""});
  command.closeStdin();
  const std::optional<int> status = command.waitExit(seconds(30));
  // An empty status, for a command that did not end in time, is not equal to 0 either.
  if (status == 0) {
    return true;
  }
  // The first problem is kept, so a later failure does not hide its cause.
  if (problem_.empty()) {
    problem_ = joined(argv) + ": " +
               (status ? "status " + std::to_string(*status) : std::string("no end in 30 s")) +
               ": " + command.err();
  }
  return false;
}

bool NetworkNamespaces::waitUntil(const std::vector<std::string>& argv) {
  const auto until = std::chrono::steady_clock::now() + seconds(30);
  // A failed attempt is expected while the programs start, so it is not noted as a problem; only
  // running out of time is.
  while (std::chrono::steady_clock::now() < until) {
    Child command(Child::Options{argv, cleanEnvironment(), ""});
    command.closeStdin();
    if (command.waitExit(seconds(30)) == 0) {
      return true;
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  problem_ = joined(argv) + ": not so within 30 s (hub: " + (hub_ ? hub_->err() : "") +
             ", filter: " + (filter_ ? filter_->err() : "") + ")";
  return false;
}

}  // namespace brakkafell::e2e
