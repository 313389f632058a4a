// The software device: a 640x480 X8R8G8B8 back buffer and a 16-bit depth
// buffer in memory, drawn by a small fixed-function rasteriser.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/object.h"
#include "platform/d3d8.h"

namespace sdl {
struct Screen;
}

namespace d3d8 {

class Device final : public com::RefCounted<IDirect3DDevice8> {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  // A null window makes a device that draws but shows nothing (tests, tools).
  Device(HWND window, const D3DPRESENT_PARAMETERS& params);
  ~Device() override;

  // D3D_OK for parameters this device can be made or reset with: 640x480
  // (or the window's size, windowed), a 16- or 32-bit format, a 16-bit depth
  // buffer.
  static HRESULT CheckParams(const D3DPRESENT_PARAMETERS& params);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                    const void* dirtyRegion) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                                            UINT stride) override;

  // For the rest of the platform (the font draws straight into the frame)
  // and for tests.
  uint32_t* back_buffer() { return back_.data(); }  // 0xXXRRGGBB, kWidth a row
  uint16_t* depth_buffer() { return depth_.data(); }
  DWORD render_state(D3DRENDERSTATETYPE state) const { return states_[state]; }
  IDirect3DBaseTexture8* texture() const { return texture_; }
  DWORD vertex_shader() const { return fvf_; }
  bool in_scene() const { return in_scene_; }
  HWND window() const { return window_; }
  // Lost with its window's screen (hidden or minimised) until a Reset; it
  // then clears and draws nothing, as no frame of it can be shown.
  bool lost() const;

 private:
  struct Presenter;  // the window side, in present.cpp

  void ResetStates();  // every state to its default, in draw.cpp
  bool ShowOnSurface(sdl::Screen* screen);  // in present.cpp

  std::vector<uint32_t> back_;
  std::vector<uint16_t> depth_;
  DWORD states_[D3DRS_MAX] = {};
  IDirect3DBaseTexture8* texture_ = nullptr;  // holds a reference
  DWORD fvf_ = 0;
  bool in_scene_ = false;
  HWND window_ = nullptr;
  D3DPRESENT_PARAMETERS params_ = {};
  std::unique_ptr<Presenter> presenter_;
};

}  // namespace d3d8
