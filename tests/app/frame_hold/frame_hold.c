/* Preloaded into the game by the tests of a quit during a frame that does not return in time
 * (LD_PRELOAD): the game's presented picture numbered VOSTREL_FRAME_HOLD_AT (1 = the first)
 * holds its frame for good, as a frame busy in a long compile or a slow driver does. When it
 * starts holding it creates the file VOSTREL_FRAME_HOLD_MARK, so that a test sends its signal
 * into the held frame. Nothing but the process's end lets the frame go. The processes the game
 * starts to draw states ahead present pictures of their own and are never held.
 * With VOSTREL_HOLD_AFTER_CONTEXT set, the game is held instead right after it has made its GL
 * context, in the middle of its start-up (the mark is made the same way). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;

/* Whether this process is the game itself (not one drawing states ahead). */
static int IsTheGame(void) {
  char args[4096];
  const int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  const ssize_t n = read(fd, args, sizeof args - 1);
  close(fd);
  if (n <= 0) return 1;
  args[n] = '\0';
  for (const char* arg = args; arg < args + n; arg += strlen(arg) + 1)
    if (strcmp(arg, "--draw-states-ahead") == 0) return 0;
  return 1;
}

/* Makes the mark and holds the calling thread for good. */
static void Hold(void) {
  const char* mark = getenv("VOSTREL_FRAME_HOLD_MARK");
  if (mark) close(open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  for (;;) sleep(1);
}

void* SDL_GL_CreateContext(SDL_Window* window) {
  static void* (*next)(SDL_Window*) = 0;
  if (!next) next = (void* (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
  void* context = next ? next(window) : 0;
  if (getenv("VOSTREL_HOLD_AFTER_CONTEXT") && IsTheGame()) Hold();
  return context;
}

void SDL_GL_SwapWindow(SDL_Window* window) {
  static long presented = 0;
  static int game = -1;
  static void (*next)(SDL_Window*) = 0;
  if (game < 0) game = IsTheGame();
  const char* at = getenv("VOSTREL_FRAME_HOLD_AT");
  if (game && !getenv("VOSTREL_HOLD_AFTER_CONTEXT") && ++presented == (at ? atol(at) : 1)) Hold();
  if (!next) next = (void (*)(SDL_Window*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  if (next) next(window);
}
