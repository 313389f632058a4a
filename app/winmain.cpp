#include "app/winmain.h"

HWND g_hWnd = nullptr;

// Not built yet.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
BOOL InitApp(HINSTANCE, int) { return FALSE; }
LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}
