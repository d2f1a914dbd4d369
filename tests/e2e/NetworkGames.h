#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "GameUnderX.h"

namespace brakkafell::e2e {

// A loopback port nobody listens on just now: one the system gave and took
// back, for a host the test starts.
inline int freePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// A game run with these arguments, under its own X server.
inline Game::Options withArguments(std::vector<std::string> arguments) {
  Game::Options options;
  options.arguments = std::move(arguments);
  return options;
}

}  // namespace brakkafell::e2e
