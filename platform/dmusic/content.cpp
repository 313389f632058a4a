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

constexpr int kMaxTracks = 127;  // the player takes no more
// Waves: what converts to the mixer's format in well under 512 MB.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
constexpr int kMaxChannels = 8;
constexpr uint64_t kMaxSampleBytes = 128u << 20;
constexpr int kMixerRate = 44100;  // what the performance asks of the device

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

// Walks one track's events; the track's end in ticks.
bool ReadTrack(const uint8_t* p, const uint8_t* end, uint64_t* ticks, std::string* reason) {
  uint8_t running = 0;
  *ticks = 0;
  while (p < end) {
    uint32_t delta;
    if (!ReadNumber(p, end, &delta)) return Fail(reason, "bad delta time in a track");
    *ticks += delta;
    if (p == end) return Fail(reason, "track cut off after a delta time");
    uint8_t status = *p;
    if (status == 0xFF) {  // meta event
      if (end - p < 2) return Fail(reason, "meta event cut off");
      uint8_t type = p[1];
      p += 2;
      uint32_t length;
      if (!ReadNumber(p, end, &length) || length > size_t(end - p)) return Fail(reason, "meta event cut off");
      // The player refuses these at any other length, and a refused piece
      // that loops is retried without end.
      int wanted = type == 0x2F ? 0 : type == 0x51 ? 3 : type == 0x54 ? 5 : type == 0x58 ? 4 : type == 0x59 ? 2 : -1;
      if (wanted >= 0 && length != uint32_t(wanted))
        return Fail(reason, "meta event " + Hex(type) + " of " + std::to_string(length) + " bytes, not " +
                                std::to_string(wanted));
      p += length;
      if (type == 0x2F) return true;  // end of track; anything after it is ignored
      running = 0;
    } else if (status == 0xF0 || status == 0xF7) {  // system exclusive
      ++p;
      uint32_t length;
      if (!ReadNumber(p, end, &length) || length > size_t(end - p)) return Fail(reason, "system exclusive event cut off");
      p += length;
      running = 0;
    } else if (status > 0xF0) {
      return Fail(reason, "system message inside a track");
    } else {
      if (status & 0x80) {
        running = status;
        ++p;
      } else if (!running) {
        return Fail(reason, "data byte without a status");
      }
      uint8_t kind = running & 0xF0;
      int data = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      if (end - p < data) return Fail(reason, "channel event cut off");
      for (int i = 0; i < data; ++i)
        if (p[i] & 0x80) return Fail(reason, "channel event cut off");
      p += data;
    }
  }
  return true;  // no end-of-track event: the track ends with its chunk
}

}  // namespace

bool ReadMidi(const uint8_t* data, size_t size, MUSIC_TIME* length, std::string* reason) {
  if (size < 14 || memcmp(data, "MThd", 4) != 0) return Fail(reason, "MIDI header cut off");
  // What the synthesiser's player takes; it plays looping pieces in a loop of
  // its own that any file it refuses, or one that ends where it starts, never
  // leaves (the sound stops answering). So the check refuses them here.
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
  for (int found = 0; found < tracks; ++found) {
    std::string which = "track " + std::to_string(found + 1) + " of " + std::to_string(tracks);
    if (end - p < 8) return Fail(reason, "file ends before " + which);
    if (memcmp(p, "MTrk", 4) != 0) return Fail(reason, "a chunk of another kind in place of " + which);
    uint32_t chunk = Big32(p + 4);
    if (chunk > size_t(end - p - 8)) return Fail(reason, which + " runs past the end of the file");
    uint64_t ticks;
    if (!ReadTrack(p + 8, p + 8 + chunk, &ticks, reason)) return false;
    if (ticks > longest) longest = ticks;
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
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 2, kMixerRate) < 0)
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
