/*
 * Cuts the formatted text to 127 characters and releases Direct3D before the modal box halts the
 * caller.
 */
#include "app/errorbox.h"

#include <cstdarg>
#include <cstdio>

#include "graphics/dx8.h"

void ErrorBox(HWND hWnd, const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);

  ReleaseDX8();
  MessageBoxA(hWnd, text, "ERROR", MB_OK);
  DestroyWindow(hWnd);
}
