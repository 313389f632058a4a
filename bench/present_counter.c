// Counts the game's presents from outside it: loaded with LD_PRELOAD by
// present.sh, it writes "count first-present-ns last-present-ns" (the real
// time clock) to $PRESENT_COUNT_FILE after every present (SDL renderer or
// window surface). With $PRESENT_TIMES_FILE set it also appends every
// present's time, a line each, for the gaps between them; with
// $PRESENT_PUMP_FILE, every call of SDL's event pump (SDL_PollEvent) that
// took more than 20 ms, as its start and its length in nanoseconds.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static long long count;
static long long first_ns;
static long long last_ns;

static long long Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void Note(void) {
  last_ns = Now();
  if (count++ == 0) first_ns = last_ns;
  static int fd = -2;
  if (fd == -2) {
    const char* file = getenv("PRESENT_COUNT_FILE");
    fd = file ? open(file, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }
  char line[80];
  static int times = -2;
  if (times == -2) {
    const char* file = getenv("PRESENT_TIMES_FILE");
    times = file ? open(file, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }
  if (times >= 0) {
    int n = snprintf(line, sizeof(line), "%lld\n", last_ns);
    if (write(times, line, (size_t)n) < 0) return;
  }
  if (fd < 0) return;
  int n = snprintf(line, sizeof(line), "%20lld %20lld %20lld\n", count, first_ns, last_ns);
  if (pwrite(fd, line, (size_t)n, 0) < 0) return;
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  Note();
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  int r = real(window);
  Note();
  return r;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count_) {
  static int (*real)(void*, const void*, int);
  if (!real) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  int r = real(window, rects, count_);
  Note();
  return r;
}

int SDL_PollEvent(void* event) {
  static int (*real)(void*);
  static int fd = -2;
  if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  long long start = Now();
  int r = real(event);
  long long took = Now() - start;
  if (took <= 20000000LL) return r;
  if (fd == -2) {
    const char* file = getenv("PRESENT_PUMP_FILE");
    fd = file ? open(file, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }
  if (fd >= 0) {
    char line[64];
    int n = snprintf(line, sizeof(line), "%lld %lld\n", start, took);
    if (write(fd, line, (size_t)n) < 0) return r;
  }
  return r;
}
