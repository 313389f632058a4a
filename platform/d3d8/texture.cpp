/*
 * Hands callers the A1R5G5B5 levels to read and write, and whoever samples the texture a 32-bit
 * copy of level 0. LockRect gives out a pointer into the level's own storage, so writes land there
 * at once and stale_ notes that the copy may be out of date. sampled() runs Convert when that flag
 * is set and otherwise reuses the copy.
 */
#include "platform/d3d8/texture.h"

namespace d3d8 {

HRESULT Texture::QueryInterface(REFIID iid, void** object) {
  if (object && iid == IID_IDirect3DBaseTexture8) {
    *object = static_cast<IDirect3DBaseTexture8*>(this);
    AddRef();
    return S_OK;
  }
  return Answer(iid, IID_IDirect3DTexture8, object);
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size() || !desc) return D3DERR_INVALIDCALL;
  const Level& l = levels_[level];
  *desc = D3DSURFACE_DESC{D3DFMT_A1R5G5B5,
                          D3DRTYPE_SURFACE,
                          0,
                          D3DPOOL_MANAGED,
                          static_cast<UINT>(l.texels.size() * sizeof(uint16_t)),
                          D3DMULTISAMPLE_NONE,
                          static_cast<UINT>(l.width),
                          static_cast<UINT>(l.height)};
  return S_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD) {
  if (level >= levels_.size() || !locked || rect) return D3DERR_INVALIDCALL;
  Level& l = levels_[level];
  locked->Pitch = l.width * static_cast<INT>(sizeof(uint16_t));
  locked->pBits = l.texels.data();
  if (level == 0) stale_ = true;
  return S_OK;
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  // Set again because a sampled() call between lock and unlock clears the flag while the caller
  // may still be writing.
  if (level == 0) stale_ = true;
  return S_OK;
}

Texture::Sampled Texture::sampled() {
  if (levels_.empty() || levels_[0].width <= 0 || levels_[0].height <= 0) return {};
  if (stale_) Convert();
  return {argb_.data(), levels_[0].width, levels_[0].height, clear_is_black_};
}

void Texture::Convert() {
  const Level& l = levels_[0];
  argb_.resize(l.texels.size());
  clear_is_black_ = true;
  for (size_t i = 0; i < l.texels.size(); ++i) {
    uint32_t t = l.texels[i];
    uint32_t r = (t >> 10) & 31, g = (t >> 5) & 31, b = t & 31;
    // Repeats the top bits of each five-bit value in the low ones, so that both ends of the range
    // are reached: 31 gives 248 | 7 = 255, 16 gives 128 | 4 = 132, 0 stays 0.
    uint32_t rgb = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    uint32_t a = (t & 0x8000) ? 0xFF000000u : 0;
    if (!a && rgb) clear_is_black_ = false;
    argb_[i] = a | rgb;
  }
  stale_ = false;
}

}  // namespace d3d8
