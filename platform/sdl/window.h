// What the window stand-in keeps for each window, for the rest of the
// platform (the device shows its pictures through it).
#pragma once

#include "platform/sdl/sdl.h"

namespace sdl {

// The renderer and streaming texture that show a window's pictures, made on
// first need and destroyed with the window.
struct Screen {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;  // ARGB8888, the texture's own size
  int width = 0;
  int height = 0;
  bool accelerated = false;
  bool vsync = false;
};
// The screen of a live window, made with a width x height texture; null when
// the window is gone or SDL cannot render to it (reason on stderr).
Screen* ScreenOf(HWND hwnd, int width, int height);

// False while the window is minimised or hidden (or gone).
bool IsShowing(HWND hwnd);

// Called by the message pump for every SDL event.
void WindowEvent(const SDL_Event& event);

}  // namespace sdl
