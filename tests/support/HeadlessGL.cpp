/*
 * Builds an OpenGL context on EGL with no window and reads back what was drawn into it. The
 * constructor runs a chain of EGL steps, each needing the one before; the first failure records
 * its reason through fail() and returns, leaving ok_ false. Only after the framebuffer is found
 * complete are the viewport and matrices set and ok_ made true. The destructor undoes as much as
 * was reached. The static readers act on whichever context is current, so they also serve code
 * that holds no object of this class.
 */
#include "HeadlessGL.h"

// Must come before the GL headers, which declare glGenFramebuffers and its kin only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace brakkafell::test {

HeadlessGL::HeadlessGL(int width, int height) : width_(width), height_(height) {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    fail("eglGetPlatformDisplayEXT is missing");
    return;
  }
  EGLDisplay display =
      getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    fail("no surfaceless EGL display (is Mesa's libegl-mesa0 installed?)");
    return;
  }
  display_ = display;
  EGLint major = 0;
  EGLint minor = 0;
  if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
    fail("eglInitialize failed");
    return;
  }
  // EGL creates OpenGL ES contexts unless told otherwise, so desktop GL has to be bound before
  // eglCreateContext.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    fail("eglBindAPI(EGL_OPENGL_API) failed");
    return;
  }
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configCount = 0;
  if (eglChooseConfig(display, configAttributes, &config, 1, &configCount) != EGL_TRUE ||
      configCount < 1) {
    fail("no EGL config for desktop OpenGL");
    return;
  }
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    fail("eglCreateContext failed");
    return;
  }
  // Kept before the context is made current, so that the destructor still destroys it if that step
  // fails.
  context_ = context;
  // No EGL surface is attached, so there is no default framebuffer to draw to and the one built
  // below has to take its place.
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
    fail("eglMakeCurrent failed");
    return;
  }

  glGenFramebuffers(1, &framebuffer_);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  glGenRenderbuffers(1, &colorBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer_);
  glGenRenderbuffers(1, &depthBuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fail("offscreen framebuffer incomplete");
    return;
  }
  glViewport(0, 0, width_, height_);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  ok_ = true;
}

HeadlessGL::~HeadlessGL() {
  if (context_ != nullptr) {
    // The name is nonzero only once eglMakeCurrent has succeeded, so GL is not called here without
    // that.
    if (framebuffer_ != 0) {
      glDeleteRenderbuffers(1, &depthBuffer_);
      glDeleteRenderbuffers(1, &colorBuffer_);
      glDeleteFramebuffers(1, &framebuffer_);
    }
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
  }
  // The display is deliberately not terminated: that would unload Mesa's
  // driver, and the leak checker could then no longer name the library that
  // keeps its allocations until exit (its suppressions go by library name).
}

// eglGetError reports on the latest EGL call only. An incomplete framebuffer is a GL matter, so
// its message carries 0x3000, EGL's success code.
bool HeadlessGL::fail(const std::string& why) {
  char code[32];
  std::snprintf(code, sizeof code, " (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
  error_ = why + code;
  ok_ = false;
  return false;
}

std::string HeadlessGL::renderer() const {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return text == nullptr ? std::string() : std::string(text);
}

std::array<std::uint8_t, 4> HeadlessGL::pixel(int x, int y) const {
  std::array<std::uint8_t, 4> rgba{};
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return rgba;
}

HeadlessGL::Picture HeadlessGL::currentPicture(int width, int height) {
  // Widened before multiplying, so the product is not computed in int. A 400 by 400 picture has
  // 160000 pixels: 640000 colour bytes and 160000 depth values.
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  Picture picture{std::vector<std::uint8_t>(pixels * 4), std::vector<std::uint32_t>(pixels)};
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.colour.data());
  // GL scales depth to the whole unsigned range, so the far end, 1.0, reads as 0xFFFFFFFF.
  glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, picture.depth.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  return picture;
}

int HeadlessGL::displayLists() {
  int count = 0;
  // Name 0 is never a display list, so the count starts at 1.
  for (GLuint name = 1; name <= 4096; ++name) {
    count += glIsList(name) == GL_TRUE ? 1 : 0;
  }
  return count;
}

}  // namespace brakkafell::test
