// The players' step of one match frame.
#pragma once

#include "platform/win32.h"

// Moves the left player by Z and X, and the right player by N and M or, in
// one-player mode, by the computer following the ball.
void MoveChar(HWND hWnd);
