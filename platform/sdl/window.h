// What the window stand-in keeps for each window, for the rest of the
// platform (the device shows its pictures through it).
#pragma once

#include "platform/sdl/sdl.h"

namespace sdl {

// How a window's pictures reach the screen, settled on first need and
// dropped with the window. Where a graphics card draws: an SDL renderer and
// a streaming texture. Elsewhere the device scales into the window's own
// surface, one copy a frame and no GL loaded.
struct Screen {
  bool settled = false;              // which of the two ways
  SDL_Renderer* renderer = nullptr;  // only where a graphics card draws it
  SDL_Texture* texture = nullptr;    // ARGB8888, the texture's own size
  int width = 0;
  int height = 0;
  bool vsync = false;
  bool surfaceFailed = false;  // said once on stderr
  // The surface last filled, so its bars are drawn once for each new one,
  // and again whenever part of the window is uncovered (X keeps no copy of
  // what another window hid).
  SDL_Surface* surface = nullptr;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
  bool exposed = false;
  // Covering the display: by the window manager where one runs, else by
  // the window's own place and size.
  bool askedFullScreen = false;
  bool covering = false;
  SDL_Rect own = {};  // the place and size it had before covering
};

// The screen record of a live window, however far it is settled; null for
// a handle that is not a live window (in window.cpp).
Screen* ScreenRecordOf(HWND hwnd);

// The screen of a live window, with a width x height texture where it has a
// renderer; null when the window is gone or SDL cannot render to it (reason
// on stderr, once).
Screen* ScreenOf(HWND hwnd, int width, int height);
// Gives back what a screen holds, when its window goes.
void DropScreen(Screen& screen);

// Full screen on the window's display (or back to its own size), asked of
// the window manager where one runs and done by the window's own place and
// size where there is none, since X then leaves the window as it was.
void CoverDisplay(HWND hwnd, bool fullScreen);
// The display changed its size: windows that cover it follow.
void FollowDisplay(HWND hwnd);

// The X side (wm.cpp); elsewhere these do nothing or answer as a desktop
// with a window manager would.
// False on an X display without a running window manager.
bool HasWindowManager(SDL_Window* window);
// Asks the window manager for full screen (or to leave it), without SDL's
// own switch, which waits for the manager on every restore.
void AskFullScreen(SDL_Window* window, bool fullScreen);
// The size of the whole X screen as it is now (SDL keeps the size it had at
// start); false where that can't be read.
bool ScreenSize(SDL_Window* window, int* width, int* height);
// Starts watching an SDL window for what SDL does not report: its X window
// destroyed by another program, and the screen changing size.
void WatchWindow(SDL_Window* window);
// True once another program destroyed the window's X window.
bool DestroyedByOthers(SDL_Window* window);
// Reads an X event SDL passed on (a destroyed window is noted); true when
// it says the screen changed size.
bool NoteXEvent(const SDL_Event& event);

// False while the window is minimised or hidden (or gone).
bool IsShowing(HWND hwnd);

// Called by the message pump for every SDL event.
void WindowEvent(const SDL_Event& event);
// A window that another program destroyed and that has not been reported
// yet; null when there is none. Reported once.
HWND TakeClosedByOthers();

}  // namespace sdl
