// The music stand-in's objects: a performance that owns the SDL2_mixer
// device, audio paths, segments read from MIDI and WAV files, the loader and
// the composer.
#pragma once

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/dmusic.h"

namespace dmusic {

// Failure results of our own.
constexpr HRESULT kNotInitialised = static_cast<HRESULT>(0x8878F001);  // InitAudio not done, or closed down
constexpr HRESULT kAlreadyInitialised = static_cast<HRESULT>(0x8878F002);
constexpr HRESULT kNoDevice = static_cast<HRESULT>(0x8878F003);         // the sound device would not open
constexpr HRESULT kFileNotFound = static_cast<HRESULT>(0x8878F004);     // missing or unreadable
constexpr HRESULT kBadFile = static_cast<HRESULT>(0x8878F005);          // not a well-formed MIDI or WAV file
constexpr HRESULT kNotDownloaded = static_cast<HRESULT>(0x8878F006);    // played before its download
constexpr HRESULT kBadPath = static_cast<HRESULT>(0x8878F007);          // search directory is no directory
constexpr HRESULT kOutOfRange = static_cast<HRESULT>(0x8878F008);

// The rate the performance asks of the device, which the waves are checked
// to convert to.
constexpr int kAudioRate = 44100;

// One event of a MIDI track, as the reader walks it.
struct MidiEvent {
  uint64_t tick = 0;   // from the track's start
  uint8_t status = 0;  // 0xFF meta, 0xF0 or 0xF7 system exclusive, else a channel status
  uint8_t type = 0;    // of a meta event
  uint8_t data[2] = {};
  const uint8_t* bytes = nullptr;  // of a meta or system exclusive event
  uint32_t length = 0;
};

// Walks the events of one track chunk, [p, end).
class TrackCursor {
 public:
  TrackCursor() = default;
  TrackCursor(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}
  // The next event; false at the track's end (its end-of-track event or the
  // chunk's end), or on a malformed event, with the reason.
  bool Next(MidiEvent* event, std::string* reason);
  // Where the track ends, once Next returned false without a reason.
  uint64_t tick() const { return tick_; }

 private:
  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  uint64_t tick_ = 0;
  uint8_t running_ = 0;
};

// Where a checked MIDI file's tracks are, for the sequencer.
struct MidiLayout {
  uint16_t division = 0;  // ticks to the quarter note
  std::vector<std::pair<size_t, size_t>> tracks;  // offset and size of each chunk's events
};

// A file checked by the loader: a music piece or a wave, with its length in
// music time (DMUS_PPQ ticks to the quarter note; a wave counts at 120 beats
// a minute).
struct Content {
  bool music = false;
  std::vector<uint8_t> bytes;
  MUSIC_TIME length = 0;
  MidiLayout layout;  // of a music piece
};

// A piece as the sequencer plays it: the file's bytes (held by the segment)
// and its length in sample frames at the rate it was made for.
struct Piece {
  const uint8_t* bytes = nullptr;
  MidiLayout layout;
  uint64_t frames = 0;  // one pass, at least 1
};
// The piece of a checked file, timed at the rate.
std::unique_ptr<Piece> MakePiece(const Content& content, int rate);

// True while a piece plays on the music path of the open performance.
bool MusicPlaying();

// The SoundFont the synthesiser loads: Debian's General MIDI one, unless a
// test points elsewhere (an empty path restores it).
void SetSoundFont(const std::string& path);

// Reads a standard MIDI file far enough to know it is whole: header, every
// track chunk inside the file, every event well formed. Fills the length;
// on failure says why.
bool ReadMidi(const uint8_t* data, size_t size, MUSIC_TIME* length, std::string* reason,
              MidiLayout* layout = nullptr);
// Same for a RIFF WAVE file: a format chunk, a data chunk inside the file,
// and samples SDL can decode.
bool ReadWave(const uint8_t* data, size_t size, MUSIC_TIME* length, std::string* reason);

// UTF-16 text (up to its terminator) to UTF-8.
std::string Utf8FromWide(const WCHAR* text);
// "0x" and lower-case hex digits, for the call record.
std::string Hex(DWORD value);
// Counts the call for the test controls; true when it is to fail, with the
// result.
bool Failing(const char* operation, HRESULT* result);

class Performance;

class Segment : public com::RefCounted<IDirectMusicSegment8> {
 public:
  // name: the file as the loader was asked for it, for the call record.
  Segment(std::string name, Content content);
  ~Segment() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE GetLength(MUSIC_TIME* length) override;
  HRESULT STDMETHODCALLTYPE SetRepeats(DWORD repeats) override;
  HRESULT STDMETHODCALLTYPE SetLoopPoints(MUSIC_TIME start, MUSIC_TIME end) override;
  HRESULT STDMETHODCALLTYPE SetParam(REFGUID type, DWORD group, DWORD index, MUSIC_TIME time, void* param) override;
  HRESULT STDMETHODCALLTYPE Download(IUnknown* target) override;
  HRESULT STDMETHODCALLTYPE Unload(IUnknown* target) override;

  const std::string& name() const { return name_; }
  bool music() const { return content_.music; }
  DWORD repeats() const { return repeats_; }
  // True the first time only.
  bool FirstRefusalAsEffect() {
    bool first = !refusedAsEffect_;
    refusedAsEffect_ = true;
    return first;
  }
  // What plays, once downloaded to the given performance; else null.
  const Piece* MusicFor(const Performance* performance) const;
  Mix_Chunk* ChunkFor(const Performance* performance) const;

 private:
  void Drop();  // gives the download back

  std::string name_;
  Content content_;
  DWORD repeats_ = 0;
  bool refusedAsEffect_ = false;
  Performance* downloaded_ = nullptr;  // holds a reference while downloaded
  int downloads_ = 0;
  std::unique_ptr<Piece> music_;  // reads from content_.bytes
  Mix_Chunk* chunk_ = nullptr;
};

class AudioPath : public com::RefCounted<IDirectMusicAudioPath8> {
 public:
  // label: "default" or the standard path's number, for the call record.
  AudioPath(uint64_t performance, std::string label) : performance_(performance), label_(std::move(label)) {}
  ~AudioPath() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;

  uint64_t performance() const { return performance_; }
  const std::string& label() const { return label_; }

 private:
  uint64_t performance_;  // the serial of the performance that made it
  std::string label_;
};

class Music;

class Performance : public com::RefCounted<IDirectMusicPerformance8> {
 public:
  Performance();
  ~Performance() override;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE InitAudio(IDirectMusic** music, IDirectSound** sound, HWND window, DWORD defaultPathType,
                                      DWORD performanceChannels, DWORD flags, DMUS_AUDIOPARAMS* params) override;
  HRESULT STDMETHODCALLTYPE GetDefaultAudioPath(IDirectMusicAudioPath8** path) override;
  HRESULT STDMETHODCALLTYPE CreateStandardAudioPath(DWORD type, DWORD performanceChannels, BOOL activate,
                                                    IDirectMusicAudioPath8** path) override;
  HRESULT STDMETHODCALLTYPE PlaySegmentEx(IUnknown* source, WCHAR* segmentName, IUnknown* transition, DWORD flags,
                                          REFERENCE_TIME startTime, IDirectMusicSegmentState** segmentState,
                                          IUnknown* from, IUnknown* audioPath) override;
  HRESULT STDMETHODCALLTYPE Stop(IDirectMusicSegment* segment, IDirectMusicSegmentState* segmentState, MUSIC_TIME time,
                                 DWORD flags) override;
  HRESULT STDMETHODCALLTYPE CloseDown() override;

  bool open() const { return open_; }
  // Readies the synthesiser for a piece: false, with one stderr line naming
  // the SoundFont, when it cannot be loaded.
  bool ReadyMusic();
  int rate() const { return rate_; }
  // Silences a segment whose download goes away.
  void Silence(Segment* segment);

 private:
  friend bool MusicPlaying();
  void StopAll();
  void StopPrimary();
  void ForgetFinishedEffects();
  int PlayEffect(Mix_Chunk* chunk, int loops);

  uint64_t serial_;
  bool open_ = false;  // between a successful InitAudio and CloseDown
  int rate_ = kAudioRate;  // the device's
  Music* music_ = nullptr;  // the sequencer and synthesiser, while open
  AudioPath* default_ = nullptr;
  int standardPaths_ = 0;
  Segment* primary_ = nullptr;  // the music path's segment, one reference
  int primaryChannel_ = -1;     // where a wave primary plays
  std::vector<Segment*> effects_;  // by mixer channel: the segment playing there, one reference
};

}  // namespace dmusic
