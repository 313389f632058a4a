#include "app/winmain.h"

#include "app/frame.h"
#include "graphics/dx8.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "platform/com.h"
#include "sound/dmusic.h"
#include "sound/segment.h"

HWND g_hWnd = nullptr;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  // A failed step has said so already (or, for the window and COM, has
  // nothing to say); nothing is taken down on the way out.
  if (!InitApp(hInstance, nCmdShow)) return 0;
  OutputDebugStringA("InitApp OK!\n");
  if (InitDX8(g_hWnd) != 0) return 0;
  if (FAILED(CoInitialize(nullptr))) return 0;
  if (!InitDMusic()) return 0;
  OutputDebugStringA("InitDX8 OK!\n");
  InitFont();
  InitVertex();

  // Messages first; a frame whenever none waits.
  MSG msg = {};
  for (;;) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!GetMessageA(&msg, nullptr, 0, 0)) break;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    } else {
      RunFrame(g_hWnd);
      Sleep(0);
    }
  }

  ReleaseDX8();
  ReleaseSegments();
  ReleaseDMusic();
  return static_cast<int>(msg.wParam);
}

BOOL InitApp(HINSTANCE hInstance, int nCmdShow) {
  WNDCLASSEXA wc;
  wc.cbSize = sizeof(WNDCLASSEXA);
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = WndProc;
  wc.cbClsExtra = 0;
  wc.cbWndExtra = 0;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszMenuName = nullptr;
  wc.lpszClassName = "DirectX8Init";
  wc.hIconSm = LoadIconA(nullptr, IDI_WINLOGO);
  if (RegisterClassExA(&wc) == 0) return FALSE;

  g_hWnd = CreateWindowExA(0, "DirectX8Init", "ゲームタイトル", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                           hInstance, nullptr);
  if (g_hWnd == nullptr) return FALSE;

  ShowWindow(g_hWnd, nCmdShow);
  UpdateWindow(g_hWnd);
  return TRUE;
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
      // Keys reach the game through the snapshot; only Esc is heard here.
      if (wParam == VK_ESCAPE) PostMessageA(hWnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
}
