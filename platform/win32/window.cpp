// Window classes and windows over SDL windows.
#include <glob.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/sdl/window.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/win32/queue.h"

namespace {

struct Window {
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
  bool shown = false;
  bool minimized = false;  // as the program or the window system last set it
  bool destroying = false;
  sdl::Screen screen;
  bool covering = false;  // sized to the display by CoverDisplay
  SDL_Rect own = {};      // the place and size it had before
};

struct Class {
  WNDCLASSEXA wc;
  std::string name;
};

// Handles are numbers never handed out twice, so a stale handle finds nothing.
std::map<uintptr_t, Window>& windows() {
  static std::map<uintptr_t, Window> w;
  return w;
}
uintptr_t g_nextHandle = 0x100;

std::map<std::string, Class>& classes() {
  static std::map<std::string, Class> c;
  return c;
}

Window* Find(HWND hwnd) {
  auto it = windows().find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows().end() ? nullptr : &it->second;
}

const Class* FindClass(LPCSTR name) {
  for (auto& [key, cls] : classes())
    if (strcasecmp(key.c_str(), name) == 0) return &cls;
  return nullptr;
}

void DropScreen(sdl::Screen& screen) {
  if (screen.texture) SDL_DestroyTexture(screen.texture);
  if (screen.renderer) SDL_DestroyRenderer(screen.renderer);
  screen = sdl::Screen();
}

}  // namespace

namespace sdl {

SDL_Window* WindowOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->sdl : nullptr;
}

HWND HandleOf(Uint32 sdlWindowId) {
  for (auto& [handle, w] : windows())
    if (w.sdl && SDL_GetWindowID(w.sdl) == sdlWindowId) return reinterpret_cast<HWND>(handle);
  return nullptr;
}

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

}  // namespace

Screen* ScreenOf(HWND hwnd, int width, int height) {
  Window* w = Find(hwnd);
  if (!w || !w->sdl) return nullptr;
  Screen& s = w->screen;
  static const bool card = MayHaveGraphicsCard();
  if (!s.settled && card) {
    // The GL driver stays loaded for the process: SDL would unload it with
    // the window, and GL drivers do not all clean up after themselves.
    static bool glLoaded = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)glLoaded;
    s.renderer = SDL_CreateRenderer(w->sdl, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (s.renderer && !DrawsOnTheCard(s.renderer)) {
      SDL_DestroyRenderer(s.renderer);
      s.renderer = nullptr;
    }
    if (s.renderer) {
      SDL_RendererInfo info;
      s.accelerated = true;
      s.vsync = SDL_GetRendererInfo(s.renderer, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      // Scaled to fit with its shape kept, black bars around.
      SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    }
  }
  s.settled = true;
  if (!s.renderer) {
    // The window's own pixels, not a texture SDL would draw them through.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(w->sdl)) {
      fprintf(stderr, "window surface: %s\n", SDL_GetError());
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

namespace {

// SDL waits a while for a change it asked X for, so only real ones.
void PlaceAt(SDL_Window* window, const SDL_Rect& place) {
  SDL_Rect now;
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.w, &now.h);
  if (now.x != place.x || now.y != place.y) SDL_SetWindowPosition(window, place.x, place.y);
  if (now.w != place.w || now.h != place.h) SDL_SetWindowSize(window, place.w, place.h);
}

}  // namespace

void CoverDisplay(HWND hwnd, bool fullScreen) {
  Window* w = Find(hwnd);
  if (!w || !w->sdl) return;
  if (!fullScreen || HasWindowManager(w->sdl)) {
    if (w->covering) PlaceAt(w->sdl, w->own);
    w->covering = false;
    SDL_SetWindowFullscreen(w->sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  SDL_Rect bounds;
  int display = SDL_GetWindowDisplayIndex(w->sdl);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  if (!w->covering) {
    SDL_GetWindowPosition(w->sdl, &w->own.x, &w->own.y);
    SDL_GetWindowSize(w->sdl, &w->own.w, &w->own.h);
  }
  w->covering = true;
  PlaceAt(w->sdl, bounds);
}

bool IsShowing(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->sdl || !w->shown || w->minimized) return false;
  return (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void WindowEvent(const SDL_Event& event) {
  if (event.type != SDL_WINDOWEVENT) return;
  Window* w = Find(HandleOf(event.window.windowID));
  if (!w) return;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      w->minimized = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      w->minimized = false;
      break;
    case SDL_WINDOWEVENT_SHOWN:
      w->shown = true;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      w->shown = false;
      break;
    default:
      break;
  }
}

}  // namespace sdl

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  testctl::hook::Record("RegisterClassExA");
  int64_t result;
  if (testctl::hook::Fail("RegisterClassExA", &result)) return 0;
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || FindClass(wc->lpszClassName)) return 0;
  static ATOM next = 0xC000;
  Class& c = classes()[wc->lpszClassName];
  c.wc = *wc;
  c.name = wc->lpszClassName;
  c.wc.lpszClassName = c.name.c_str();
  return next++;
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID) {
  testctl::hook::Record("CreateWindowExA");
  int64_t result;
  if (testctl::hook::Fail("CreateWindowExA", &result)) return nullptr;
  const Class* cls = className ? FindClass(className) : nullptr;
  if (!cls) {
    fprintf(stderr, "window: class %s is not registered\n", className ? className : "(null)");
    return nullptr;
  }
  if (!sdl::InitVideo()) return nullptr;
  std::string title = sdl::Utf8FromCp932(windowName ? windowName : "");
  Uint32 flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), x, y, width > 0 ? width : 640, height > 0 ? height : 480,
                                           flags);
  if (!sdlWindow) {
    fprintf(stderr, "window: %s\n", SDL_GetError());
    return nullptr;
  }
  uintptr_t handle = g_nextHandle++;
  Window& w = windows()[handle];
  w.sdl = sdlWindow;
  w.proc = cls->wc.lpfnWndProc;
  w.shown = (style & WS_VISIBLE) != 0;
  return reinterpret_cast<HWND>(handle);
}

BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
  testctl::hook::Record("ShowWindow(" + std::to_string(cmdShow) + ")");
  Window* w = Find(hwnd);
  if (!w || !w->sdl) return FALSE;
  BOOL wasVisible = w->shown ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE:
      w->shown = false;
      SDL_HideWindow(w->sdl);
      break;
    case SW_MINIMIZE:
      w->shown = true;
      w->minimized = true;
      SDL_ShowWindow(w->sdl);
      SDL_MinimizeWindow(w->sdl);
      break;
    default:
      w->shown = true;
      SDL_ShowWindow(w->sdl);
      if (w->minimized) {
        w->minimized = false;
        SDL_RestoreWindow(w->sdl);
      }
      break;
  }
  return wasVisible;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
  testctl::hook::Record("UpdateWindow");
  return Find(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

BOOL WINAPI DestroyWindow(HWND hwnd) {
  testctl::hook::Record("DestroyWindow");
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  w->destroying = true;
  // The procedure hears of it before the window goes, as callers rely on.
  w->proc(hwnd, WM_DESTROY, 0, 0);
  w = Find(hwnd);
  DropScreen(w->screen);
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  windows().erase(reinterpret_cast<uintptr_t>(hwnd));
  return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) DestroyWindow(hwnd);
  return 0;
}

WNDPROC win32::ProcOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w ? w->proc : nullptr;
}

void win32::ForEachWindow(void (*visit)(HWND)) {
  std::vector<HWND> handles;
  for (auto& [handle, w] : windows())
    if (!w.destroying) handles.push_back(reinterpret_cast<HWND>(handle));
  for (HWND h : handles) visit(h);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  // Only the system's own icons exist here; they are just tokens.
  if (instance || reinterpret_cast<uintptr_t>(name) > 0xFFFF) return nullptr;
  return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance || reinterpret_cast<uintptr_t>(name) > 0xFFFF) return nullptr;
  return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name));
}

HGDIOBJ WINAPI GetStockObject(int object) {
  if (object < 0 || object > 19) return nullptr;
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x8000 + object));
}
