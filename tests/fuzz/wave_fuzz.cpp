// The wave reader on any bytes: it accepts or refuses, and never reads past
// them. What it accepts, SDL converts to the mixer's format.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/dmusic/objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MUSIC_TIME length = -1;
  std::string reason;
  if (!dmusic::ReadWave(data, size, &length, &reason)) {
    if (reason.empty()) abort();  // a refusal always says why
    return 0;
  }
  // As the mixer does at download: decode, then convert to the device's rate, in stereo.
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &spec, &samples, &bytes)) abort();
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, dmusic::kAudioRate) < 0) abort();
  if (cvt.needed) {
    cvt.len = static_cast<int>(bytes);
    cvt.buf = static_cast<Uint8*>(SDL_malloc(static_cast<size_t>(cvt.len) * cvt.len_mult));
    if (!cvt.buf) abort();
    SDL_memcpy(cvt.buf, samples, bytes);
    if (SDL_ConvertAudio(&cvt) < 0) abort();
    SDL_free(cvt.buf);
  }
  SDL_FreeWAV(samples);
  return 0;
}
