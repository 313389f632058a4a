#include "platform/d3d8/device.h"

namespace d3d8 {

// The window side of the device: shows the back buffer.
struct Device::Presenter {};

Device::Device(HWND window, const D3DPRESENT_PARAMETERS& params)
    : back_(static_cast<size_t>(kWidth) * kHeight, 0),
      depth_(static_cast<size_t>(kWidth) * kHeight, 0xFFFF),
      window_(window),
      params_(params) {
  ResetStates();
}

Device::~Device() {
  if (texture_) texture_->Release();
}

HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) { return S_OK; }

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  params_ = *params;
  ResetStates();
  return S_OK;
}

}  // namespace d3d8
