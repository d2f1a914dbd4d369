#pragma once

#include <memory>
#include <optional>

#include "shell/GameShell.h"

namespace brakkafell {

// What the shell's tests see of the one GameShell beyond its interface.
struct ShellProbe {
  // The shell as at start: no display, no seats but the keyboard's.
  static void reset() { GameShell::current() = GameShell(); }
  static OrbitCamera& camera() { return GameShell::current().view; }
  static std::unique_ptr<Hud>& hud() { return GameShell::current().hud; }
  static std::optional<int>& windowAnswer() { return GameShell::current().windowAnswer; }
  static std::optional<int>& heldExitStatus() { return GameShell::current().heldExitStatus; }
};

}  // namespace brakkafell
