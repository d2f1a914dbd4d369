/* Preloaded into the game by the start-up end-to-end test: the first time
   GL's driver asks the X server about an extension on the window's
   connection (inside glutInit, before any window exists), the server named
   by BRAKKAFELL_X_SERVER_PID is killed first and its going awaited, so that
   the driver's own request meets a display that has just gone. That is the
   moment of start-up where the driver reads an answer it never got. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

typedef xcb_query_extension_cookie_t (*QueryExtension)(xcb_connection_t*, uint16_t, const char*);

static int fromGlDriver(const void* caller) {
  Dl_info info;
  return dladdr(caller, &info) != 0 && info.dli_fname != 0 &&
         strstr(info.dli_fname, "libGLX_mesa") != 0;
}

xcb_query_extension_cookie_t xcb_query_extension(xcb_connection_t* connection, uint16_t length,
                                                 const char* name) {
  static int done = 0;
  const QueryExtension real = (QueryExtension)dlsym(RTLD_NEXT, "xcb_query_extension");
  const char* server = getenv("BRAKKAFELL_X_SERVER_PID");
  if (!done && server != 0 && fromGlDriver(__builtin_return_address(0))) {
    done = 1;
    if (kill((pid_t)atoi(server), SIGKILL) == 0) {
      /* The connection reads as ended once the server has gone. */
      struct pollfd ended = {xcb_get_file_descriptor(connection), POLLIN, 0};
      poll(&ended, 1, 10000);
    }
  }
  return real(connection, length, name);
}
