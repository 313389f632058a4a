#include "game/pictures.h"

IDirect3DTexture8* g_pChipTex = nullptr;
IDirect3DTexture8* g_pBackTex = nullptr;
IDirect3DTexture8* g_pBack2Tex = nullptr;
IDirect3DTexture8* g_pBallTex = nullptr;
IDirect3DTexture8* g_pChar1Tex = nullptr;
IDirect3DTexture8* g_pChar2Tex = nullptr;

// Not built yet.
void LoadMap(HWND) {}
void LoadBall(HWND) {}
void LoadChar(HWND) {}
void DrawMap(HWND) {}
void SetChipPos(int, int) {}
void DrawBall(HWND) {}
void DrawChar(HWND) {}
