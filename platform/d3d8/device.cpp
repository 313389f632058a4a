#include "platform/d3d8/device.h"

#include <algorithm>
#include <cstring>

namespace d3d8 {
namespace {

// A value whose bytes are all the same (the game's white, a depth of 1.0)
// is filled by memset, several times faster than a loop of stores.
template <typename T>
void Fill(std::vector<T>& buffer, T value) {
  bool bytewise = true;
  for (size_t i = 1; i < sizeof(T); ++i) bytewise = bytewise && ((value >> (8 * i)) & 0xFF) == (value & 0xFF);
  if (bytewise)
    memset(buffer.data(), static_cast<int>(value & 0xFF), buffer.size() * sizeof(T));
  else
    std::fill(buffer.begin(), buffer.end(), value);
}

}  // namespace

HRESULT Device::QueryInterface(REFIID iid, void** object) { return Answer(iid, IID_IDirect3DDevice8, object); }

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD) {
  if (count != 0 || rects != nullptr) return D3DERR_INVALIDCALL;  // the game clears the whole target only
  if (lost()) return S_OK;  // nothing of it would be shown
  if (flags & D3DCLEAR_TARGET) Fill(back_, color);
  if (flags & D3DCLEAR_ZBUFFER) {
    float clamped = std::min(1.0f, std::max(0.0f, z));
    Fill(depth_, static_cast<uint16_t>(clamped * 65535.0f + 0.5f));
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
