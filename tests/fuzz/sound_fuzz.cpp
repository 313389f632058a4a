// The whole sound path on any file, as the game takes its music and effects:
// load, loop set-up, download, play, stop, unload, through the stand-in with
// SDL's dummy sound driver. The mixer runs on each played file. Every call
// into the stand-in is timed: one that takes longer than half a second (an
// audio thread that holds the sound for long, a load that never ends) is a
// finding.
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dmusic.h"
#include "platform/dmusic/objects.h"

namespace {

std::string g_dir;
std::atomic<int> g_mixes{0};

void CountMix(void*, Uint8*, int) { ++g_mixes; }

// Lets the audio thread mix twice, so one whole mix ran on what plays now.
void LetItPlay() {
  int start = g_mixes;
  // At most 0.4 s: two plays and the stop stay well inside the 2 s after
  // which libFuzzer calls an input a hang, however slow a shared machine is.
  for (int i = 0; i < 400 && g_mixes - start < 2; ++i) SDL_Delay(1);
}

// Runs one call into the stand-in; aborts when it took too long.
template <class Call>
auto Timed(const char* what, Call call) {
  auto start = std::chrono::steady_clock::now();
  auto result = call();
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (took.count() > 0.5) {
    fprintf(stderr, "fuzz_sound: %s took %.2f s\n", what, took.count());
    abort();
  }
  return result;
}

void RemoveDir() {
  unlink((g_dir + "/input").c_str());
  rmdir(g_dir.c_str());
}

template <class Interface>
Interface* Make(REFCLSID cls, REFIID iid) {
  Interface* object = nullptr;
  if (CoCreateInstance(cls, nullptr, CLSCTX_INPROC, iid, reinterpret_cast<void**>(&object)) != S_OK) abort();
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const char* tmp = getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ballgame_fuzz_sound_XXXXXX";
  if (!mkdtemp(&pattern[0])) abort();
  g_dir = pattern;
  atexit(RemoveDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IDirectMusicPerformance8* performance = [] {
    auto* p = Make<IDirectMusicPerformance8>(CLSID_DirectMusicPerformance, IID_IDirectMusicPerformance8);
    if (p->InitAudio(nullptr, nullptr, nullptr, DMUS_APATH_SHARED_STEREOPLUSREVERB, 64, DMUS_AUDIOF_ALL, nullptr) !=
        S_OK)
      abort();
    Mix_SetPostMix(CountMix, nullptr);
    // The SoundFont loads with the first piece's download, once a run: not
    // part of any input's time.
    auto* ours = dynamic_cast<dmusic::Performance*>(p);
    if (!ours || !ours->ReadyMusic()) abort();
    return p;
  }();
  static IDirectMusicLoader8* loader = [] {
    auto* l = Make<IDirectMusicLoader8>(CLSID_DirectMusicLoader, IID_IDirectMusicLoader8);
    std::u16string dir(g_dir.begin(), g_dir.end());
    if (l->SetSearchDirectory(GUID_DirectMusicAllTypes, &dir[0], FALSE) != S_OK) abort();
    return l;
  }();

  FILE* f = fopen((g_dir + "/input").c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);

  IDirectMusicSegment8* segment = nullptr;
  std::u16string name = u"input";
  if (FAILED(Timed("LoadObjectFromFile", [&] {
        return loader->LoadObjectFromFile(CLSID_DirectMusicSegment, IID_IDirectMusicSegment8, &name[0],
                                          reinterpret_cast<void**>(&segment));
      })))
    return 0;
  // As the game sets up its music: the whole piece, without end.
  MUSIC_TIME length = 0;
  Timed("SetParam", [&] { return segment->SetParam(GUID_StandardMIDIFile, 0xFFFFFFFF, 0, 0, nullptr); });
  Timed("GetLength", [&] { return segment->GetLength(&length); });
  Timed("SetLoopPoints", [&] { return segment->SetLoopPoints(0, 0); });
  Timed("SetRepeats", [&] { return segment->SetRepeats(DMUS_SEG_REPEAT_INFINITE); });
  if (Timed("Download", [&] { return segment->Download(performance); }) == S_OK) {
    auto play = [&](DWORD flags) {
      return performance->PlaySegmentEx(segment, nullptr, nullptr, flags, 0, nullptr, nullptr, nullptr);
    };
    if (Timed("PlaySegmentEx", [&] { return play(0); }) == S_OK) LetItPlay();
    // And as the game plays its effects: once, over the rest.
    segment->SetRepeats(0);
    if (Timed("PlaySegmentEx", [&] { return play(DMUS_SEGF_SECONDARY); }) == S_OK) LetItPlay();
    Timed("Stop", [&] { return performance->Stop(nullptr, nullptr, 0, 0); });
    Timed("Unload", [&] { return segment->Unload(performance); });
  }
  segment->Release();
  return 0;
}
