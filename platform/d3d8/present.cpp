// The window side of the device: the back buffer on the screen, full screen,
// at the display's pace.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/d3d8/device.h"
#include "platform/sdl/window.h"
#include "platform/testing.h"

namespace d3d8 {

struct Device::Presenter {
  bool lost = false;  // until a Reset finds the window showing again
  bool trustRetrace = true;
  int earlyInARow = 0;
  std::chrono::steady_clock::time_point next{};

  // Where the renderer cannot wait for the retrace (or the display is a
  // virtual one), presents are spaced at the display's rate so the game,
  // which counts its movement per frame, keeps its pace. Where it says it
  // waits, a looser floor never holds back a real wait; a floor that keeps
  // holding presents back shows the wait does not happen, and from then on
  // presents are spaced at the full rate.
  void Pace(SDL_Window* window, bool vsync) {
    const char* driver = SDL_GetCurrentVideoDriver();
    bool virtualDisplay = driver && (strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0);
    SDL_DisplayMode mode;
    int rate = 0;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0) rate = mode.refresh_rate;
    if (rate <= 0) rate = 60;
    auto period = std::chrono::nanoseconds(1000000000LL / rate);
    bool floorOnly = vsync && !virtualDisplay && trustRetrace;
    if (floorOnly) period = period * 9 / 10;
    auto now = std::chrono::steady_clock::now();
    if (next < now - period) {
      next = now;  // far behind (first present, or a long stall): start afresh
    } else {
      bool early = next > now;
      std::this_thread::sleep_until(next);
      earlyInARow = early ? earlyInARow + 1 : 0;
      if (floorOnly && earlyInARow >= 30) trustRetrace = false;
    }
    next += period;
  }
};

namespace {

void GoFullScreen(HWND window, const D3DPRESENT_PARAMETERS& params) {
  SDL_Window* w = sdl::WindowOf(window);
  if (w) SDL_SetWindowFullscreen(w, params.Windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

Device::Device(HWND window, const D3DPRESENT_PARAMETERS& params)
    : back_(static_cast<size_t>(kWidth) * kHeight, 0),
      depth_(static_cast<size_t>(kWidth) * kHeight, 0xFFFF),
      window_(window),
      params_(params) {
  ResetStates();
  if (window_) {
    presenter_ = std::make_unique<Presenter>();
    GoFullScreen(window_, params_);
  }
}

Device::~Device() {
  testctl::hook::Record("Release(IDirect3DDevice8)");
  if (texture_) texture_->Release();
  // The desktop comes back with the device, so a box shown next is seen.
  SDL_Window* w = window_ ? sdl::WindowOf(window_) : nullptr;
  if (w && !params_.Windowed) SDL_SetWindowFullscreen(w, 0);
}

HRESULT Device::CheckParams(const D3DPRESENT_PARAMETERS& p) {
  bool sized = (p.BackBufferWidth == kWidth && p.BackBufferHeight == kHeight) ||
               (p.Windowed && p.BackBufferWidth == 0 && p.BackBufferHeight == 0);
  bool format = p.BackBufferFormat == D3DFMT_X8R8G8B8 || p.BackBufferFormat == D3DFMT_A8R8G8B8 ||
                p.BackBufferFormat == D3DFMT_R5G6B5 || p.BackBufferFormat == D3DFMT_X1R5G5B5 ||
                (p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN);
  bool depth = !p.EnableAutoDepthStencil || p.AutoDepthStencilFormat == D3DFMT_D16;
  return sized && format && depth && p.BackBufferCount <= 1 ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
  testctl::hook::Record("Present");
  int64_t result;
  if (testctl::hook::Fail("Present", &result)) return static_cast<HRESULT>(result);
  if (presenter_) {
    // A minimised or hidden window has lost the screen, as a full-screen device does.
    if (presenter_->lost || !sdl::IsShowing(window_)) {
      presenter_->lost = true;
      return D3DERR_DEVICELOST;
    }
    sdl::Screen* screen = sdl::ScreenOf(window_, kWidth, kHeight);
    if (!screen) {
      presenter_->lost = true;
      return D3DERR_DEVICELOST;
    }
    SDL_UpdateTexture(screen->texture, nullptr, back_.data(), kWidth * static_cast<int>(sizeof(uint32_t)));
    SDL_SetRenderDrawColor(screen->renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer);
    SDL_RenderCopy(screen->renderer, screen->texture, nullptr, nullptr);
    SDL_RenderPresent(screen->renderer);
    presenter_->Pace(sdl::WindowOf(window_), screen->vsync);
  }
  testctl::hook::Presented(back_.data(), kWidth, kHeight);
  return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  testctl::hook::Record("Reset");
  int64_t result;
  if (testctl::hook::Fail("Reset", &result)) return static_cast<HRESULT>(result);
  if (!params || CheckParams(*params) != D3D_OK) return D3DERR_INVALIDCALL;
  // Still minimised or hidden: the device stays lost until the window is back.
  if (presenter_ && !sdl::IsShowing(window_)) return D3DERR_DEVICELOST;
  params_ = *params;
  if (presenter_) {
    presenter_->lost = false;
    GoFullScreen(window_, params_);
  }
  ResetStates();
  return D3D_OK;
}

}  // namespace d3d8
