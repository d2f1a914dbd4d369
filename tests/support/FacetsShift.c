/* Preloaded into a game by the end-to-end tests: every model-view matrix
   read back from GL comes one unit in the last place off in its first
   entry, as a driver that rounds its rotations otherwise would give it. The
   terrain's facets then get other frames, and their checksum differs from
   an unchanged game's. */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <stdint.h>
#include <string.h>

void glGetFloatv(GLenum name, GLfloat* values) {
  static void (*real)(GLenum, GLfloat*) = 0;
  if (real == 0) {
    *(void**)(&real) = dlsym(RTLD_NEXT, "glGetFloatv");
  }
  real(name, values);
  if (name == GL_MODELVIEW_MATRIX) {
    uint32_t bits;
    memcpy(&bits, &values[0], sizeof bits);
    bits ^= 1u;
    memcpy(&values[0], &bits, sizeof bits);
  }
}
