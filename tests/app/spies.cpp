/*
 * Install swaps g_pDevice for a Device that notes the calls it tracks as text and passes them on
 * to the device it wraps. Entries go through Note, which first has Sync pull in the music calls
 * and debug lines testctl has logged since the last one. The timeline, the read positions and the
 * state switch are file globals, so they carry over until Install or Forget resets them.
 */
#include "tests/app/spies.h"

#include <cstdio>

#include "game/title.h"
#include "graphics/dx8.h"
#include "platform/testing.h"

namespace spies {
namespace {

std::vector<std::string> g_timeline;
// Read positions in testctl's lists. They fit lists that only grow: if one is emptied, new entries
// are skipped until Forget lines the positions up again.
size_t g_callsSeen = 0;
size_t g_linesSeen = 0;
bool g_noteStates = false;

bool IsMusicCall(const std::string& call) {
  // The bracket is part of the prefix, so "Stop(all)" matches but a longer name starting with Stop
  // does not.
  return call.rfind("PlaySegmentEx(", 0) == 0 || call.rfind("Stop(", 0) == 0;
}

// What happened since the last note goes first, so the timeline keeps the
// order of events. Between two device calls the music calls are put before
// the debug lines, which is the order the frame makes them in.
void Sync() {
  const std::vector<std::string>& calls = testctl::Calls();
  for (; g_callsSeen < calls.size(); ++g_callsSeen)
    if (IsMusicCall(calls[g_callsSeen])) g_timeline.push_back(calls[g_callsSeen]);
  const std::vector<std::string>& lines = testctl::DebugLines();
  for (; g_linesSeen < lines.size(); ++g_linesSeen) g_timeline.push_back(lines[g_linesSeen]);
}

void Note(const std::string& entry) {
  Sync();
  g_timeline.push_back(entry);
}

std::string TextureName(IDirect3DBaseTexture8* texture) {
  // Null goes first, or it would match a texture global that is itself null.
  if (texture == nullptr) return "none";
  if (texture == g_pStartTex) return "Start";
  if (texture == g_pStart2Tex) return "Start2";
  return "other";
}

class Device : public IDirect3DDevice8 {
 public:
  explicit Device(IDirect3DDevice8* inner) : inner_(inner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return inner_->QueryInterface(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The wrapper counts its own references and owns just one on the inner device, given back when
    // the count reaches zero.
    if (--refs_ > 0) return refs_;
    Note("Release");
    inner_->Release();
    delete this;
    return 0;
  }

  HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                  DWORD stencil) override {
    char entry[96];
    // A clear to depth 1.0 with no rects reads "Clear(0, null, 1, 0x00000000, 1, 0)".
    snprintf(entry, sizeof(entry), "Clear(%u, %s, %u, 0x%08X, %g, %u)", count, rects ? "rects" : "null", flags, color,
             z, stencil);
    Note(entry);
    return inner_->Clear(count, rects, flags, color, z, stencil);
  }
  HRESULT STDMETHODCALLTYPE BeginScene() override {
    Note("BeginScene");
    return inner_->BeginScene();
  }
  HRESULT STDMETHODCALLTYPE EndScene() override {
    Note("EndScene");
    return inner_->EndScene();
  }
  HRESULT STDMETHODCALLTYPE Present(const RECT* source, const RECT* dest, HWND window, const void* dirty) override {
    bool whole = !source && !dest && !window && !dirty;
    Note(whole ? "Present" : "Present(part)");
    return inner_->Present(source, dest, window, dirty);
  }
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* params) override {
    Note(params == &g_d3dpp ? "Reset(g_d3dpp)" : "Reset(other)");
    return inner_->Reset(params);
  }
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    if (g_noteStates) Note("SetRenderState(" + std::to_string(state) + ", " + std::to_string(value) + ")");
    return inner_->SetRenderState(state, value);
  }
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override {
    // Kept only to name the next draw; the pointer is compared, never followed, so no reference is
    // taken.
    texture_ = texture;
    return inner_->SetTexture(stage, texture);
  }
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override {
    if (g_noteStates) {
      char entry[40];
      snprintf(entry, sizeof(entry), "SetVertexShader(0x%X)", static_cast<unsigned>(handle));
      Note(entry);
    }
    return inner_->SetVertexShader(handle);
  }
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* data, UINT stride) override {
    Note("Draw(" + TextureName(texture_) + ")");
    return inner_->DrawPrimitiveUP(type, count, data, stride);
  }

 private:
  ~Device() override = default;
  IDirect3DDevice8* inner_;
  ULONG refs_ = 1;
  IDirect3DBaseTexture8* texture_ = nullptr;
};

}  // namespace

void Install() {
  g_noteStates = false;
  // Call once per device: a second Install would wrap the wrapper and note each call twice.
  if (g_pDevice) g_pDevice = new Device(g_pDevice);
  Forget();
}

const std::vector<std::string>& Timeline() {
  Sync();
  return g_timeline;
}

void Forget() {
  g_timeline.clear();
  // Moving the positions to the end skips older entries without touching testctl's own lists.
  g_callsSeen = testctl::Calls().size();
  g_linesSeen = testctl::DebugLines().size();
}

void NoteStates() { g_noteStates = true; }

}  // namespace spies
