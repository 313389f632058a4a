// Set-ups that many tests of the stand-ins share.
#pragma once

#include "platform/d3d8.h"
#include "platform/win32.h"

namespace testsupport {

// Registers the class with the procedure and opens a shown 640x480
// overlapped window of it at (0, 0); null when either step fails.
HWND OpenWindow(const char* className, WNDPROC proc, const char* title);

// The full-screen parameters the game asks its device for.
D3DPRESENT_PARAMETERS DeviceParams();

}  // namespace testsupport
