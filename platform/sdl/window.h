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
  bool accelerated = false;
  bool vsync = false;
  // The surface last filled, so its bars are drawn once for each new one.
  SDL_Surface* surface = nullptr;
  int surfaceWidth = 0;
  int surfaceHeight = 0;
};
// The screen of a live window, with a width x height texture where it has a
// renderer; null when the window is gone or SDL cannot render to it (reason
// on stderr).
Screen* ScreenOf(HWND hwnd, int width, int height);

// Full screen on the window's display (or back to its own size), by SDL
// where a window manager does it and by the window's own position and size
// where there is none, since X then leaves the window as it was.
void CoverDisplay(HWND hwnd, bool fullScreen);

// False on an X display without a window manager (in wm.cpp).
bool HasWindowManager(SDL_Window* window);

// False while the window is minimised or hidden (or gone).
bool IsShowing(HWND hwnd);

// Called by the message pump for every SDL event.
void WindowEvent(const SDL_Event& event);

}  // namespace sdl
