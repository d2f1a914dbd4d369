#pragma once

#include <string_view>

#include "sound/CueMode.h"

namespace brakkafell {

// Where cues go instead of the sound device, once handed to redirectCues().
class CueSink {
 public:
  virtual ~CueSink() = default;
  virtual void take(std::string_view name, CueMode mode) = 0;
};

}  // namespace brakkafell
