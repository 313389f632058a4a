#include "sound/segment.h"

IDirectMusicSegment8* g_pSegment[32] = {};

// Not built yet: nothing loads.
BOOL LoadSegment(int, const char*, BOOL) { return FALSE; }
BOOL ReleaseSegments() { return TRUE; }
