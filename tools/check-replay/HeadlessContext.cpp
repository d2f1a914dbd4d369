/*
 * Brings up EGL step by step until an OpenGL context is current, then gives it a 16 x 16
 * framebuffer and identity matrices. The first step to go wrong calls fail and returns. Its text
 * is never empty, so an empty failure means that all steps went through.
 */
#include "HeadlessContext.h"

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

namespace brakkafell {

namespace {

constexpr int SIZE = 16;

}  // namespace

HeadlessContext::HeadlessContext() {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    fail("eglGetPlatformDisplayEXT is missing");
    return;
  }
  display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) {
    fail("no surfaceless EGL display (is Mesa's libegl-mesa0 installed?)");
    return;
  }
  if (eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
    fail("eglInitialize failed");
    return;
  }
  // EGL starts out bound to OpenGL ES, so this has to come before eglCreateContext to get desktop
  // OpenGL.
  if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
    fail("eglBindAPI(EGL_OPENGL_API) failed");
    return;
  }
  const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  // No match is not an error to EGL: it returns EGL_TRUE with a count of 0, hence the second test.
  if (eglChooseConfig(display, attributes, &config, 1, &configs) != EGL_TRUE || configs < 1) {
    fail("no EGL config for desktop OpenGL");
    return;
  }
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) {
    context = nullptr;
    fail("eglCreateContext failed");
    return;
  }
  if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE) {
    fail("eglMakeCurrent failed");
    return;
  }
  // Somewhere for the frames a step draws to go.
  GLuint framebuffer = 0;
  GLuint buffers[2] = {0, 0};
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(2, buffers);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, SIZE, SIZE);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, SIZE, SIZE);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fail("offscreen framebuffer incomplete");
    return;
  }
  // A context first made current without a surface starts with an empty viewport.
  glViewport(0, 0, SIZE, SIZE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

HeadlessContext::~HeadlessContext() {
  // The process ends right after; only the context is let go.
  if (context != nullptr) {
    // A context that is still current would only be marked for deletion, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
  }
}

void HeadlessContext::fail(const std::string& why) {
  char code[32];
  // eglGetError reports on the latest EGL call and resets the code, so fail has to run before any
  // other EGL call. An incomplete framebuffer is GL's matter and shows 0x3000, EGL_SUCCESS.
  std::snprintf(code, sizeof code, " (EGL error 0x%04X)", static_cast<unsigned>(eglGetError()));
  failure = why + code;
}

}  // namespace brakkafell
