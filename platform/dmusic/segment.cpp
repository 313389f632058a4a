#include <cstdio>

#include "platform/dmusic/objects.h"
#include "platform/testing.h"

namespace dmusic {

std::string Hex(DWORD value) {
  char text[16];
  snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(value));
  return text;
}

bool Failing(const char* operation, HRESULT* result) {
  int64_t wanted;
  if (!testctl::hook::Fail(operation, &wanted)) return false;
  *result = static_cast<HRESULT>(wanted);
  return true;
}

Segment::Segment(std::string name, Content content) : name_(std::move(name)), content_(std::move(content)) {}

Segment::~Segment() {
  testctl::hook::Record("Release(IDirectMusicSegment8 " + name_ + ")");
  if (downloaded_) Drop();
}

HRESULT Segment::QueryInterface(REFIID iid, void** object) { return Answer(iid, IID_IDirectMusicSegment8, object); }

HRESULT Segment::GetLength(MUSIC_TIME* length) {
  testctl::hook::Record("GetLength(" + name_ + ")");
  HRESULT hr;
  if (Failing("GetLength", &hr)) return hr;
  if (!length) return E_POINTER;
  *length = content_.length;
  return S_OK;
}

HRESULT Segment::SetRepeats(DWORD repeats) {
  testctl::hook::Record("SetRepeats(" + name_ + ", " + Hex(repeats) + ")");
  HRESULT hr;
  if (Failing("SetRepeats", &hr)) return hr;
  repeats_ = repeats;
  return S_OK;
}

HRESULT Segment::SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) {
  testctl::hook::Record("SetLoopPoints(" + name_ + ", " + std::to_string(start) + ", " + std::to_string(end) + ")");
  HRESULT hr;
  if (Failing("SetLoopPoints", &hr)) return hr;
  if (start < 0 || end < 0 || end > content_.length || (end != 0 && start >= end)) return kOutOfRange;
  // The mixer loops whole pieces only; (0, 0) means the whole segment.
  if (start != 0 || (end != 0 && end != content_.length)) return E_NOTIMPL;
  return S_OK;
}

HRESULT Segment::SetParam(REFGUID type, DWORD, DWORD, MUSIC_TIME, void*) {
  bool midiFile = type == GUID_StandardMIDIFile;
  testctl::hook::Record("SetParam(" + name_ + (midiFile ? ", StandardMIDIFile)" : ", ?)"));
  HRESULT hr;
  if (Failing("SetParam", &hr)) return hr;
  // Every piece plays with the General MIDI instruments anyway: the mark
  // changes nothing here.
  return midiFile ? S_OK : E_NOTIMPL;
}

HRESULT Segment::Download(IUnknown* target) {
  testctl::hook::Record("Download(" + name_ + ")");
  HRESULT hr;
  if (Failing("Download", &hr)) return hr;
  auto* performance = dynamic_cast<Performance*>(target);
  if (!performance) return E_INVALIDARG;
  if (!performance->open()) return kNotInitialised;
  if (downloaded_) {
    if (downloaded_ != performance) return E_INVALIDARG;  // one performance at a time
    ++downloads_;
    return S_OK;
  }
  if (content_.music) {
    // The SoundFont's own line says why it failed.
    if (!performance->ReadyMusic()) return E_FAIL;
    // The sequencer reads the file's bytes in place; the segment keeps them.
    music_ = MakePiece(content_, performance->rate());
  } else {
    chunk_ = Mix_LoadWAV_RW(SDL_RWFromConstMem(content_.bytes.data(), static_cast<int>(content_.bytes.size())), 1);
    if (!chunk_) {
      fprintf(stderr, "sound: %s: %s\n", name_.c_str(), Mix_GetError());
      return E_FAIL;
    }
  }
  downloaded_ = performance;
  downloaded_->AddRef();
  downloads_ = 1;
  return S_OK;
}

HRESULT Segment::Unload(IUnknown* target) {
  testctl::hook::Record("Unload(" + name_ + ")");
  HRESULT hr;
  if (Failing("Unload", &hr)) return hr;
  auto* performance = dynamic_cast<Performance*>(target);
  if (!performance) return E_INVALIDARG;
  // Never downloaded there (a download that failed): nothing to take back.
  if (downloaded_ != performance) return S_FALSE;
  if (--downloads_ > 0) return S_OK;
  // Nothing may play what goes away. (The caller holds the segment; the
  // performance's own references to it are what this lets go of.)
  performance->Silence(this);
  Drop();
  return S_OK;
}

// The performance holds every segment it plays, so nothing plays this one.
void Segment::Drop() {
  Performance* performance = downloaded_;
  music_.reset();
  if (chunk_) Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
  downloaded_ = nullptr;
  downloads_ = 0;
  performance->Release();
}

const Piece* Segment::MusicFor(const Performance* performance) const {
  return downloaded_ == performance ? music_.get() : nullptr;
}

Mix_Chunk* Segment::ChunkFor(const Performance* performance) const {
  return downloaded_ == performance ? chunk_ : nullptr;
}

}  // namespace dmusic
