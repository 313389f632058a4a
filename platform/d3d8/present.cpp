// The window side of the device: the back buffer on the screen, full screen,
// 60 presents a second.
#include <cstring>
#include <vector>

#include "platform/d3d8/device.h"
#include "platform/d3d8/pace.h"
#include "platform/d3d8/scale.h"
#include "platform/sdl/window.h"
#include "platform/testing.h"

namespace d3d8 {

struct Device::Presenter {
  bool lost = false;          // until a Reset finds the window showing again
  bool presented = false;     // a Present since the last Reset
  bool drawBars = true;       // the whole surface, bars too, on the next present
  Pacer pacer;
  Scaler scaler;
  std::vector<uint32_t> scaled;  // for a surface in another pixel format
};

namespace {

int DisplayRate(SDL_Window* window) {
  int hertz = 0;
  if (testctl::hook::DisplayRate(&hertz)) return hertz;
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) return mode.refresh_rate;
  return 0;
}

// True when the renderer's present waits for the retrace and that wait is
// kept as the pace; turns the wait off where it is not.
bool RetraceWaits(sdl::Screen* screen, SDL_Window* window) {
  if (screen->vsync && !KeepRetraceWait(DisplayRate(window))) {
    SDL_RenderSetVSync(screen->renderer, 0);
    screen->vsync = false;
  }
  return screen->vsync;
}

// Through the graphics card.
void ShowByRenderer(sdl::Screen* screen, const uint32_t* pixels) {
  SDL_UpdateTexture(screen->texture, nullptr, pixels, Device::kWidth * static_cast<int>(sizeof(uint32_t)));
  SDL_SetRenderDrawColor(screen->renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen->renderer);
  SDL_RenderCopy(screen->renderer, screen->texture, nullptr, nullptr);
  SDL_RenderPresent(screen->renderer);
}

}  // namespace

// Straight into the window's surface at the size the window really has:
// the one copy of the frame.
bool Device::ShowOnSurface(sdl::Screen* screen) {
  SDL_Window* window = sdl::WindowOf(window_);
  SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!surface) return false;
  if (surface != screen->surface || surface->w != screen->surfaceWidth || surface->h != screen->surfaceHeight) {
    presenter_->drawBars = true;
    screen->surface = surface;
    screen->surfaceWidth = surface->w;
    screen->surfaceHeight = surface->h;
  }
  if (screen->exposed) presenter_->drawBars = true;
  screen->exposed = false;
  if (presenter_->drawBars) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  Fit fit = FitInto(kWidth, kHeight, surface->w, surface->h);
  if (fit.width <= 0) return true;
  presenter_->scaler.Prepare(kWidth, kHeight, fit.width, fit.height);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  auto* origin = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(fit.y) * surface->pitch +
                 static_cast<ptrdiff_t>(fit.x) * surface->format->BytesPerPixel;
  if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
    presenter_->scaler.Run(back_.data(), reinterpret_cast<uint32_t*>(origin), surface->pitch / 4);
  } else {
    std::vector<uint32_t>& scaled = presenter_->scaled;
    scaled.resize(static_cast<size_t>(fit.width) * fit.height);
    presenter_->scaler.Run(back_.data(), scaled.data(), fit.width);
    SDL_ConvertPixels(fit.width, fit.height, SDL_PIXELFORMAT_RGB888, scaled.data(), fit.width * 4,
                      surface->format->format, origin, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_Rect changed = {fit.x, fit.y, fit.width, fit.height};
  if (presenter_->drawBars) changed = SDL_Rect{0, 0, surface->w, surface->h};
  presenter_->drawBars = false;
  return SDL_UpdateWindowSurfaceRects(window, &changed, 1) == 0;
}

bool Device::lost() const { return presenter_ && presenter_->lost; }

Device::Device(HWND window, const D3DPRESENT_PARAMETERS& params)
    : back_(static_cast<size_t>(kWidth) * kHeight, 0),
      depth_(static_cast<size_t>(kWidth) * kHeight, 0xFFFF),
      window_(window),
      params_(params) {
  ResetStates();
  if (window_) {
    presenter_ = std::make_unique<Presenter>();
    sdl::CoverDisplay(window_, !params_.Windowed);
  }
}

Device::~Device() {
  testctl::hook::Record("Release(IDirect3DDevice8)");
  if (texture_) texture_->Release();
  // The desktop comes back with the device, so a box shown next is seen.
  if (window_ && !params_.Windowed) sdl::CoverDisplay(window_, false);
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
    presenter_->presented = true;
    // A minimised or hidden window has lost the screen, as a full-screen
    // device does; the game keeps its pace all the same.
    sdl::Screen* screen = nullptr;
    if (!presenter_->lost && sdl::IsShowing(window_)) screen = sdl::ScreenOf(window_, kWidth, kHeight);
    Pacer& pacer = presenter_->pacer;
    bool byRetrace = screen && screen->renderer && pacer.ByRetrace(RetraceWaits(screen, sdl::WindowOf(window_)));
    if (!byRetrace) pacer.Wait(false);
    bool shown = false;
    if (screen && screen->renderer) {
      ShowByRenderer(screen, back_.data());
      shown = true;
    } else if (screen) {
      shown = ShowOnSurface(screen);
    }
    if (byRetrace) pacer.Wait(true);
    if (!shown) {
      presenter_->lost = true;
      return D3DERR_DEVICELOST;
    }
  }
  testctl::hook::Presented(back_.data(), kWidth, kHeight);
  return D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  testctl::hook::Record("Reset");
  int64_t result;
  if (testctl::hook::Fail("Reset", &result)) return static_cast<HRESULT>(result);
  if (!params || CheckParams(*params) != D3D_OK) return D3DERR_INVALIDCALL;
  if (presenter_ && !sdl::IsShowing(window_)) {
    // Still minimised or hidden: the device stays lost until the window is
    // back. The Present before it kept the pace; a Reset alone keeps it too.
    if (!presenter_->presented) presenter_->pacer.Wait(false);
    presenter_->presented = false;
    return D3DERR_DEVICELOST;
  }
  params_ = *params;
  if (presenter_) {
    presenter_->lost = false;
    presenter_->presented = false;
    presenter_->drawBars = true;
    sdl::CoverDisplay(window_, !params_.Windowed);
  }
  ResetStates();
  return D3D_OK;
}

}  // namespace d3d8
