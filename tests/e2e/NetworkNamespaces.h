#pragma once

#include <optional>
#include <string>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::e2e {

// Two network namespaces of the test's own, each with one address, joined by
// a link that delays and loses packets as a long way across the Internet
// does: a hub (vde_switch) in the first with its tap, a filter (wirefilter)
// in the second with the other tap, delaying each packet both ways; and
// nftables dropping packets each side takes in, at random or, once
// partitioned, all of them. Needs root, iproute2, vde-switch, vde-wirefilter
// and nftables; without them ok() is false and problem() says what failed.
class NetworkNamespaces {
 public:
  struct Link {
    int delayMs = 0;
    int jitterMs = 0;
    int lossPercent = 0;
  };

  explicit NetworkNamespaces(const Link& link);
  ~NetworkNamespaces();
  NetworkNamespaces(const NetworkNamespaces&) = delete;
  NetworkNamespaces& operator=(const NetworkNamespaces&) = delete;

  bool ok() const { return problem_.empty(); }
  const std::string& problem() const { return problem_; }

  // The namespace's name and address; side 0 or 1.
  const std::string& name(int side) const { return names_[side]; }
  std::string address(int side) const { return side == 0 ? "10.77.0.1" : "10.77.0.2"; }

  // The game, run inside the namespace: Game::Options' program and arguments.
  Game::Options game(int side, std::vector<std::string> arguments) const;

  // From now on nothing passes between the two, either way.
  bool partition();

 private:
  // Runs the command to its end (30 s at most); false, with the problem
  // noted, when it fails.
  bool run(const std::vector<std::string>& argv);
  // Waits until the command succeeds (30 s at most).
  bool waitUntil(const std::vector<std::string>& argv);

  std::string problem_;
  std::string names_[2];
  std::string folder_;
  std::vector<std::string> made_;
  std::optional<Child> hub_;
  std::optional<Child> filter_;
};

}  // namespace brakkafell::e2e
