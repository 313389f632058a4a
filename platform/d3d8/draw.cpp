/*
 * Keeps the device's drawing state and turns a draw call into a call of the rasteriser. The
 * setters store what later draws use; DrawPrimitiveUP checks the vertex format, gathers states,
 * texture and buffers into plain structs and hands them to raster::DrawFan. ResetStates gives the
 * starting values when the device is made and after each successful Reset.
 */
#include "platform/d3d8/device.h"
#include "platform/d3d8/raster.h"
#include "platform/d3d8/texture.h"

namespace d3d8 {

// The vertex format the pipeline reads: pre-transformed, one colour, one set
// of texture coordinates.
static constexpr DWORD kFanFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

void Device::ResetStates() {
  for (DWORD& s : states_) s = 0;
  states_[D3DRS_ZENABLE] = D3DZB_TRUE;  // the device has its own depth buffer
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
  // Adding before releasing keeps the texture alive when the one already bound is set again.
  if (texture) texture->AddRef();
  if (texture_) texture_->Release();
  texture_ = texture;
  return S_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  // Any handle is stored; a format that cannot be drawn is refused at the draw.
  fvf_ = handle;
  return S_OK;
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data, UINT stride) {
  if (type != D3DPT_TRIANGLEFAN || !data || stride != sizeof(raster::FanVertex)) return D3DERR_INVALIDCALL;
  if (fvf_ != kFanFormat) return D3DERR_INVALIDCALL;  // no other format is read
  if (primitiveCount == 0 || lost()) return S_OK;  // a lost device draws nothing, and says it did

  raster::Sampler sampler{nullptr, 0, 0, true};
  // With no texture bound the cast gives null and the sampler keeps its null texels.
  if (Texture* t = dynamic_cast<Texture*>(texture_)) {
    Texture::Sampled s = t->sampled();
    sampler = {s.texels, s.width, s.height, s.clear_is_black};
  }
  raster::States states{states_[D3DRS_ZENABLE] != D3DZB_FALSE,
                        states_[D3DRS_ZWRITEENABLE] != FALSE,
                        states_[D3DRS_ZFUNC],
                        states_[D3DRS_ALPHABLENDENABLE] != FALSE,
                        states_[D3DRS_SRCBLEND],
                        states_[D3DRS_DESTBLEND],
                        states_[D3DRS_CULLMODE]};
  raster::Target target{back_.data(), depth_.data(), kWidth, kHeight};
  // A fan of n triangles has n + 2 vertices: the 2 of a quad read 4.
  raster::DrawFan(target, states, sampler, static_cast<const unsigned char*>(data), primitiveCount + 2, stride);
  return S_OK;
}

}  // namespace d3d8
