#include "sound/dmusic.h"

IDirectMusicPerformance8* g_pPerformance = nullptr;
IDirectMusicLoader8* g_pLoader = nullptr;
IDirectMusicAudioPath8* g_pDefaultPath = nullptr;
IDirectMusicAudioPath8* g_pAudioPath1 = nullptr;
IDirectMusicAudioPath8* g_pAudioPath2 = nullptr;
IDirectMusicAudioPath8* g_pAudioPath3 = nullptr;
IDirectMusicComposer8* g_pComposer = nullptr;

// Not built yet: the sound layer stays down.
BOOL InitDMusic() { return FALSE; }
BOOL ReleaseDMusic() { return TRUE; }
