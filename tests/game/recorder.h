// A performance that records the effects the ball starts, with stand-in
// segments and an effects path so each effect's slot and path can be told.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/dmusic.h"
#include "sound/dmusic.h"
#include "sound/segment.h"

namespace gametest {

template <class Interface>
class Unowned : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

class FakeSegment final : public Unowned<IDirectMusicSegment8> {
 public:
  HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetLoopPoints(MUSIC_TIME, MUSIC_TIME) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetParam(REFGUID, DWORD, DWORD, MUSIC_TIME, void*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Download(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unload(IUnknown*) override { return E_NOTIMPL; }
};

class FakeAudioPath final : public Unowned<IDirectMusicAudioPath8> {};

// One PlaySegmentEx call: the segment's slot in the table (-1 for none) and
// whether every other argument was the effects' own.
struct Effect {
  int slot;
  bool effectArguments;
};

// A performance that does nothing; fakes override what they watch.
class IdlePerformance : public Unowned<IDirectMusicPerformance8> {
 public:
  HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic**, IDirectSound**, HWND, DWORD, DWORD, DWORD,
                                      DMUS_AUDIOPARAMS*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioPath(IDirectMusicAudioPath8**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD, DWORD, BOOL, IDirectMusicAudioPath8**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown*, WCHAR*, IUnknown*, DWORD, REFERENCE_TIME,
                                          IDirectMusicSegmentState**, IUnknown*, IUnknown*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment*, IDirectMusicSegmentState*, MUSIC_TIME, DWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CloseDown() override { return E_NOTIMPL; }
};

class RecordingPerformance final : public IdlePerformance {
 public:
  std::vector<Effect> effects;

  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* name, IUnknown* transition, DWORD flags,
                                          REFERENCE_TIME start, IDirectMusicSegmentState** state, IUnknown* from,
                                          IUnknown* path) override {
    int slot = -1;
    for (int i = 0; i < 32; ++i)
      if (g_pSegment[i] != nullptr && source == static_cast<IUnknown*>(g_pSegment[i])) slot = i;
    bool effectArguments = name == nullptr && transition == nullptr && flags == DMUS_SEGF_SECONDARY && start == 0 &&
                           state == nullptr && from == nullptr && path != nullptr &&
                           path == static_cast<IUnknown*>(g_pAudioPath2);
    effects.push_back({slot, effectArguments});
    return S_OK;
  }
};

// Installs the recorder, the two effects and the effects path for one test.
class WithEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pPerformance = &performance_;
    g_pSegment[1] = &touch_;
    g_pSegment[2] = &bounce_;
    g_pAudioPath2 = &effectsPath_;
  }
  void TearDown() override {
    g_pPerformance = nullptr;
    g_pSegment[1] = g_pSegment[2] = nullptr;
    g_pAudioPath2 = nullptr;
  }

  // Slots of the effects started since the last call, each checked for the
  // secondary flag, the effects path and no other arguments.
  std::vector<int> TakeSlots() {
    std::vector<int> slots;
    for (const Effect& e : performance_.effects) {
      EXPECT_TRUE(e.effectArguments) << "effect in slot " << e.slot << " not started as a secondary segment on "
                                     << "the effects path";
      slots.push_back(e.slot);
    }
    performance_.effects.clear();
    return slots;
  }

 private:
  RecordingPerformance performance_;
  FakeSegment touch_;
  FakeSegment bounce_;
  FakeAudioPath effectsPath_;
};

}  // namespace gametest
