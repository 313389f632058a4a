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
  return S_OK;
}

HRESULT Texture::UnlockRect(UINT level) { return level < levels_.size() ? S_OK : D3DERR_INVALIDCALL; }

}  // namespace d3d8
