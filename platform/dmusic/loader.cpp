/*
 * Turns a file name given by the game into a segment whose bytes have already been checked. The
 * name becomes UTF-8, is joined to the search directory and read into memory; the content check
 * then tells music from waves and fills in the length before the segment takes the bytes over. The
 * search directory is the loader's only state of its own, so it must be set before relative names
 * that depend on it are loaded. Callers reach these classes through the factories registered at
 * the end.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "platform/dmusic/classes.h"
#include "platform/dmusic/objects.h"
#include "platform/sdl/file.h"
#include "platform/testing.h"

namespace dmusic {
namespace {

constexpr size_t kLargestFile = 64u << 20;  // far past any piece or effect

// Named as a wave: the game plays its effects from such files, and a piece
// there would load and never sound.
bool NamedWave(const std::string& name) {
  // The case of the extension does not matter: "HIT.WAV" counts too.
  return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".wav") == 0;
}

// A music piece or a wave, told by its first bytes and checked whole.
bool CheckContent(const std::string& name, Content* content, std::string* reason) {
  // Fills in the length and, for music, the track layout that playback walks later. On false the
  // reason is set and the content may be half filled, so the caller must drop it.
  const std::vector<uint8_t>& b = content->bytes;
  if (b.empty()) {
    *reason = "empty file";
    return false;
  }
  // The size tests come before each memcmp, which would otherwise read past the end of a short
  // file.
  if (b.size() >= 4 && memcmp(b.data(), "MThd", 4) == 0) {
    if (NamedWave(name)) {
      *reason = "a MIDI file named as a wave; an effect must be a wave";
      return false;
    }
    content->music = true;
    return ReadMidi(b.data(), b.size(), &content->length, reason, &content->layout);
  }
  if (b.size() >= 12 && memcmp(b.data(), "RIFF", 4) == 0 && memcmp(b.data() + 8, "WAVE", 4) == 0)
    return ReadWave(b.data(), b.size(), &content->length, reason);
  *reason = "neither a standard MIDI file nor a WAV file";
  return false;
}

class Loader : public com::RefCounted<IDirectMusicLoader8> {
 public:
  ~Loader() override { testctl::hook::Record("Release(IDirectMusicLoader8)"); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Answer(iid, IID_IDirectMusicLoader8, object);
  }

  HRESULT STDMETHODCALLTYPE SetSearchDirectory(REFGUID objectClass, WCHAR* path, BOOL) override {
    std::string directory = Utf8FromWide(path);
    // Recorded ahead of the injected failure and the argument checks, so refused calls show up in
    // the record as well.
    testctl::hook::Record("SetSearchDirectory(" + directory + ")");
    HRESULT hr;
    if (Failing("SetSearchDirectory", &hr)) return hr;
    if (!path) return E_POINTER;
    if (objectClass != GUID_DirectMusicAllTypes && objectClass != CLSID_DirectMusicSegment) return E_INVALIDARG;
    struct stat st;
    bool found = stat(directory.c_str(), &st) == 0;
    if (!found || !S_ISDIR(st.st_mode)) {
      fprintf(stderr, "sound: search directory %s: %s\n", directory.c_str(),
              found ? "not a directory" : strerror(errno));
      return kBadPath;
    }
    // Stored only after all checks, so a failed call keeps the earlier directory.
    directory_ = directory;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE LoadObjectFromFile(REFGUID objectClass, REFIID iid, WCHAR* fileName,
                                               void** object) override {
    std::string name = Utf8FromWide(fileName);
    testctl::hook::Record("LoadObjectFromFile(" + name + ")");
    HRESULT hr;
    if (Failing("LoadObjectFromFile", &hr)) return hr;
    if (!object || !fileName) return E_POINTER;
    *object = nullptr;
    if (objectClass != CLSID_DirectMusicSegment) return E_INVALIDARG;  // segments are all it makes
    if (name.empty()) return kFileNotFound;
    // With directory "data", "a.mid" becomes "data/a.mid", while "/x/a.mid" stays as it is.
    std::string path = name[0] == '/' || directory_.empty() ? name : directory_ + "/" + name;
    Content content;
    std::string reason;
    bool read = sdl::ReadRegularFile(path, kLargestFile, &content.bytes, &reason);
    // The content is checked only after a successful read. Any read failure is reported as file
    // not found, and bad file is kept for bytes that were read but refused.
    if (!read || !CheckContent(name, &content, &reason)) {
      fprintf(stderr, "sound: %s: %s\n", path.c_str(), reason.c_str());
      return read ? kBadFile : kFileNotFound;
    }
    // QueryInterface takes the caller's reference and Release gives up the one held here. If the
    // iid is refused, that Release destroys the segment, so nothing leaks.
    auto* segment = new Segment(name, std::move(content));
    hr = segment->QueryInterface(iid, object);
    segment->Release();
    return hr;
  }

 private:
  std::string directory_;  // UTF-8; empty: the working directory
};

// Has no behaviour beyond identity and reference counting: it exists to be created, queried and
// released.
class Composer : public com::RefCounted<IDirectMusicComposer8> {
 public:
  ~Composer() override { testctl::hook::Record("Release(IDirectMusicComposer8)"); }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return Answer(iid, IID_IDirectMusicComposer8, object);
  }
};

}  // namespace

// Each factory makes a new object at every call, so loaders do not share a search directory.
void RegisterClasses() {
  com::RegisterClass(CLSID_DirectMusicPerformance, []() -> IUnknown* { return new Performance(); });
  com::RegisterClass(CLSID_DirectMusicLoader, []() -> IUnknown* { return new Loader(); });
  com::RegisterClass(CLSID_DirectMusicComposer, []() -> IUnknown* { return new Composer(); });
}

}  // namespace dmusic
