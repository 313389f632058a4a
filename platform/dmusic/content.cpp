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
  uint32_t headerLength = Big32(data + 4);
  if (headerLength < 6 || headerLength > size - 8) return Fail(reason, "bad MIDI header");
  uint16_t format = Big16(data + 8);
  uint16_t tracks = Big16(data + 10);
  uint16_t division = Big16(data + 12);
  if (format > 2) return Fail(reason, "unknown MIDI format " + std::to_string(format));
  if (tracks == 0) return Fail(reason, "no tracks");
  if (division == 0) return Fail(reason, "zero time division");

  const uint8_t* p = data + 8 + headerLength;
  const uint8_t* end = data + size;
  uint64_t longest = 0;
  for (int found = 0; found < tracks;) {
    if (end - p < 8) return Fail(reason, "file ends before track " + std::to_string(found + 1) + " of " +
                                             std::to_string(tracks));
    uint32_t chunk = Big32(p + 4);
    if (chunk > size_t(end - p - 8)) return Fail(reason, "track chunk runs past the end of the file");
    if (memcmp(p, "MTrk", 4) == 0) {
      uint64_t ticks;
      if (!ReadTrack(p + 8, p + 8 + chunk, &ticks, reason)) return false;
      if (ticks > longest) longest = ticks;
      ++found;
    }
    p += 8 + chunk;  // chunks of other kinds are skipped
  }

  double quarters;
  if (division & 0x8000) {
    // Frames a second and ticks a frame: real time, counted at 120 beats a minute.
    int fps = -static_cast<int8_t>(division >> 8);
    int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame == 0) return Fail(reason, "bad time division");
    quarters = double(longest) / (double(fps) * perFrame) * 2.0;
  } else {
    quarters = double(longest) / division;
  }
  double musicTime = quarters * DMUS_PPQ;
  if (musicTime > std::numeric_limits<MUSIC_TIME>::max()) return Fail(reason, "too long");
  *length = static_cast<MUSIC_TIME>(musicTime);
  return true;
}

bool ReadWave(const uint8_t* data, size_t size, MUSIC_TIME* length, std::string* reason) {
  if (size < 12 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0)
    return Fail(reason, "no RIFF WAVE header");
  const uint8_t* format = nullptr;
  bool haveData = false;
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
    }
    at += std::min<size_t>(size - at, size_t(8) + chunk + (chunk & 1));  // chunks are padded to even sizes
  }
  if (!format) return Fail(reason, "no format chunk");
  if (!haveData) return Fail(reason, "no sample data");

  uint16_t channels = Little16(format + 2);
  uint32_t rate = Little32(format + 4);
  uint16_t blockAlign = Little16(format + 12);
  if (channels == 0 || rate == 0 || blockAlign == 0) return Fail(reason, "bad format chunk");

  // SDL decides whether it can decode the encoding.
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 bytes = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1, &spec, &samples, &bytes))
    return Fail(reason, std::string("undecodable wave: ") + SDL_GetError());
  SDL_FreeWAV(samples);
  int frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
  double seconds = frameBytes > 0 && spec.freq > 0 ? double(bytes) / frameBytes / spec.freq : 0.0;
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
