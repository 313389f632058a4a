/*
 * Sets up Direct3D for a full-screen 640x480 picture and tears it down again. InitDX8 makes the
 * Direct3D object, fills the shared parameters from the desktop's mode, and then tries kinds of
 * device until one is made. The pointers are globals that the drawing code reads, so InitDX8 has
 * to succeed before a font or texture can be made on the device.
 */
#include "graphics/dx8.h"

#include <cstring>

#include "app/errorbox.h"
#include "platform/win32.h"

IDirect3D8* g_pD3D = nullptr;
IDirect3DDevice8* g_pDevice = nullptr;
ID3DXFont* g_pFont = nullptr;
D3DPRESENT_PARAMETERS g_d3dpp;
D3DDISPLAYMODE g_DisplayMode;

HRESULT InitDX8(HWND hWnd) {
  g_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (g_pD3D == nullptr) {
    ErrorBox(hWnd, "DirectXD3D8オブジェクト生成失敗");
    return E_FAIL;
  }

  memset(&g_d3dpp, 0, sizeof(g_d3dpp));
  g_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &g_DisplayMode);
  g_d3dpp.BackBufferWidth = 640;
  g_d3dpp.BackBufferHeight = 480;
  // Full screen, the back buffer takes the desktop's pixel format, so the mode has to be read
  // first.
  g_d3dpp.BackBufferFormat = g_DisplayMode.Format;
  g_d3dpp.BackBufferCount = 1;
  g_d3dpp.MultiSampleType = D3DMULTISAMPLE_NONE;
  g_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  g_d3dpp.hDeviceWindow = nullptr;
  g_d3dpp.Windowed = FALSE;
  g_d3dpp.EnableAutoDepthStencil = TRUE;
  g_d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
  g_d3dpp.Flags = 0;
  g_d3dpp.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
  g_d3dpp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

  ShowCursor(FALSE);

  // Fastest first; only the kind that worked is named.
  struct Attempt {
    D3DDEVTYPE type;
    DWORD flags;
    const char* line;
  };
  static const Attempt attempts[] = {
      {D3DDEVTYPE_HAL, D3DCREATE_HARDWARE_VERTEXPROCESSING, "高性能ハード\n"},
      {D3DDEVTYPE_HAL, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "ハードウェアデバイス\n"},
      {D3DDEVTYPE_REF, D3DCREATE_SOFTWARE_VERTEXPROCESSING, "ソフトウェアデバイス\n"},
  };
  // The first success ends the search. Without an accelerated renderer both HAL attempts fail and
  // the REF one decides.
  for (const Attempt& a : attempts) {
    if (SUCCEEDED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, a.type, hWnd, a.flags, &g_d3dpp, &g_pDevice))) {
      OutputDebugStringA(a.line);
      return S_OK;
    }
  }

  ErrorBox(hWnd, "DirectXデバイス生成失敗");
  return E_FAIL;
}

void ReleaseDX8() {
  if (g_pDevice != nullptr) {
    g_pDevice->Release();
    g_pDevice = nullptr;
  }
  if (g_pD3D != nullptr) {
    g_pD3D->Release();
    g_pD3D = nullptr;
  }
  if (g_pFont != nullptr) {
    g_pFont->Release();
    g_pFont = nullptr;
  }
}
