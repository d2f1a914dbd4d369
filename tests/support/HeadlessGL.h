#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brakkafell::test {

// A current OpenGL compatibility context with no display at all: EGL on
// Mesa's surfaceless platform, drawing into an offscreen framebuffer of the
// given size that tests read back with glReadPixels. The matrix mode is left
// at GL_MODELVIEW with identity matrices, as the game sets it up.
class HeadlessGL {
 public:
  // The whole framebuffer: colour (RGBA), then depth, of every pixel, row by
  // row from the bottom.
  struct Picture {
    std::vector<std::uint8_t> colour;
    std::vector<std::uint32_t> depth;
    bool operator==(const Picture& other) const {
      return colour == other.colour && depth == other.depth;
    }
  };

  HeadlessGL(int width = 400, int height = 400);
  ~HeadlessGL();
  HeadlessGL(const HeadlessGL&) = delete;
  HeadlessGL& operator=(const HeadlessGL&) = delete;

  // False when no context could be made; error() then says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // The renderer string GL reports (llvmpipe on this machine).
  std::string renderer() const;

  int width() const { return width_; }
  int height() const { return height_; }

  // One pixel of the framebuffer, (0, 0) at the bottom left, as R, G, B, A.
  std::array<std::uint8_t, 4> pixel(int x, int y) const;
  // Every pixel of the current context's framebuffer of this size, once
  // what was drawn has been finished.
  static Picture currentPicture(int width, int height);

  // How many display lists the context holds among the first names GL hands
  // out (1 to 4096).
  static int displayLists();

 private:
  bool fail(const std::string& why);

  int width_;
  int height_;
  bool ok_ = false;
  std::string error_;
  void* display_ = nullptr;
  void* context_ = nullptr;
  unsigned framebuffer_ = 0;
  unsigned colorBuffer_ = 0;
  unsigned depthBuffer_ = 0;
};

}  // namespace brakkafell::test

// gtest helper: makes the context or fails the current test loudly.
#define BRAKKAFELL_REQUIRE_GL(gl) \
  ASSERT_TRUE((gl).ok()) << "headless OpenGL context unavailable: " << (gl).error()
