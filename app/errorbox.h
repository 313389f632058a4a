// The one way the game tells the user that a step failed.
#pragma once

#include "platform/win32.h"

// Formats the text, releases the Direct3D objects, shows the box and destroys
// the window (whose procedure then posts the quit message).
void ErrorBox(HWND hWnd, const char* format, ...) __attribute__((format(printf, 2, 3)));
