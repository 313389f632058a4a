#include "platform/d3dx8.h"

const IID IID_ID3DXFont = {0x6b0c1d02, 0x0001, 0x4d38, {0x8a, 0x02, 0, 0, 0, 0, 0, 0x01}};

HRESULT D3DXCreateFontIndirect(LPDIRECT3DDEVICE8, const LOGFONTA*, LPD3DXFONT*) { return E_NOTIMPL; }
