// The Direct3D object: the desktop's mode and the making of the device.
#include <cstdio>

#include "platform/com/object.h"
#include "platform/d3d8/device.h"
#include "platform/sdl/window.h"
#include "platform/testing.h"

namespace d3d8 {
namespace {

// InitDX8 passes this format back as the back buffer's. A format not named here counts as 32-bit.
D3DFORMAT FormatOf(Uint32 sdlFormat) {
  switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB565:
      return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
      return D3DFMT_X1R5G5B5;
    default:
      return D3DFMT_X8R8G8B8;  // every 24- and 32-bit desktop
  }
}

class Direct3D final : public com::RefCounted<IDirect3D8> {
 public:
  // Runs when the last reference goes, so the record marks the object's end and not every Release.
  ~Direct3D() override { testctl::hook::Record("Release(IDirect3D8)"); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Answer(iid, IID_IDirect3D8, object);
  }

  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    testctl::hook::Record("GetAdapterDisplayMode");
    int64_t result;
    // A forced result goes back as it is, even a success code, and leaves the mode unfilled.
    if (testctl::hook::Fail("GetAdapterDisplayMode", &result)) return static_cast<HRESULT>(result);
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    // SDL can name the desktop's mode only once its video part is running.
    if (!sdl::InitVideo()) return D3DERR_NOTAVAILABLE;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
      fprintf(stderr, "display mode: %s\n", SDL_GetError());
      return D3DERR_NOTAVAILABLE;
    }
    mode->Width = static_cast<UINT>(desktop.w);
    mode->Height = static_cast<UINT>(desktop.h);
    // SDL gives 0 for an unknown rate; a negative one would turn into a huge number in the
    // unsigned field.
    mode->RefreshRate = static_cast<UINT>(desktop.refresh_rate > 0 ? desktop.refresh_rate : 0);
    mode->Format = FormatOf(desktop.format);
    return D3D_OK;
  }

  // A test makes a hardware attempt succeed where SDL has no accelerated
  // renderer by failing the call with a non-negative result (testing.h).
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    // Room for the longest text: ten digits and eight hex digits make 36 characters and the
    // terminator.
    char call[48];
    snprintf(call, sizeof(call), "CreateDevice(%u, 0x%X)", static_cast<unsigned>(type),
             static_cast<unsigned>(behaviorFlags));
    testctl::hook::Record(call);
    if (!device) return D3DERR_INVALIDCALL;
    *device = nullptr;
    int64_t result = 0;
    bool forced = false;
    if (testctl::hook::Fail("CreateDevice", &result)) {
      // A negative result ends the call here. Zero or more only lifts the renderer test further
      // down; the parameters and the window are still checked.
      if (result < 0) return static_cast<HRESULT>(result);
      forced = true;
    }
    if (adapter != D3DADAPTER_DEFAULT || !params) return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    // Exactly one of the two kinds must be asked for: neither bit or both together is refused, and
    // other flags are ignored.
    DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
      return D3DERR_INVALIDCALL;
    if (Device::CheckParams(*params) != D3D_OK) return D3DERR_INVALIDCALL;
    // InitDX8 leaves hDeviceWindow null, so its device lands on the focus window.
    HWND window = params->hDeviceWindow ? params->hDeviceWindow : focusWindow;
    if (!IsWindow(window)) return D3DERR_INVALIDCALL;
    // Needed before the hardware test, which looks at the screen's renderer.
    sdl::Screen* screen = sdl::ScreenOf(window, Device::kWidth, Device::kHeight);
    if (!screen) return D3DERR_NOTAVAILABLE;
    // The hardware kinds only where a graphics card presents, so the log
    // line says which one runs.
    if (type == D3DDEVTYPE_HAL && !screen->renderer && !forced) return D3DERR_NOTAVAILABLE;
    *device = new Device(window, *params);
    // The new device starts with one reference, which now belongs to the caller.
    return D3D_OK;
  }
};

}  // namespace
}  // namespace d3d8

// Null is the only sign of failure, so a forced failure's code is dropped. The object comes with
// one reference, which ReleaseDX8 gives back.
IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  testctl::hook::Record("Direct3DCreate8(" + std::to_string(sdkVersion) + ")");
  int64_t result;
  if (testctl::hook::Fail("Direct3DCreate8", &result)) return nullptr;
  if (sdkVersion != D3D_SDK_VERSION) return nullptr;
  return new d3d8::Direct3D();
}
