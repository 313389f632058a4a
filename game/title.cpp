#include "game/title.h"

#include "app/frame.h"
#include "game/field.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "sound/dmusic.h"

#define BLACK 0xFF000000

int g_FadeCount = 0;
// Full screen, black until the fade gives it its level.
Quad g_StartVertex = {{{0.0f, 0.0f, 0.0f, 1.0f, BLACK, 0.0f, 0.0f},
                       {640.0f, 0.0f, 0.0f, 1.0f, BLACK, 1.0f, 0.0f},
                       {640.0f, 480.0f, 0.0f, 1.0f, BLACK, 1.0f, 1.0f},
                       {0.0f, 480.0f, 0.0f, 1.0f, BLACK, 0.0f, 1.0f}}};
IDirect3DTexture8* g_pStartTex = nullptr;
IDirect3DTexture8* g_pStart2Tex = nullptr;
int g_BlinkCount = 0;

static bool KeyDown(int virtualKey) { return (g_Keys[virtualKey] & 0x80) != 0; }

void LoadStart(HWND hWnd) { LoadTexture(hWnd, &g_pStartTex, "img/Start.bmp"); }

// One grey level brighter each frame; the frame after full brightness
// moves on to the title.
void FadeStart(HWND) {
  if (g_FadeCount >= 255) {
    g_FrameNo = 0;
    return;
  }
  g_FadeCount++;
  DWORD level = static_cast<DWORD>(g_FadeCount);
  DWORD color = 0xFF000000 + level * 0x10000 + level * 0x100 + level;
  for (Vertex& v : g_StartVertex.v) v.color = color;
}

void DrawStart(HWND hWnd) { DrawQuad(hWnd, &g_pStartTex, &g_StartVertex); }

void startinit(HWND hWnd) { LoadTexture(hWnd, &g_pStart2Tex, "img/Start2.bmp"); }

void startframe(HWND hWnd) {
  DrawQuad(hWnd, &g_pStart2Tex, &g_TitleVertex);

  // The text names the mode in force and points at the key that leaves it;
  // only that key is read, so a held arrow switches once.
  if (g_OnePlayer == 0) {
    DrawString("←　二人プレイモード", 250, 400, BLACK);
    if (KeyDown(VK_LEFT)) g_OnePlayer = 1;
  } else {
    DrawString("一人プレイモード　→", 250, 400, BLACK);
    if (KeyDown(VK_RIGHT)) g_OnePlayer = 0;
  }

  // Shown for 30 frames, hidden for 11.
  if (g_BlinkCount < 30) DrawString("スペースでスタート！", 200, 380, BLACK);
  g_BlinkCount++;

  if (KeyDown(VK_SPACE)) {
    // Stops the title music, and anything else that plays.
    if (g_pPerformance != nullptr) g_pPerformance->Stop(nullptr, nullptr, 0, 0);
    g_FrameNo = 10;
    return;
  }

  if (g_BlinkCount > 40) g_BlinkCount = 0;
}
