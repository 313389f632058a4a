// The music performance and its two audio paths.
#pragma once

#include "platform/dmusic.h"

extern IDirectMusicPerformance8* g_pPerformance;
extern IDirectMusicAudioPath8* g_pAudioPath1;  // music
extern IDirectMusicAudioPath8* g_pAudioPath2;  // effects
