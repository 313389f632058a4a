#include "graphics/font.h"

#include <climits>
#include <cstring>

#include "graphics/dx8.h"
#include "platform/mmsystem.h"
#include "platform/win32.h"

char g_FpsText[100];
DWORD g_FpsTime;
INT g_FpsCount;

HRESULT InitFont() {
  LOGFONTA font;
  memset(&font, 0, sizeof(font));
  font.lfHeight = 18;
  font.lfWidth = 10;
  font.lfItalic = 0;
  font.lfUnderline = 0;
  font.lfStrikeOut = 0;
  font.lfCharSet = SHIFTJIS_CHARSET;
  lstrcpyA(font.lfFaceName, "ＭＳ Ｐ明朝");
  if (FAILED(D3DXCreateFontIndirect(g_pDevice, &font, &g_pFont))) return E_FAIL;
  return S_OK;
}

void DrawString(LPCSTR text, INT x, INT y, D3DCOLOR color) {
  // A failed InitFont leaves no font; its result goes unread.
  if (g_pFont == nullptr) return;
  // No clipping: the right and bottom play no part.
  RECT rect;
  SetRect(&rect, x, y, INT_MIN, INT_MIN);
  g_pFont->DrawTextA(text, -1, &rect, DT_NOCLIP, color);
}

void DrawFps() {
  DWORD now = timeGetTime();
  g_FpsCount++;
  // Unsigned difference: right across the clock's wrap.
  if (now - g_FpsTime >= 1000) {
    wsprintfA(g_FpsText, "%04d\n", g_FpsCount);
    g_FpsCount = 0;
    g_FpsTime = now;
  }
  DrawString(g_FpsText, 0, 0, 0xFF000000);
}
