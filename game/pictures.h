// What the match shows: background, wall cells, ball and players.
#pragma once

#include "platform/d3d8.h"

extern IDirect3DTexture8* g_pChipTex;
extern IDirect3DTexture8* g_pBackTex;
extern IDirect3DTexture8* g_pBack2Tex;
extern IDirect3DTexture8* g_pBallTex;
extern IDirect3DTexture8* g_pChar1Tex;
extern IDirect3DTexture8* g_pChar2Tex;

void LoadMap(HWND hWnd);
void LoadBall(HWND hWnd);
void LoadChar(HWND hWnd);
void DrawMap(HWND hWnd);
void SetChipPos(int column, int row);
void DrawBall(HWND hWnd);
void DrawChar(HWND hWnd);
