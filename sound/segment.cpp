#include "sound/segment.h"

IDirectMusicSegment8* g_pSegment[32] = {};
