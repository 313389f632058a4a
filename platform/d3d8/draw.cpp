#include "platform/d3d8/device.h"

namespace d3d8 {

void Device::ResetStates() {
  for (DWORD& s : states_) s = 0;
  states_[D3DRS_ZENABLE] = D3DZB_TRUE;
  states_[D3DRS_ZWRITEENABLE] = TRUE;
  states_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  states_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  states_[D3DRS_CULLMODE] = D3DCULL_CCW;
  states_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  states_[D3DRS_ALPHABLENDENABLE] = FALSE;
  if (texture_) texture_->Release();
  texture_ = nullptr;
  fvf_ = 0;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (state >= D3DRS_MAX) return D3DERR_INVALIDCALL;
  states_[state] = value;
  return S_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage != 0) return D3DERR_INVALIDCALL;
  if (texture) texture->AddRef();
  if (texture_) texture_->Release();
  texture_ = texture;
  return S_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  fvf_ = handle;
  return S_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) { return S_OK; }

}  // namespace d3d8
