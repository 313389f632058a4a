// Stand-ins that watch a scene work: a device that records each quad drawn
// (and draws it on a real software device), a font that records each text,
// a loader and a performance that record the sounds. Everything they see goes
// into one log, in the order it happened, together with the textures that
// appear in the game's slots and the error boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "graphics/vertex.h"
#include "platform/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3dx8.h"
#include "platform/dmusic.h"
#include "tests/game/recorder.h"

namespace scenetest {

constexpr DWORD kBlack = 0xFF000000;

// The game's own name of a texture slot ("chip", "back", "back2", "ball",
// "char1", "char2", "start", "start2") for the texture it holds now, or
// "none".
std::string TextureName(const IDirect3DBaseTexture8* texture);

// One quad as it was drawn: the texture's slot name and the four vertices.
struct Draw {
  std::string texture;
  Quad quad;
};
struct Text {
  std::string text;  // the bytes passed (CP932)
  int x, y;
  DWORD color;
};

// The log, shared by every stand-in below. Entries read:
//   "texture <slot>"  a game texture slot got a new texture
//   "box <file>"      an error box naming a picture that did not load
//   "box other"       any other error box
//   "load <file>"     the loader was asked for a sound file
//   "play <slot> music" / "play <slot> effect" / "play <slot> other"
//                     PlaySegmentEx with the music's, an effect's or other
//                     arguments; slot -1 is no segment
//   "stop" / "stop other"  Stop of everything, or with other arguments
//   "quad <slot> <left>,<top>,<right>,<bottom> <colour>"  (first vertex's colour)
//   "text <bytes> <x>,<y> <colour>"
class Log {
 public:
  // Picks up the boxes and textures that came since, then adds the entry.
  void Note(const std::string& entry);
  void Sync();
  const std::vector<std::string>& entries() {
    Sync();
    return entries_;
  }
  // The entries since the last call.
  std::vector<std::string> TakeNew();
  void Clear();

 private:
  std::vector<std::string> entries_;
  size_t taken_ = 0;
  size_t boxes_ = 0;
  std::vector<const void*> slots_;
};

// Objects the test owns: reference counts play no part.
using gametest::Unowned;

// Draws on a real software device and notes every quad.
class RecordingDevice final : public Unowned<IDirect3DDevice8> {
 public:
  RecordingDevice(Log* log, d3d8::Device* inner) : log_(log), inner_(inner) {}
  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Present(const RECT*, const RECT*, HWND, const void*) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                                            UINT stride) override;

  std::vector<Draw> draws;

 private:
  Log* log_;
  d3d8::Device* inner_;
  IDirect3DBaseTexture8* texture_ = nullptr;
};

class RecordingFont final : public Unowned<ID3DXFont> {
 public:
  explicit RecordingFont(Log* log) : log_(log) {}
  INT STDMETHODCALLTYPE DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override;

  std::vector<Text> texts;

 private:
  Log* log_;
};

class FakeSegment final : public Unowned<IDirectMusicSegment8> {
 public:
  HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) override;
  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD count) override {
    repeats = count;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetLoopPoints(MUSIC_TIME, MUSIC_TIME) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetParam(REFGUID, DWORD, DWORD, MUSIC_TIME, void*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Download(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Unload(IUnknown*) override { return S_OK; }

  DWORD repeats = 0;  // as the loader gave it, until set
};

// Hands out a fresh segment for every file, except the ones told to fail.
class FakeLoader final : public Unowned<IDirectMusicLoader8> {
 public:
  explicit FakeLoader(Log* log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE SetSearchDirectory(REFGUID, WCHAR*, BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID, REFIID, WCHAR* fileName, void** object) override;

  std::set<std::string> failing;

 private:
  Log* log_;
  std::vector<std::unique_ptr<FakeSegment>> segments_;
};

using gametest::FakeAudioPath;

class RecordingPerformance final : public gametest::IdlePerformance {
 public:
  explicit RecordingPerformance(Log* log) : log_(log) {}
  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* name, IUnknown* transition, DWORD flags,
                                          REFERENCE_TIME start, IDirectMusicSegmentState** state, IUnknown* from,
                                          IUnknown* path) override;
  HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time,
                                 DWORD flags) override;

 private:
  Log* log_;
};

D3DPRESENT_PARAMETERS Params();

// Every stand-in installed in the game's globals, the working directory at
// the sources so the game's "img/..." and "BGM/..." names resolve, and the
// test controls on (message boxes are recorded, never shown).
class Scene : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The picture drawn so far on the software device, 0xXXRRGGBB.
  const uint32_t* frame() const { return screen->back_buffer(); }
  // Draws and texts seen since the last call, and clears them.
  std::vector<Draw> TakeDraws();
  std::vector<Text> TakeTexts();
  void ClearScreen(DWORD color = 0xFFFFFFFF);

  Log log;
  d3d8::Device* screen = nullptr;
  std::unique_ptr<RecordingDevice> device;
  std::unique_ptr<RecordingFont> font;
  std::unique_ptr<FakeLoader> loader;
  std::unique_ptr<RecordingPerformance> performance;
  FakeAudioPath musicPath;
  FakeAudioPath effectsPath;
};

// The quad's entry as the log writes it.
std::string QuadEntry(const std::string& texture, const Quad& quad);
std::string TextEntry(const std::string& text, int x, int y, DWORD color = kBlack);

}  // namespace scenetest
