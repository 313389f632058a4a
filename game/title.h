// The opening picture that fades in, and the title with the mode choice.
#pragma once

#include "graphics/vertex.h"
#include "platform/d3d8.h"

extern int g_FadeCount;
extern Quad g_StartVertex;
extern IDirect3DTexture8* g_pStartTex;
extern IDirect3DTexture8* g_pStart2Tex;
extern int g_BlinkCount;

void LoadStart(HWND hWnd);
void FadeStart(HWND hWnd);
void DrawStart(HWND hWnd);
void startinit(HWND hWnd);
void startframe(HWND hWnd);
