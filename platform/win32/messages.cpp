// The thread's message queue, fed from SDL's events, and the keyboard.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/exit.h"
#include "platform/sdl/window.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "platform/win32/queue.h"

namespace {

// Shared by everything here that posts, takes or looks for duplicates; messages lie in the order
// they were posted, WM_QUIT among them. Built on first use.
std::deque<MSG>& queue() {
  static std::deque<MSG> q;
  return q;
}

// Keys whose key-down the pump has taken and whose key-up it has not yet.
BYTE g_keysFromEvents[256];

// SDL numbers A to Z, 1 to 9 and F1 to F12 in unbroken runs, so an offset is enough:
// SDL_SCANCODE_C is A + 2, giving 'C'. 0 comes after 9 in SDL's order and needs its own case. Left
// and right modifiers share one code; 0 means the key has no mapping.
int VirtualKey(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
  switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_LSHIFT: case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL: case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT: case SDL_SCANCODE_RALT: return VK_MENU;
    default: return 0;
  }
}

int VirtualKey(const SDL_Keysym& key) {
  SDL_Scancode code = key.scancode != SDL_SCANCODE_UNKNOWN ? key.scancode : SDL_GetScancodeFromKey(key.sym);
  return VirtualKey(code);
}

void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m = {};
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = SDL_GetTicks();
  queue().push_back(m);
}

// At most one WM_CLOSE waits per window. SDL can follow the close event of the last window with
// SDL_QUIT, and both end up here.
void CloseWindow(HWND hwnd) {
  for (const MSG& m : queue())
    if (m.hwnd == hwnd && m.message == WM_CLOSE) return;
  Post(hwnd, WM_CLOSE, 0, 0);
}

void Translate(const SDL_Event& e) {
  sdl::WindowEvent(e);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int vk = VirtualKey(e.key.keysym);
      if (vk == 0) break;
      // Left and right Shift share this entry, so letting go of one clears it while the other is
      // still held; GetKeyboardState then sets it again from SDL's own key state.
      g_keysFromEvents[vk] = e.type == SDL_KEYDOWN ? 0x80 : 0;
      HWND hwnd = sdl::HandleOf(e.key.windowID);
      // Repeat count 1; bit 30 says the key was already down.
      LPARAM lParam = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16) |
                      (e.key.repeat ? (1L << 30) : 0);
      // A key-up always says "was down" (bit 30) and "released" (bit 31). For Escape, SDL scancode
      // 0x29, the low 32 bits are 0xC0290001.
      if (e.type == SDL_KEYUP) lParam |= (1L << 30) | (1L << 31);
      Post(hwnd, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lParam);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        HWND hwnd = sdl::HandleOf(e.window.windowID);
        if (hwnd) CloseWindow(hwnd);
      }
      break;
    case SDL_QUIT:
      // Ctrl+C or the session ending: close every window as its close button would.
      win32::ForEachWindow(CloseWindow);
      break;
    default:
      break;
  }
}

void Pump() {
  if (!sdl::VideoRunning()) return;  // no window has been made: no events
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
  // Gone under the game: it ends as if closed, and says why.
  while (HWND hwnd = sdl::TakeClosedByOthers()) {
    fprintf(stderr, "window: closed by another program\n");
    // Makes the exit status 1 even when the game then quits normally with 0.
    platform::NoteFailure();
    CloseWindow(hwnd);
  }
}

bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
  // WM_QUIT passes every filter, so a loop that asks for one window or a narrow range still learns
  // of the quit.
  if (m.message == WM_QUIT) return true;
  if (hwnd && m.hwnd != hwnd) return false;
  if (filterMin == 0 && filterMax == 0) return true;
  return m.message >= filterMin && m.message <= filterMax;
}

// Takes (or copies) the first message that matches; false when none waits.
bool Take(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
  std::deque<MSG>& q = queue();
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
    *msg = *it;
    // Erasing invalidates the iterator, so the function returns right after. Messages passed over
    // keep their place.
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

}  // namespace

// Never waits. Without PM_REMOVE the message stays queued and the next matching call finds it
// again.
BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return FALSE;
  Pump();
  return Take(msg, hwnd, filterMin, filterMax, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  Pump();
  while (!Take(msg, hwnd, filterMin, filterMax, true)) {
    // Nothing waits: sleep until SDL has an event, then look again.
    if (!sdl::VideoRunning() || !SDL_WaitEvent(nullptr)) {
      fprintf(stderr, "GetMessageA: no message can ever arrive\n");
      return -1;
    }
    // SDL_WaitEvent(nullptr) leaves the event in SDL's queue; this call takes it. The event may
    // post nothing, or nothing that passes the filter, hence the loop.
    Pump();
  }
  if (msg->message != WM_QUIT) return TRUE;
  // Without this note ExitStatus reports 1 whatever code the game returns.
  platform::NoteQuitTaken();
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG*) {
  // The game reads no character messages.
  return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  // Messages without a window, such as WM_QUIT, have no procedure to go to and are dropped.
  if (!msg || !msg->hwnd) return 0;
  WNDPROC proc = win32::ProcOf(msg->hwnd);
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  char call[48];
  snprintf(call, sizeof(call), "PostMessageA(0x%X)", message);
  // Recorded before the failure check, so a call made to fail still shows in the list.
  testctl::hook::Record(call);
  int64_t result;
  if (testctl::hook::Fail("PostMessageA", &result)) return FALSE;
  if (hwnd && !IsWindow(hwnd)) return FALSE;
  Post(hwnd, message, wParam, lParam);
  return TRUE;
}

void WINAPI PostQuitMessage(int exitCode) {
  testctl::hook::Record("PostQuitMessage(" + std::to_string(exitCode) + ")");
  Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

BOOL WINAPI GetKeyboardState(BYTE* keyState) {
  if (!keyState) return FALSE;
  int64_t result;
  if (testctl::hook::Fail("GetKeyboardState", &result)) return FALSE;
  if (testctl::hook::Keys(keyState)) return TRUE;
  // Starts from the pumped key events; the loop below only adds keys SDL holds down, never clears
  // one.
  for (int i = 0; i < 256; ++i) keyState[i] = g_keysFromEvents[i];
  if (sdl::VideoRunning()) {
    int count = 0;
    const Uint8* down = SDL_GetKeyboardState(&count);
    for (int code = 0; code < count; ++code) {
      int vk = down[code] ? VirtualKey(static_cast<SDL_Scancode>(code)) : 0;
      if (vk) keyState[vk] = 0x80;
    }
  }
  return TRUE;
}
