/*
 * Puts recording objects into the game's globals for the length of one test and turns what the
 * game does with them into lines of text. Calls on the device, font, loader and performance write
 * their own entries, while error boxes and newly filled texture slots are found by polling. Each
 * new entry polls first, so whatever led up to a call stands before it in the log. Quads also
 * reach a software device, so a test can check pixels as well as entries. Teardown empties the
 * globals before the objects behind them are destroyed.
 */
#include "tests/scenes/scene_fixture.h"

#include <unistd.h>

#include <cstdio>

#include "game/pictures.h"
#include "game/title.h"
#include "graphics/dx8.h"
#include "platform/testing.h"
#include "sound/dmusic.h"
#include "sound/segment.h"

namespace scenetest {
namespace {

// Holds the address of the game's global, not the texture in it, so loads and releases made later
// are seen.
struct Slot {
  const char* name;
  IDirect3DTexture8** texture;
};
// The order matters: textures found in the same poll are logged in this order.
const Slot kSlots[] = {{"chip", &g_pChipTex},   {"back", &g_pBackTex},   {"back2", &g_pBack2Tex},
                       {"ball", &g_pBallTex},   {"char1", &g_pChar1Tex}, {"char2", &g_pChar2Tex},
                       {"start", &g_pStartTex}, {"start2", &g_pStart2Tex}};

std::string Hex(DWORD value) {
  char text[16];
  snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(value));
  return text;
}

// %g drops trailing zeros, so 96.0f is written as "96".
std::string Number(float value) {
  char text[32];
  snprintf(text, sizeof(text), "%g", static_cast<double>(value));
  return text;
}

// The picture named at the front of the texture loader's error text, or
// "other" for the other boxes.
std::string FileOf(const std::string& text) {
  // rfind with position 0 is a test for the prefix.
  if (text.rfind("img/", 0) != 0) return "other";
  size_t end = 0;
  while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80) ++end;
  return text.substr(0, end);
}

// Gives the index in g_pSegment, or -1 for no segment, which is what a play after a failed load
// shows.
int SlotOf(IUnknown* source) {
  if (source == nullptr) return -1;
  for (int i = 0; i < 32; ++i)
    if (g_pSegment[i] != nullptr && source == static_cast<IUnknown*>(g_pSegment[i])) return i;
  return -2;  // a segment that is not in the table
}

}  // namespace

std::string TextureName(const IDirect3DBaseTexture8* texture) {
  // Must come before the search, or null would match the first empty slot and be given its name.
  if (texture == nullptr) return "none";
  for (const Slot& slot : kSlots)
    if (static_cast<const IDirect3DBaseTexture8*>(*slot.texture) == texture) return slot.name;
  return "other";
}

// Writes only two opposite corners, vertices 0 and 2, and the first colour. A test that cares
// about the rest must look at the Draw itself.
std::string QuadEntry(const std::string& texture, const Quad& quad) {
  return "quad " + texture + " " + Number(quad.v[0].x) + "," + Number(quad.v[0].y) + "," + Number(quad.v[2].x) +
         "," + Number(quad.v[2].y) + " " + Hex(quad.v[0].color);
}

std::string TextEntry(const std::string& text, int x, int y, DWORD color) {
  return "text " + text + " " + std::to_string(x) + "," + std::to_string(y) + " " + Hex(color);
}

// Within one call boxes are written before textures, whatever order they came in, so the order is
// only as fine as the polling.
void Log::Sync() {
  const auto& boxes = testctl::MessageBoxes();
  for (; boxes_ < boxes.size(); ++boxes_) entries_.push_back("box " + FileOf(boxes[boxes_].text));
  // The first call compares against empty slots, so a texture already in place then is logged as
  // new.
  if (slots_.empty()) slots_.assign(std::size(kSlots), nullptr);
  for (size_t i = 0; i < std::size(kSlots); ++i) {
    if (*kSlots[i].texture == slots_[i]) continue;
    // An emptied slot is remembered without an entry, so a later load into it counts as new even
    // at the same address.
    slots_[i] = *kSlots[i].texture;
    if (slots_[i] != nullptr) entries_.push_back(std::string("texture ") + kSlots[i].name);
  }
}

void Log::Note(const std::string& entry) {
  Sync();
  entries_.push_back(entry);
}

// Only moves the mark of what was taken; entries() still returns the whole log.
std::vector<std::string> Log::TakeNew() {
  Sync();
  std::vector<std::string> fresh(entries_.begin() + static_cast<long>(taken_), entries_.end());
  taken_ = entries_.size();
  return fresh;
}

void Log::Clear() {
  // Polls first, so that boxes and textures from before the clearing do not turn up afterwards.
  Sync();
  entries_.clear();
  taken_ = 0;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil) {
  return inner_->Clear(count, rects, flags, color, z, stencil);
}
HRESULT RecordingDevice::BeginScene() { return inner_->BeginScene(); }
HRESULT RecordingDevice::EndScene() { return inner_->EndScene(); }
HRESULT RecordingDevice::Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) {
  return inner_->Present(source, dest, window, dirty);
}
HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params) { return inner_->Reset(params); }
HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  log_->Sync();  // a texture load ends by setting the blending
  return inner_->SetRenderState(state, value);
}
HRESULT RecordingDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  // Only stage 0 gives a quad its name in the log.
  if (stage == 0) texture_ = texture;
  return inner_->SetTexture(stage, texture);
}
HRESULT RecordingDevice::SetVertexShader(DWORD handle) {
  log_->Sync();
  return inner_->SetVertexShader(handle);
}
HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* data,
                                         UINT stride) {
  // Two triangles in a fan of Vertex are the four vertices of a Quad, which makes the cast below
  // valid.
  if (type == D3DPT_TRIANGLEFAN && primitiveCount == 2 && stride == sizeof(Vertex)) {
    // Copies the vertices and settles the name at once, because the game reuses its memory:
    // g_ChipVertex serves for each wall cell in turn.
    Draw draw{TextureName(texture_), *static_cast<const Quad*>(data)};
    draws.push_back(draw);
    log_->Note(QuadEntry(draw.texture, draw.quad));
  } else {
    // Noted so that an unexpected draw breaks the comparison of entries.
    log_->Note("draw of another kind");
  }
  return inner_->DrawPrimitiveUP(type, primitiveCount, data, stride);
}

INT RecordingFont::DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD, D3DCOLOR color) {
  // A negative count means the text runs to its terminating null; otherwise exactly that many
  // bytes are taken.
  std::string bytes = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
  texts.push_back({bytes, static_cast<int>(rect->left), static_cast<int>(rect->top), color});
  log_->Note(TextEntry(bytes, static_cast<int>(rect->left), static_cast<int>(rect->top), color));
  return 18;
}

HRESULT FakeSegment::GetLength(MUSIC_TIME* length) {
  if (length) *length = 768 * 4;
  return S_OK;
}

HRESULT FakeLoader::LoadObjectFromFile(REFGUID, REFIID, WCHAR* fileName, void** object) {
  std::string name;
  for (const WCHAR* c = fileName; c && *c; ++c) name += static_cast<char>(*c);
  // Noted before the failure is decided, so a load that fails is in the log too.
  log_->Note("load " + name);
  if (failing.count(name)) return E_FAIL;
  // The vector may move its pointers as it grows, but the segments stay where they are, so the
  // game's pointers hold as long as the loader lives.
  segments_.push_back(std::make_unique<FakeSegment>());
  *object = static_cast<IDirectMusicSegment8*>(segments_.back().get());
  return S_OK;
}

HRESULT RecordingPerformance::PlaySegmentEx(IUnknown* source, WCHAR* name, IUnknown* transition, DWORD flags,
                                            REFERENCE_TIME start, IDirectMusicSegmentState** state,
                                            IUnknown* from, IUnknown* path) {
  const bool plain = name == nullptr && transition == nullptr && start == 0 && state == nullptr && from == nullptr;
  const char* kind = "other";
  // The null test keeps a missing path from matching a global that is null as well.
  if (plain && flags == 0 && path != nullptr && path == static_cast<IUnknown*>(g_pAudioPath1)) kind = "music";
  if (plain && flags == DMUS_SEGF_SECONDARY && path != nullptr && path == static_cast<IUnknown*>(g_pAudioPath2))
    kind = "effect";
  log_->Note("play " + std::to_string(SlotOf(source)) + " " + kind);
  return S_OK;
}

HRESULT RecordingPerformance::Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* state, MUSIC_TIME time,
                                   DWORD flags) {
  log_->Note(segment == nullptr && state == nullptr && time == 0 && flags == 0 ? "stop" : "stop other");
  return S_OK;
}

D3DPRESENT_PARAMETERS Params() {
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = d3d8::Device::kWidth;
  params.BackBufferHeight = d3d8::Device::kHeight;
  return params;
}

void Scene::SetUp() {
  ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);
  testctl::Enable();
  // Created with one reference, which TearDown gives back.
  screen = new d3d8::Device(nullptr, Params());
  device = std::make_unique<RecordingDevice>(&log, screen);
  font = std::make_unique<RecordingFont>(&log);
  loader = std::make_unique<FakeLoader>(&log);
  performance = std::make_unique<RecordingPerformance>(&log);
  g_pDevice = device.get();
  g_pFont = font.get();
  g_pLoader = loader.get();
  g_pPerformance = performance.get();
  g_pAudioPath1 = &musicPath;
  g_pAudioPath2 = &effectsPath;
  ClearScreen();
  // Opens the scene once for the whole test, so that the drawing functions can be called directly.
  screen->BeginScene();
}

void Scene::TearDown() {
  // The game keeps its textures for the whole run; a test ends it here.
  for (const Slot& slot : kSlots) {
    // The textures are released while the device still exists.
    if (*slot.texture != nullptr) (*slot.texture)->Release();
    *slot.texture = nullptr;
  }
  // Only forgotten, not released: the loader owns the segments.
  for (IDirectMusicSegment8*& segment : g_pSegment) segment = nullptr;
  g_pDevice = nullptr;
  g_pFont = nullptr;
  g_pLoader = nullptr;
  g_pPerformance = nullptr;
  g_pAudioPath1 = g_pAudioPath2 = nullptr;
  // Unbinds the texture last drawn with before the device goes.
  screen->SetTexture(0, nullptr);
  screen->Release();
  testctl::Disable();
}

std::vector<Draw> Scene::TakeDraws() {
  std::vector<Draw> draws;
  // The swap hands over the list and leaves the device an empty one. The log keeps its entries.
  draws.swap(device->draws);
  return draws;
}

std::vector<Text> Scene::TakeTexts() {
  std::vector<Text> texts;
  texts.swap(font->texts);
  return texts;
}

void Scene::ClearScreen(DWORD color) {
  // No rectangles means the whole screen; depth goes back to 1.0, the farthest value.
  screen->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
}

}  // namespace scenetest
