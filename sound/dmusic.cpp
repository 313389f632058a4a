#include "sound/dmusic.h"

IDirectMusicPerformance8* g_pPerformance = nullptr;
IDirectMusicAudioPath8* g_pAudioPath1 = nullptr;
IDirectMusicAudioPath8* g_pAudioPath2 = nullptr;
