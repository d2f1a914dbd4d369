/* Preloaded into the game to stand for a driver that waits for the display's
   refresh at each buffer swap (swap interval 1): glXSwapBuffers does the real
   swap, then sleeps to the next multiple of 1/BRAKKAFELL_SWAP_HZ seconds on
   CLOCK_MONOTONIC. Xvfb never waits for a refresh, so without it the window
   swaps as fast as it draws. A missing or bad rate (not 1 to 1000) leaves
   the swap as it is. With BRAKKAFELL_SWAP_COUNT naming a file, the number of
   swaps so far is written over it, in decimal, after each swap. */
#define _GNU_SOURCE
#include <GL/glx.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapFunction)(Display*, GLXDrawable);

static long long refreshPeriod(void) {
  const char* text = getenv("BRAKKAFELL_SWAP_HZ");
  if (text == NULL) {
    return 0;
  }
  char* end = NULL;
  const long hz = strtol(text, &end, 10);
  if (end == text || *end != '\0' || hz < 1 || hz > 1000) {
    return 0;
  }
  return 1000000000LL / hz;
}

static void sleepToNextRefresh(long long period) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
  const long long next = (ns / period + 1) * period;
  struct timespec until = {(time_t)(next / 1000000000LL), (long)(next % 1000000000LL)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR) {
  }
}

static void countSwap(int file) {
  static long long swaps = 0;
  char text[32];
  const int length = snprintf(text, sizeof text, "%lld\n", ++swaps);
  if (file >= 0 && length > 0 && pwrite(file, text, (size_t)length, 0) < 0) {
    return;
  }
}

void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  static SwapFunction real = NULL;
  static long long period = -1;
  static int countFile = -1;
  if (real == NULL) {
    real = (SwapFunction)dlsym(RTLD_NEXT, "glXSwapBuffers");
    period = refreshPeriod();
    const char* path = getenv("BRAKKAFELL_SWAP_COUNT");
    if (path != NULL) {
      countFile = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    }
  }
  real(display, drawable);
  countSwap(countFile);
  if (period > 0) {
    sleepToNextRefresh(period);
  }
}
