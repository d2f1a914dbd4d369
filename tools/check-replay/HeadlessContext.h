#pragma once

#include <string>

namespace brakkafell {

// A current OpenGL compatibility context without any display: EGL on Mesa's
// surfaceless platform, drawing into a small offscreen framebuffer nobody
// looks at. The terrain needs a context to build its facets' frames and its
// texture; the matrix mode is left at GL_MODELVIEW, as the game sets it.
class HeadlessContext {
 public:
  HeadlessContext();
  ~HeadlessContext();
  HeadlessContext(const HeadlessContext&) = delete;
  HeadlessContext& operator=(const HeadlessContext&) = delete;

  // Empty when the context is current; otherwise why there is none.
  const std::string& error() const { return failure; }

 private:
  void fail(const std::string& why);

  std::string failure;
  void* display = nullptr;
  void* context = nullptr;
};

}  // namespace brakkafell
