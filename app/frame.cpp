#include "app/frame.h"

BYTE g_Keys[256];
BYTE g_FrameNo = 20;

// Not built yet.
void RunFrame(HWND) {}
