#pragma once

namespace brakkafell {

// Where whatever changes what a window that draws only on change shows asks
// for a frame: a key, a drag, the camera's glide, the shell in flight, the
// held result, an animation of the display's own. The window's loop decides
// when the frame is drawn: at once, or at the end of the display's refresh
// interval, and never drops it.
class FrameRequests {
 public:
  // Something on the screen changed (or moves on): a frame is wanted.
  virtual void somethingChanged() = 0;

 protected:
  ~FrameRequests() = default;
};

}  // namespace brakkafell
