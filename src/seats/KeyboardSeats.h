#pragma once

#include <optional>

#include "seats/SeatController.h"

namespace brakkafell {

// The people at the keyboard: every seat no other controller drives. A key
// of the window becomes an operation here.
class KeyboardSeats : public SeatController {
 public:
  // The operation a key stands for, if any: 'p' is Pause while the game runs
  // and Resume while it is paused.
  static std::optional<MatchOperation> operationForKey(unsigned char key, bool running);

  bool drives(int /*seat*/) const override { return true; }
  KeyAnswer key(unsigned char key, bool running) override;
};

}  // namespace brakkafell
