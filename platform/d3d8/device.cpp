#include "platform/d3d8/device.h"

#include <algorithm>

namespace d3d8 {

HRESULT Device::QueryInterface(REFIID iid, void** object) { return Answer(iid, IID_IDirect3DDevice8, object); }

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD) {
  if (count != 0 || rects != nullptr) return D3DERR_INVALIDCALL;  // the game clears the whole target only
  if (flags & D3DCLEAR_TARGET) std::fill(back_.begin(), back_.end(), color);
  if (flags & D3DCLEAR_ZBUFFER) {
    float clamped = std::min(1.0f, std::max(0.0f, z));
    std::fill(depth_.begin(), depth_.end(), static_cast<uint16_t>(clamped * 65535.0f + 0.5f));
  }
  return S_OK;
}

HRESULT Device::BeginScene() {
  if (in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = true;
  return S_OK;
}

HRESULT Device::EndScene() {
  if (!in_scene_) return D3DERR_INVALIDCALL;
  in_scene_ = false;
  return S_OK;
}

}  // namespace d3d8
