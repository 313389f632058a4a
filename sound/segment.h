// The table of loaded segments: 0 music, 1 and 2 the ball's effects.
#pragma once

#include "platform/dmusic.h"

extern IDirectMusicSegment8* g_pSegment[32];

BOOL LoadSegment(int index, const char* file, BOOL loop);
BOOL ReleaseSegments();
