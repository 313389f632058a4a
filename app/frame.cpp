#include "app/frame.h"

#include "game/match.h"
#include "game/title.h"
#include "graphics/dx8.h"
#include "graphics/vertex.h"
#include "sound/dmusic.h"
#include "sound/segment.h"

BYTE g_Keys[256];
BYTE g_FrameNo = 20;

void RunFrame(HWND hWnd) {
  // No snapshot, no frame: the scenes would read stale keys.
  if (GetKeyboardState(g_Keys) == 0) return;

  // An error box in this frame releases the device; the rest of the frame
  // still runs, so every device call looks for it first.
  if (g_pDevice) g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
  if (g_pDevice) g_pDevice->BeginScene();

  switch (g_FrameNo) {
    case 20:
      LoadStart(hWnd);
      g_FrameNo = 21;
      // The fade starts in the same frame.
      [[fallthrough]];
    case 21:
      FadeStart(hWnd);
      DrawStart(hWnd);
      break;
    case 0:
      startinit(hWnd);
      LoadSegment(0, "BGM/miyabi.mid", TRUE);
      if (g_pPerformance)
        g_pPerformance->PlaySegmentEx(g_pSegment[0], nullptr, nullptr, 0, 0, nullptr, nullptr, g_pAudioPath1);
      g_FrameNo = 1;
      OutputDebugStringA("startinit関数通過。\n");
      // The title's first frame follows at once.
      [[fallthrough]];
    case 1:
      startframe(hWnd);
      OutputDebugStringA("startframe関数通過\n");
      break;
    case 10:
      gameframe(hWnd);
      break;
    default:
      OutputDebugStringA("g_FrameNoの値が例外です。\n");
      break;
  }

  if (g_pDevice) g_pDevice->EndScene();
  if (g_pDevice && FAILED(g_pDevice->Present(nullptr, nullptr, nullptr, nullptr))) {
    // A reset puts every state back to its default, and no picture is loaded
    // again to set the ones the drawing relies on.
    if (SUCCEEDED(g_pDevice->Reset(&g_d3dpp))) {
      g_pDevice->SetVertexShader(D3DFVF_CUSTOMVERTEX);
      g_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      g_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    OutputDebugStringA("フリップ　OK\n");
  }
}
