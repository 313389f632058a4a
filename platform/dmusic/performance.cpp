#include <SDL.h>

#include <climits>
#include <cstdio>

#include "platform/dmusic/music.h"
#include "platform/dmusic/objects.h"
#include "platform/testing.h"

namespace dmusic {
namespace {

// About 12 ms, shorter than a frame (1/60 s), so an effect sounds sooner.
// Effects started in two frames begin in different buffers, and so never at
// the same sample, only while the buffers come at an even pace: after a
// stall, two frames' calls may land between the same two buffers.
constexpr int kChunkFrames = 512;
constexpr int kEffectsVolume = 116;  // of 128, about -0.8 dB
constexpr int kChannels = 32;       // enough that rapid effects never cut each other off
constexpr int kMaxChannels = 256;
constexpr int kPrimaryChannel = 0;  // kept for a wave that plays as the primary segment

uint64_t g_serials = 0;
Performance* g_holder = nullptr;  // the performance that has the mixer open

// Opens the sound device, SDL's reason on stderr where none opens; the rate
// and channels it plays.
bool OpenMixer(int* rate, int* channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "sound: no sound device: %s\n", SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(kAudioRate, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
    fprintf(stderr, "sound: no sound device: %s\n", Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Uint16 format = 0;
  if (!Mix_QuerySpec(rate, &format, channels) || format != AUDIO_S16SYS || *channels < 1) {
    fprintf(stderr, "sound: no sound device: it takes no 16-bit samples\n");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  Mix_ReserveChannels(1);
  // The effects a little under full scale: a knock every frame with a touch
  // over it and the music's loudest chord at once stay under -1 dBFS.
  Mix_MasterVolume(kEffectsVolume);
  return true;
}

void CloseMixer() {
  Mix_HookMusic(nullptr, nullptr);  // returns once the hook has finished its block
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool KnownPathType(DWORD type) { return type == DMUS_APATH_SHARED_STEREOPLUSREVERB || type == DMUS_APATH_DYNAMIC_STEREO; }

// DirectMusic counts repeats after the first play; -1 plays without end.
// Passes of a piece, or plays of a wave.
int MusicLoops(DWORD repeats) {
  if (repeats == DMUS_SEG_REPEAT_INFINITE) return -1;
  return repeats >= INT_MAX ? INT_MAX : static_cast<int>(repeats) + 1;
}
int ChannelLoops(DWORD repeats) {
  if (repeats == DMUS_SEG_REPEAT_INFINITE) return -1;
  return repeats > INT_MAX ? INT_MAX : static_cast<int>(repeats);
}

}  // namespace

AudioPath::~AudioPath() { testctl::hook::Record("Release(IDirectMusicAudioPath8 " + label_ + ")"); }

HRESULT AudioPath::QueryInterface(REFIID iid, void** object) { return Answer(iid, IID_IDirectMusicAudioPath8, object); }

Performance::Performance() : serial_(++g_serials) {}

Performance::~Performance() {
  testctl::hook::Record("Release(IDirectMusicPerformance8)");
  if (open_) {
    StopAll();
    CloseMixer();
    delete music_;
    g_holder = nullptr;
  }
  if (default_) default_->Release();
}

HRESULT Performance::QueryInterface(REFIID iid, void** object) {
  return Answer(iid, IID_IDirectMusicPerformance8, object);
}

HRESULT Performance::InitAudio(IDirectMusic** music, IDirectSound** sound, HWND, DWORD defaultPathType,
                               DWORD performanceChannels, DWORD flags, DMUS_AUDIOPARAMS*) {
  testctl::hook::Record("InitAudio(" + std::to_string(defaultPathType) + ", " + std::to_string(performanceChannels) +
                        ", " + Hex(flags) + ")");
  HRESULT hr;
  if (Failing("InitAudio", &hr)) return hr;
  if (open_ || g_holder) return kAlreadyInitialised;  // the mixer plays for one performance
  // Objects of the caller's own to play through: there are none here.
  if (music || sound) return E_NOTIMPL;
  if (defaultPathType != 0 && (!KnownPathType(defaultPathType) || performanceChannels == 0)) return E_INVALIDARG;
  int channels = 2;
  if (!OpenMixer(&rate_, &channels)) return kNoDevice;
  music_ = new Music(rate_, channels);
  Mix_HookMusic(Music::Hook, music_);
  open_ = true;
  g_holder = this;
  effects_.assign(kChannels, nullptr);
  if (defaultPathType != 0) default_ = new AudioPath(serial_, "default");
  return S_OK;
}

HRESULT Performance::GetDefaultAudioPath(IDirectMusicAudioPath8** path) {
  testctl::hook::Record("GetDefaultAudioPath");
  HRESULT hr;
  if (Failing("GetDefaultAudioPath", &hr)) return hr;
  if (!path) return E_POINTER;
  *path = nullptr;
  if (!open_ || !default_) return kNotInitialised;
  default_->AddRef();
  *path = default_;
  return S_OK;
}

HRESULT Performance::CreateStandardAudioPath(DWORD type, DWORD performanceChannels, BOOL activate,
                                             IDirectMusicAudioPath8** path) {
  testctl::hook::Record("CreateStandardAudioPath(" + std::to_string(type) + ", " +
                        std::to_string(performanceChannels) + ", " + std::to_string(activate) + ")");
  int number = ++standardPaths_;  // paths are named by the call that asked for them
  HRESULT hr;
  if (Failing("CreateStandardAudioPath", &hr)) return hr;
  if (!path) return E_POINTER;
  *path = nullptr;
  if (!open_) return kNotInitialised;
  if (!KnownPathType(type) || performanceChannels == 0) return E_INVALIDARG;
  if (!activate) return E_NOTIMPL;  // every path here is active
  *path = new AudioPath(serial_, std::to_string(number));
  return S_OK;
}

HRESULT Performance::PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                                   REFERENCE_TIME startTime, IDirectMusicSegmentState** segmentState,
                                   IUnknown* from, IUnknown* audioPath) {
  auto* segment = dynamic_cast<Segment*>(source);
  auto* path = dynamic_cast<AudioPath*>(audioPath);
  testctl::hook::Record("PlaySegmentEx(" + (segment ? segment->name() : std::string(source ? "?" : "null")) + ", " +
                        Hex(flags) + ", path " + (path ? path->label() : audioPath ? "?" : "default") + ")");
  HRESULT hr;
  if (Failing("PlaySegmentEx", &hr)) return hr;
  if (segmentState) *segmentState = nullptr;
  if (!source) return E_POINTER;
  if (!segment || (audioPath && (!path || path->performance() != serial_))) return E_INVALIDARG;
  if (!open_) return kNotInitialised;
  // Played now, whole, with no transition: all that is offered here.
  if (segmentName || transition || from || startTime != 0 || segmentState || (flags & ~DWORD(DMUS_SEGF_SECONDARY)))
    return E_NOTIMPL;
  ForgetFinishedEffects();

  if (flags & DMUS_SEGF_SECONDARY) {
    // One music stream: a piece cannot sound over another. The caller tests
    // no result, so the reason goes to stderr, once for the segment.
    if (segment->music()) {
      if (segment->FirstRefusalAsEffect())
        fprintf(stderr, "sound: %s: an effect must be a wave; this is a MIDI file, which plays only as music\n",
                segment->name().c_str());
      return E_NOTIMPL;
    }
    Mix_Chunk* chunk = segment->ChunkFor(this);
    if (!chunk) return kNotDownloaded;
    int channel = PlayEffect(chunk, ChannelLoops(segment->repeats()));
    if (channel < 0) {
      fprintf(stderr, "sound: %s: %s\n", segment->name().c_str(), Mix_GetError());
      return E_FAIL;
    }
    // The channel may have finished its last effect only since we looked.
    segment->AddRef();
    if (effects_[channel]) effects_[channel]->Release();
    effects_[channel] = segment;
    return S_OK;
  }

  // The primary segment: a new one replaces the one playing.
  const Piece* piece = segment->MusicFor(this);
  Mix_Chunk* chunk = segment->ChunkFor(this);
  if (!piece && !chunk) return kNotDownloaded;
  segment->AddRef();
  StopPrimary();
  int played = 0;
  if (piece)
    music_->Play(piece, MusicLoops(segment->repeats()));
  else
    played = Mix_PlayChannel(kPrimaryChannel, chunk, ChannelLoops(segment->repeats()));
  if (played < 0) {
    fprintf(stderr, "sound: %s: %s\n", segment->name().c_str(), Mix_GetError());
    segment->Release();
    return E_FAIL;
  }
  primary_ = segment;
  primaryChannel_ = piece ? -1 : kPrimaryChannel;
  return S_OK;
}

HRESULT Performance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME, DWORD) {
  auto* ours = dynamic_cast<Segment*>(segment);
  testctl::hook::Record(segment ? "Stop(" + (ours ? ours->name() : std::string("?")) + ")" : "Stop(all)");
  HRESULT hr;
  if (Failing("Stop", &hr)) return hr;
  if (segmentState) return E_NOTIMPL;  // no segment states are made here
  if (segment && !ours) return E_INVALIDARG;
  if (!open_) return kNotInitialised;
  // Always at once, whatever time is asked for.
  if (ours)
    Silence(ours);
  else
    StopAll();
  return S_OK;
}

HRESULT Performance::CloseDown() {
  testctl::hook::Record("CloseDown");
  HRESULT hr;
  if (Failing("CloseDown", &hr)) return hr;
  if (!open_) return S_OK;
  StopAll();
  CloseMixer();
  delete music_;
  music_ = nullptr;
  open_ = false;
  g_holder = nullptr;
  if (default_) default_->Release();
  default_ = nullptr;
  return S_OK;
}

void Performance::Silence(Segment* segment) {
  if (primary_ == segment) StopPrimary();
  for (size_t channel = 0; channel < effects_.size(); ++channel) {
    if (effects_[channel] != segment) continue;
    Mix_HaltChannel(static_cast<int>(channel));
    effects_[channel] = nullptr;
    segment->Release();
  }
}

bool MusicPlaying() { return g_holder && g_holder->music_->Playing(); }

bool Performance::ReadyMusic() { return music_ && music_->Ready(); }

void Performance::StopAll() {
  music_->Stop();
  Mix_HaltChannel(-1);
  if (primary_) primary_->Release();
  primary_ = nullptr;
  primaryChannel_ = -1;
  for (Segment*& effect : effects_) {
    if (effect) effect->Release();
    effect = nullptr;
  }
}

void Performance::StopPrimary() {
  if (!primary_) return;
  if (primaryChannel_ >= 0)
    Mix_HaltChannel(primaryChannel_);
  else
    music_->Stop();
  Segment* old = primary_;
  primary_ = nullptr;
  primaryChannel_ = -1;
  old->Release();
}

void Performance::ForgetFinishedEffects() {
  for (size_t channel = 0; channel < effects_.size(); ++channel) {
    if (!effects_[channel] || static_cast<int>(channel) == primaryChannel_ || Mix_Playing(static_cast<int>(channel)))
      continue;
    effects_[channel]->Release();
    effects_[channel] = nullptr;
  }
}

int Performance::PlayEffect(Mix_Chunk* chunk, int loops) {
  for (;;) {
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel >= 0) return channel;
    // Every channel busy: make more rather than cut one off.
    int count = Mix_AllocateChannels(-1);
    if (count >= kMaxChannels) return -1;
    Mix_AllocateChannels(count * 2);
    effects_.resize(static_cast<size_t>(count) * 2, nullptr);
  }
}

}  // namespace dmusic
