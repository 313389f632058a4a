// The music performance, its audio paths, the loader and the composer.
#pragma once

#include "platform/dmusic.h"

extern IDirectMusicPerformance8* g_pPerformance;
extern IDirectMusicLoader8* g_pLoader;
extern IDirectMusicAudioPath8* g_pDefaultPath;
extern IDirectMusicAudioPath8* g_pAudioPath1;  // music
extern IDirectMusicAudioPath8* g_pAudioPath2;  // effects
extern IDirectMusicAudioPath8* g_pAudioPath3;
extern IDirectMusicComposer8* g_pComposer;

BOOL InitDMusic();
BOOL ReleaseDMusic();
