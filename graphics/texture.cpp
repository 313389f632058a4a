#include "graphics/texture.h"

#include <cstdio>
#include <cstring>

#include "app/errorbox.h"
#include "graphics/dx8.h"
#include "platform/win32.h"

Quad g_TitleVertex;

void LoadTexture(HWND hWnd, IDirect3DTexture8** texture, const char* file) {
  // An earlier error box has released the device and the program is closing:
  // loading on would only add boxes that name pictures which are fine.
  if (g_pDevice == nullptr) return;
  g_pDevice->SetVertexShader(D3DFVF_CUSTOMVERTEX);

  HRESULT hr = D3DXCreateTextureFromFileExA(g_pDevice, file, 0, 0, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED,
                                            D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0xFFFF00FF, nullptr, nullptr,
                                            texture);
  if (hr != 0) {
    char text[100];
    snprintf(text, sizeof(text), "%sが読み込めませんでした", file);
    ErrorBox(hWnd, text);  // the game's file names hold no per-cent sign
  }

  // The error box has released the device by now if the load failed.
  if (g_pDevice != nullptr) g_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  if (g_pDevice != nullptr) g_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void DrawQuad(HWND, IDirect3DTexture8** texture, Quad* quad) {
  if (g_pDevice == nullptr) return;
  g_pDevice->SetTexture(0, *texture);
  g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad->v, sizeof(Vertex));
}

void InitVertex() {
  memset(&g_TitleVertex, 0, sizeof(g_TitleVertex));
  const float corners[4][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {640.0f, 0.0f, 1.0f, 0.0f}, {640.0f, 480.0f, 1.0f, 1.0f},
                               {0.0f, 480.0f, 0.0f, 1.0f}};
  for (int i = 0; i < 4; ++i) {
    Vertex& v = g_TitleVertex.v[i];
    v.x = corners[i][0];
    v.y = corners[i][1];
    v.z = 0.0f;
    v.rhw = 1.0f;
    v.color = 0xFFFFFFFF;
    v.u = corners[i][2];
    v.v = corners[i][3];
  }
  OutputDebugStringA("InitVertex OK!\n");
}
