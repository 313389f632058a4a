#include "game/title.h"

int g_FadeCount = 0;
Quad g_StartVertex;
IDirect3DTexture8* g_pStartTex = nullptr;
IDirect3DTexture8* g_pStart2Tex = nullptr;
int g_BlinkCount = 0;

// Not built yet.
void LoadStart(HWND) {}
void FadeStart(HWND) {}
void DrawStart(HWND) {}
void startinit(HWND) {}
void startframe(HWND) {}
