#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "network/PeerLink.h"

namespace brakkafell::test {

// The joiner the listener takes within a bound a busy machine allows.
inline std::unique_ptr<PeerLink> acceptWithin(PeerListener& listener) {
  std::unique_ptr<PeerLink> link;
  const auto until = PeerLink::Clock::now() + std::chrono::seconds(30);
  while (!link && PeerLink::Clock::now() < until) {
    link = listener.accept(PeerLink::Clock::now());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return link;
}

}  // namespace brakkafell::test
