// The ball's step of one match frame.
#pragma once

#include "platform/win32.h"

// Moves the ball, bounces it off walls, ceiling, net and players with their
// effects, and scores and serves again when it falls out at the bottom.
void MoveBall(HWND hWnd);
