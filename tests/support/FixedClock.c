/* Preloaded into the game by the end-to-end tests: time() answers
   2024-01-01 00:00:01 UTC, so the tanks are placed the same way on every run
   (Red in view of the starting camera, Green far off along +x), or the second
   BRAKKAFELL_FIXED_SECOND gives (decimal digits), for another placement that
   stays the same on every run.
   Only time() is replaced; the clocks that drive the window system's timers
   run on. (faketime replaces clock_gettime as well, which deadlocks the
   sanitizer runtime while it starts.) */
#include <stdlib.h>
#include <time.h>

time_t time(time_t* result) {
  time_t fixed = 1704067201;
  const char* given = getenv("BRAKKAFELL_FIXED_SECOND");
  if (given != 0 && *given >= '0' && *given <= '9') {
    fixed = (time_t)strtoll(given, 0, 10);
  }
  if (result != 0) {
    *result = fixed;
  }
  return fixed;
}
