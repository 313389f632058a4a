// Checks of the files the loader reads, before anything plays them.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/dmusic/objects.h"

namespace dmusic {
namespace {

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Little32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }
uint16_t Little16(const uint8_t* p) { return uint16_t(p[1] << 8 | p[0]); }

// Far more than a piece needs; the sequencer looks at every track for each
// event it sends, so this also bounds a block's work.
constexpr int kMaxTracks = 127;
// Waves: what converts to the mixer's format in well under 512 MB.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
constexpr int kMaxChannels = 8;
constexpr uint64_t kMaxSampleBytes = 128u << 20;

std::string MegaBytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

bool Fail(std::string* reason, const std::string& why) {
  *reason = why;
  return false;
}

// A variable-length quantity: at most four bytes, inside [p, end).
bool ReadNumber(const uint8_t*& p, const uint8_t* end, uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 4; ++i) {
    if (p == end) return false;
    uint8_t b = *p++;
    *value = *value << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

}  // namespace

bool TrackCursor::Next(MidiEvent* event, std::string* reason) {
  if (p_ >= end_) return false;  // no end-of-track event: the track ends with its chunk
  uint32_t delta;
  if (!ReadNumber(p_, end_, &delta)) return Fail(reason, "bad delta time in a track");
  if (p_ == end_) return Fail(reason, "track cut off after a delta time");
  tick_ += delta;
  event->tick = tick_;
  uint8_t status = *p_;
  event->status = status;
  if (status == 0xFF) {  // meta event, of any length
    if (end_ - p_ < 2) return Fail(reason, "meta event cut off");
    event->type = p_[1];
    p_ += 2;
    if (!ReadNumber(p_, end_, &event->length) || event->length > size_t(end_ - p_))
      return Fail(reason, "meta event cut off");
    event->bytes = p_;
    p_ += event->length;
    running_ = 0;
    if (event->type == 0x2F) {  // end of track; anything after it is ignored
      p_ = end_;
      return false;
    }
    return true;
  }
  if (status == 0xF0 || status == 0xF7) {  // system exclusive, or an escape
    ++p_;
    if (!ReadNumber(p_, end_, &event->length) || event->length > size_t(end_ - p_))
      return Fail(reason, "system exclusive event cut off");
    event->bytes = p_;
    p_ += event->length;
    running_ = 0;
    return true;
  }
  if (status > 0xF0) return Fail(reason, "system message inside a track");
  if (status & 0x80) {
    running_ = status;
    ++p_;
  } else if (!running_) {
    return Fail(reason, "data byte without a status");
  }
  event->status = running_;
  uint8_t kind = running_ & 0xF0;
  int data = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
  if (end_ - p_ < data) return Fail(reason, "channel event cut off");
  for (int i = 0; i < data; ++i) {
    if (p_[i] & 0x80) return Fail(reason, "channel event cut off");
    event->data[i] = p_[i];
  }
  if (data == 1) event->data[1] = 0;
  p_ += data;
  return true;
}

bool ReadMidi(const uint8_t* data, size_t size, MUSIC_TIME* length, std::string* reason, MidiLayout* layout) {
  if (size < 14 || memcmp(data, "MThd", 4) != 0) return Fail(reason, "MIDI header cut off");
  uint32_t headerLength = Big32(data + 4);
  if (headerLength != 6) return Fail(reason, "MIDI header of " + std::to_string(headerLength) + " bytes, not 6");
  uint16_t format = Big16(data + 8);
  uint16_t tracks = Big16(data + 10);
  uint16_t division = Big16(data + 12);
  if (format > 2) return Fail(reason, "unknown MIDI format " + std::to_string(format));
  if (tracks == 0) return Fail(reason, "no tracks");
  if (tracks > kMaxTracks)
    return Fail(reason, std::to_string(tracks) + " tracks, more than " + std::to_string(kMaxTracks));
  if (division == 0) return Fail(reason, "zero time division");
  if (division & 0x8000) return Fail(reason, "time counted in frames a second, not in quarter notes");

  const uint8_t* p = data + 14;
  const uint8_t* end = data + size;
  uint64_t longest = 0;
  if (layout) {
    layout->division = division;
    layout->tracks.clear();
  }
  for (int found = 0; found < tracks; ++found) {
    std::string which = "track " + std::to_string(found + 1) + " of " + std::to_string(tracks);
    if (end - p < 8) return Fail(reason, "file ends before " + which);
    if (memcmp(p, "MTrk", 4) != 0) return Fail(reason, "a chunk of another kind in place of " + which);
    uint32_t chunk = Big32(p + 4);
    if (chunk > size_t(end - p - 8)) return Fail(reason, which + " runs past the end of the file");
    TrackCursor track(p + 8, p + 8 + chunk);
    MidiEvent event;
    reason->clear();
    while (track.Next(&event, reason)) {
    }
    if (!reason->empty()) return false;
    longest = std::max(longest, track.tick());
    if (layout) layout->tracks.emplace_back(p + 8 - data, chunk);
    p += 8 + chunk;
  }
  if (longest == 0) return Fail(reason, "the piece is 0 ticks long: nothing to play");

  double musicTime = double(longest) / division * DMUS_PPQ;
  if (musicTime > std::numeric_limits<MUSIC_TIME>::max()) return Fail(reason, "too long");
  // A piece of a few ticks still has a length.
  *length = std::max<MUSIC_TIME>(1, static_cast<MUSIC_TIME>(musicTime));
  return true;
}

bool ReadWave(const uint8_t* data, size_t size, MUSIC_TIME* length, std::string* reason) {
  if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(reason, "no RIFF WAVE header");
  const uint8_t* format = nullptr;
  uint32_t formatSize = 0;
  bool haveData = false;
  uint32_t dataBytes = 0;
  for (size_t at = 12; size - at >= 8 && !haveData;) {
    const uint8_t* p = data + at;
    uint32_t chunk = Little32(p + 4);
    if (chunk > size - at - 8) {
      return Fail(reason, std::string(memcmp(p, "data", 4) == 0 ? "sample data" : "a chunk") +
                              " runs past the end of the file");
    }
    if (memcmp(p, "fmt ", 4) == 0) {
      if (chunk < 16) return Fail(reason, "format chunk too short");
      format = p + 8;
      formatSize = chunk;
    } else if (memcmp(p, "data", 4) == 0) {
      if (!format) return Fail(reason, "sample data before the format");
      haveData = true;
      dataBytes = chunk;
    }
    at += std::min<size_t>(size - at, size_t(8) + chunk + (chunk & 1));  // chunks are padded to even sizes
  }
  if (!format) return Fail(reason, "no format chunk");
  if (!haveData) return Fail(reason, "no sample data");

  uint16_t tag = Little16(format);
  // WAVE_FORMAT_EXTENSIBLE: the real format leads the SubFormat.
  if (tag == 0xFFFE && formatSize >= 40) tag = Little16(format + 24);
  uint16_t channels = Little16(format + 2);
  uint32_t rate = Little32(format + 4);
  uint16_t blockAlign = Little16(format + 12);
  if (channels == 0 || rate == 0 || blockAlign == 0) return Fail(reason, "bad format chunk");
  // SDL's conversion to the mixer's rate and layout overflows on a wave far
  // off them (at 1 Hz it asks for a negative size), and grows every sample
  // many times over: only what converts to a sane size plays.
  if (rate < kMinRate || rate > kMaxRate)
    return Fail(reason, "sample rate of " + std::to_string(rate) + " Hz, outside " + std::to_string(kMinRate) +
                            " to " + std::to_string(kMaxRate));
  if (channels > kMaxChannels)
    return Fail(reason, std::to_string(channels) + " channels, more than " + std::to_string(kMaxChannels));
  // Compressed samples decode to 16 bits: four times their size at most.
  uint64_t decoded = uint64_t(dataBytes) * (tag == 1 || tag == 3 ? 1 : 4);
  if (decoded > kMaxSampleBytes) return Fail(reason, "more than " + MegaBytes(kMaxSampleBytes) + " of samples");

  // SDL decides whether it can decode the encoding.
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &spec, &samples, &bytes))
    return Fail(reason, std::string("undecodable wave: ") + SDL_GetError());
  SDL_FreeWAV(samples);
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, kAudioRate) < 0)
    return Fail(reason, std::string("samples SDL cannot convert: ") + SDL_GetError());
  // The mixer converts in a buffer of the samples' size times this.
  uint64_t converting = uint64_t(bytes) * std::max(1, cvt.len_mult);
  if (converting > kMaxSampleBytes)
    return Fail(reason, "samples that need " + MegaBytes(converting) + " to convert, more than " +
                            MegaBytes(kMaxSampleBytes));
  double seconds = double(bytes) / (SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels) / spec.freq;
  *length = static_cast<MUSIC_TIME>(seconds * 2.0 * DMUS_PPQ);
  return true;
}

std::string Utf8FromWide(const WCHAR* text) {
  std::string out;
  if (!text) return out;
  for (const WCHAR* p = text; *p; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | (c >> 12 & 0x3F));
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace dmusic
