// The per-frame driver and what it hands the scenes.
#pragma once

#include "platform/win32.h"

// The keyboard as it stood at the start of this frame, by virtual-key code;
// a key is down while bit 0x80 of its byte is set.
extern BYTE g_Keys[256];

// The scene: 20 opening load, 21 opening fade, 0 title load, 1 title, 10 match.
extern BYTE g_FrameNo;

void RunFrame(HWND hWnd);
