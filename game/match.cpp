#include "game/match.h"

BYTE g_GameStep = 0;
int g_Pause = 0;
int g_PauseWait = 30;

// Not built yet.
void gameframe(HWND) {}
