/*
 * Opens a shown window through the ANSI Win32 calls and fills in Direct3D 8 device parameters,
 * both for a 640x480 picture.
 */
#include "tests/support/platform.h"

namespace testsupport {

HWND OpenWindow(const char* className, WNDPROC proc, const char* title) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  if (RegisterClassExA(&wc) == 0) return nullptr;
  HWND window = CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                nullptr, nullptr);
  if (window) ShowWindow(window, SW_SHOWDEFAULT);
  return window;
}

D3DPRESENT_PARAMETERS DeviceParams() {
  // Zeroing leaves Windowed at FALSE, which makes these parameters full-screen, and every field
  // not set below at 0.
  D3DPRESENT_PARAMETERS p = {};
  p.BackBufferWidth = 640;
  p.BackBufferHeight = 480;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.BackBufferCount = 1;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D16;
  return p;
}

}  // namespace testsupport
