// The music performance, its segments and audio paths, over SDL2_mixer.
#pragma once

#include "platform/com.h"

// Music time runs at DMUS_PPQ ticks to the quarter note. A wave counts at 120 beats a minute, so
// 1536 ticks a second: 2.5 seconds give 3840.
typedef int32_t MUSIC_TIME;
typedef int64_t REFERENCE_TIME;

// Without this flag a segment replaces the primary one. With it a wave sounds alongside on a mixer
// channel of its own, while a MIDI piece is refused, as there is one music stream. PlaySegmentEx
// takes no other flag.
#define DMUS_SEGF_SECONDARY 0x80
// Repeats count the plays after the first: 0 plays once, 2 plays three times. This value becomes
// the mixer's -1, a loop without end.
#define DMUS_SEG_REPEAT_INFINITE 0xFFFFFFFF
// The two path types the performance accepts. InitAudio also takes 0, which leaves it without a
// default path.
#define DMUS_APATH_SHARED_STEREOPLUSREVERB 1
#define DMUS_APATH_DYNAMIC_STEREO 8
#define DMUS_AUDIOF_ALL 0x3F
#define DMUS_PPQ 768  // music time: ticks to the quarter note

struct IDirectMusic;
struct IDirectSound;
struct DMUS_AUDIOPARAMS;
struct IDirectMusicSegmentState;

struct IDirectMusicSegment : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetParam(REFGUID type, DWORD group, DWORD index, MUSIC_TIME time,
                                             void* param) = 0;
};

struct IDirectMusicSegment8 : public IDirectMusicSegment {
  // Needed before PlaySegmentEx, and for the same performance that plays the segment; otherwise
  // the play fails with kNotDownloaded.
  virtual HRESULT STDMETHODCALLTYPE Download(IUnknown* audioPath) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unload(IUnknown* audioPath) = 0;
};

struct IDirectMusicAudioPath8 : public IUnknown {};

struct IDirectMusicPerformance8 : public IUnknown {
  // Must succeed before paths can be had or segments played or stopped. One performance at a time
  // holds the mixer, and music and sound must be null.
  virtual HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window,
                                              DWORD defaultPathType, DWORD performanceChannels, DWORD flags,
                                              DMUS_AUDIOPARAMS* params) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefaultAudioPath(IDirectMusicAudioPath8** path) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD type, DWORD performanceChannels, BOOL activate,
                                                            IDirectMusicAudioPath8** path) = 0;
  // Plays source at once and whole: segmentName, transition, segmentState and from must be null
  // and startTime 0, or it returns E_NOTIMPL. A non-null audioPath must come from this same
  // performance.
  virtual HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition,
                                                  DWORD flags, REFERENCE_TIME startTime,
                                                  IDirectMusicSegmentState** segmentState, IUnknown* from,
                                                  IUnknown* audioPath) = 0;
  // A null segment stops everything that plays. The stop is immediate, as time and flags are
  // ignored.
  virtual HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState,
                                         MUSIC_TIME time, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseDown() = 0;
};

struct IDirectMusicLoader8 : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetSearchDirectory(REFGUID objectClass, WCHAR* path, BOOL clear) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID objectClass, REFIID iid, WCHAR* fileName,
                                                       void** object) = 0;
};

struct IDirectMusicComposer8 : public IUnknown {};

// Classes that CoCreateInstance makes, and the loader's object classes.
extern const CLSID CLSID_DirectMusicPerformance;
extern const CLSID CLSID_DirectMusicLoader;
extern const CLSID CLSID_DirectMusicComposer;
extern const CLSID CLSID_DirectMusicSegment;
extern const GUID GUID_DirectMusicAllTypes;
// Segment parameter: the segment was made from a standard MIDI file.
extern const GUID GUID_StandardMIDIFile;

extern const IID IID_IDirectMusicPerformance8;
extern const IID IID_IDirectMusicLoader8;
extern const IID IID_IDirectMusicSegment8;
extern const IID IID_IDirectMusicAudioPath8;
extern const IID IID_IDirectMusicComposer;
extern const IID IID_IDirectMusicComposer8;  // the same value as IID_IDirectMusicComposer
