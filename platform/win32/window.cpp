// Window classes and windows over SDL windows.
#include <strings.h>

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

// One record per window, kept in windows() from CreateWindowExA until DestroyWindow erases it. The
// flags mirror what ShowWindow asked for and what WindowEvent later reports, so both must keep
// them in step.
struct Window {
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
  bool shown = false;
  bool minimized = false;  // as the program or the window system last set it
  bool destroying = false;
  bool closedByOthers = false;  // reported
  sdl::Screen screen;
};

// Owns a copy of the class name, because the caller's WNDCLASSEXA may point at a buffer that does
// not outlive the registration.
struct Class {
  WNDCLASSEXA wc;
  std::string name;
};

// Handles are numbers never handed out twice, so a stale handle finds nothing.
std::map<uintptr_t, Window>& windows() {
  static std::map<uintptr_t, Window> w;
  return w;
}
// Starting above zero keeps every handle distinct from null, so Find(nullptr) finds nothing.
uintptr_t g_nextHandle = 0x100;

std::map<std::string, Class>& classes() {
  static std::map<std::string, Class> c;
  return c;
}

Window* Find(HWND hwnd) {
  auto it = windows().find(reinterpret_cast<uintptr_t>(hwnd));
  return it == windows().end() ? nullptr : &it->second;
}

// The map's keys are case-sensitive but class names are not, hence the scan: "Game" registered
// first makes "GAME" a duplicate.
const Class* FindClass(LPCSTR name) {
  for (auto& [key, cls] : classes())
    if (strcasecmp(key.c_str(), name) == 0) return &cls;
  return nullptr;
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

// The pointer leads into the map's own record. Adding other windows does not move it, but
// DestroyWindow ends its life.
Screen* ScreenRecordOf(HWND hwnd) {
  Window* w = Find(hwnd);
  return w && w->sdl ? &w->screen : nullptr;
}

// Needs the record and SDL's flags to agree, since the record changes only through ShowWindow or
// once an event is handled. DestroyedByOthers is asked before SDL touches the window.
bool IsShowing(HWND hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->sdl || !w->shown || w->minimized || DestroyedByOthers(w->sdl)) return false;
  return (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

void WindowEvent(const SDL_Event& event) {
  if (NoteXEvent(event)) {
    // The loop walks the live map, so FollowDisplay must not create or destroy windows here.
    for (auto& [handle, w] : windows()) FollowDisplay(reinterpret_cast<HWND>(handle));
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  // An event may name a window that is already gone; HandleOf then gives null and the event is
  // dropped.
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
      // X gave the focus away when the window went; with no window manager
      // nobody gives it back, and no key would reach the game.
      if (!HasWindowManager(w->sdl)) SDL_SetWindowInputFocus(w->sdl);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      w->screen.exposed = true;
      break;
    case SDL_WINDOWEVENT_HIDDEN:
      w->shown = false;
      break;
    default:
      break;
  }
}

// Hands out one window per call and marks it, so each is reported once. With two such windows, the
// third call returns null. The record itself stays until DestroyWindow.
HWND TakeClosedByOthers() {
  for (auto& [handle, w] : windows()) {
    if (w.closedByOthers || !w.sdl || !DestroyedByOthers(w.sdl)) continue;
    w.closedByOthers = true;
    return reinterpret_cast<HWND>(handle);
  }
  return nullptr;
}

}  // namespace sdl

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  testctl::hook::Record("RegisterClassExA");
  int64_t result;
  // The call is recorded before the injected failure is checked, so a test sees the attempt either
  // way.
  if (testctl::hook::Fail("RegisterClassExA", &result)) return 0;
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || FindClass(wc->lpszClassName)) return 0;
  static ATOM next = 0xC000;
  Class& c = classes()[wc->lpszClassName];
  c.wc = *wc;
  c.name = wc->lpszClassName;
  // Repointed at the stored copy; map entries do not move, so the pointer stays good.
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
  // Each size falls back on its own: width 0 with height 300 gives 640 by 300.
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
  sdl::WatchWindow(sdlWindow);
  return reinterpret_cast<HWND>(handle);
}

// Returns whether the window was shown before the call, not whether the call worked: the first
// show of a hidden window gives FALSE, as does an unknown handle.
BOOL WINAPI ShowWindow(HWND hwnd, int cmdShow) {
  testctl::hook::Record("ShowWindow(" + std::to_string(cmdShow) + ")");
  Window* w = Find(hwnd);
  if (!w || !w->sdl) return FALSE;
  BOOL wasVisible = w->shown ? TRUE : FALSE;
  switch (cmdShow) {
    case SW_HIDE:
      // The minimized flag is left alone, so a window hidden while minimized is restored by the
      // next plain show.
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

// Paints nothing and sends no message; it only tells whether the handle is live.
BOOL WINAPI UpdateWindow(HWND hwnd) {
  testctl::hook::Record("UpdateWindow");
  return Find(hwnd) ? TRUE : FALSE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

BOOL WINAPI DestroyWindow(HWND hwnd) {
  testctl::hook::Record("DestroyWindow");
  Window* w = Find(hwnd);
  if (!w || w->destroying) return FALSE;
  // Set before the procedure runs, so a DestroyWindow from inside WM_DESTROY returns FALSE instead
  // of recursing. IsWindow still answers TRUE meanwhile.
  w->destroying = true;
  // The procedure hears of it before the window goes, as callers rely on.
  w->proc(hwnd, WM_DESTROY, 0, 0);
  // The entry is still there, because the nested call was refused and nothing else erases one.
  w = Find(hwnd);
  // The screen goes first, while the SDL window it belongs to still exists.
  sdl::DropScreen(w->screen);
  if (w->sdl) SDL_DestroyWindow(w->sdl);
  windows().erase(reinterpret_cast<uintptr_t>(hwnd));
  return TRUE;
}

// WM_CLOSE is the one message acted on; DestroyWindow then calls the window's own procedure again
// with WM_DESTROY.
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
  // A visit may destroy a window later in the copy, so visit can be handed a stale handle. It
  // matches no newer window, as numbers are not reused.
  for (HWND h : handles) visit(h);
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  // Only the system's own icons exist here; they are just tokens.
  if (instance || reinterpret_cast<uintptr_t>(name) > 0xFFFF) return nullptr;
  // The numeric id itself becomes the handle, so a null name gives a null icon.
  return reinterpret_cast<HICON>(reinterpret_cast<uintptr_t>(name));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (instance || reinterpret_cast<uintptr_t>(name) > 0xFFFF) return nullptr;
  return reinterpret_cast<HCURSOR>(reinterpret_cast<uintptr_t>(name));
}

HGDIOBJ WINAPI GetStockObject(int object) {
  if (object < 0 || object > 19) return nullptr;
  // The offset keeps object 0 from looking like a failure: 0 gives 0x8000 and 19 gives 0x8013.
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x8000 + object));
}
