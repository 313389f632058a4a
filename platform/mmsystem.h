// Multimedia timer.
#pragma once

#include "platform/win32.h"

// Milliseconds of a monotonic clock, wrapping in 32 bits.
DWORD timeGetTime();
