// The Direct3D object and the one device everything is drawn on.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3dx8.h"

// After an error box these are released and null, and the frame around the
// failed step still runs to its end: every use in the game's code tests the
// pointer first, so nothing reaches a released object and a later
// ReleaseDX8 finds nothing to release.
extern IDirect3D8* g_pD3D;
extern IDirect3DDevice8* g_pDevice;
extern ID3DXFont* g_pFont;

extern D3DPRESENT_PARAMETERS g_d3dpp;
extern D3DDISPLAYMODE g_DisplayMode;

HRESULT InitDX8(HWND hWnd);
void ReleaseDX8();
