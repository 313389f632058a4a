// How a window's pictures reach the display: graphics-card detection, the
// way of presenting, and covering the display.
#include <glob.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/window.h"

namespace sdl {
namespace {

// Without a render node (or the proprietary driver's device) there is no
// graphics card: an SDL GL renderer would draw on the processor, and load a
// software GL with its compiler (some 60 MB) to do it.
bool MayHaveGraphicsCard() {
  glob_t found;
  bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any || access("/dev/nvidia0", F_OK) == 0;
}

// True when the renderer really draws on a graphics card: GL renderers say
// they are accelerated even on a software GL.
bool DrawsOnTheCard(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_ACCELERATED)) return false;
  if (strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "swrast"})
    if (strstr(reinterpret_cast<const char*>(name), software)) return false;
  return true;
}

// Settles the way of presenting: a renderer where a card draws it, else
// the window's own surface.
void Settle(SDL_Window* window, Screen& s) {
  s.settled = true;
  static const bool card = MayHaveGraphicsCard();
  if (card) {
    // The GL driver stays loaded for the process: SDL would unload it with
    // the window, and GL drivers do not all clean up after themselves.
    static bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    s.renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (s.renderer && !DrawsOnTheCard(s.renderer)) {
      SDL_DestroyRenderer(s.renderer);
      s.renderer = nullptr;
    }
  }
  if (s.renderer) {
    SDL_RendererInfo info;
    s.vsync = SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // Scaled to fit with its shape kept, black bars around.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  } else {
    // The window's own pixels, not a texture SDL would draw them through.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
}

// SDL waits a while for a change it asked X for, so only real ones.
void PlaceAt(SDL_Window* window, const SDL_Rect& place) {
  SDL_Rect now;
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.w, &now.h);
  if (now.x != place.x || now.y != place.y) SDL_SetWindowPosition(window, place.x, place.y);
  if (now.w != place.w || now.h != place.h) SDL_SetWindowSize(window, place.w, place.h);
}

// The window's display as it is now. With one display that is the whole X
// screen, whose size SDL does not follow when it changes.
bool DisplayBounds(SDL_Window* window, SDL_Rect* bounds) {
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDisplayBounds(display, bounds) != 0) return false;
  int w, h;
  if (SDL_GetNumVideoDisplays() == 1 && ScreenSize(window, &w, &h)) *bounds = SDL_Rect{0, 0, w, h};
  return true;
}

}  // namespace

Screen* ScreenOf(HWND hwnd, int width, int height) {
  SDL_Window* window = WindowOf(hwnd);
  Screen* record = ScreenRecordOf(hwnd);
  if (!window || !record) return nullptr;
  Screen& s = *record;
  if (!s.settled) Settle(window, s);
  if (!s.renderer) {
    if (!SDL_GetWindowSurface(window)) {
      if (!s.surfaceFailed) fprintf(stderr, "window surface: %s\n", SDL_GetError());
      s.surfaceFailed = true;
      return nullptr;
    }
    return &s;
  }
  if (!s.texture || s.width != width || s.height != height) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    s.width = s.texture ? width : 0;
    s.height = s.texture ? height : 0;
    if (!s.texture) {
      fprintf(stderr, "texture: %s\n", SDL_GetError());
      return nullptr;
    }
    SDL_RenderSetLogicalSize(s.renderer, width, height);
  }
  return &s;
}

void DropScreen(Screen& screen) {
  if (screen.texture) SDL_DestroyTexture(screen.texture);
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  screen = Screen();
}

void CoverDisplay(HWND hwnd, bool fullScreen) {
  SDL_Window* window = WindowOf(hwnd);
  Screen* s = ScreenRecordOf(hwnd);
  if (!window || !s) return;
  bool byManager = fullScreen && HasWindowManager(window);
  if (!fullScreen || byManager) {
    if (s->covering) PlaceAt(window, s->own);
    s->covering = false;
    if (byManager != s->askedFullScreen) AskFullScreen(window, byManager);
    s->askedFullScreen = byManager;
    return;
  }
  if (s->askedFullScreen) AskFullScreen(window, false);  // the manager that took it has gone
  s->askedFullScreen = false;
  SDL_Rect bounds;
  if (!DisplayBounds(window, &bounds)) return;
  if (!s->covering) {
    SDL_GetWindowPosition(window, &s->own.x, &s->own.y);
    SDL_GetWindowSize(window, &s->own.w, &s->own.h);
  }
  s->covering = true;
  PlaceAt(window, bounds);
}

void FollowDisplay(HWND hwnd) {
  Screen* s = ScreenRecordOf(hwnd);
  if (s && s->covering) CoverDisplay(hwnd, true);
}

}  // namespace sdl
