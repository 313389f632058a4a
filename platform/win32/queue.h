// Between the window and the message parts of the win32 stand-in.
#pragma once

#include "platform/win32.h"

namespace win32 {

// The procedure of a live window, or null.
WNDPROC ProcOf(HWND hwnd);
// Visits every live window (a copy of the list, so a visit may destroy one).
void ForEachWindow(void (*visit)(HWND));

}  // namespace win32
