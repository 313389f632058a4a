// The one text font, text drawing, and the frame-rate counter.
#pragma once

#include "platform/d3d8.h"

// The counter's state, changed by DrawFps alone.
extern char g_FpsText[100];  // the text last formatted
extern DWORD g_FpsTime;      // clock reading at the last update, in ms
extern INT g_FpsCount;       // calls since the last update

// Makes g_pFont; E_FAIL when it cannot be made.
HRESULT InitFont();
// Draws a Shift-JIS text with its top-left corner at (x, y); only while the
// scene is open. Nothing when there is no font.
void DrawString(LPCSTR text, INT x, INT y, D3DCOLOR color);
// Counts a frame and draws the frame rate of the last second at (0, 0).
void DrawFps();
