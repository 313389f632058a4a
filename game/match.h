// The match scene: one frame of play and its picture.
#pragma once

#include "platform/win32.h"

extern BYTE g_GameStep;
extern int g_Pause;
extern int g_PauseWait;

void gameframe(HWND hWnd);
