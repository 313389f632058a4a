/*
 * Loads the game's pictures, music and sounds as raw bytes and decodes them into plain structures
 * that can be checked. ReadFile supplies the bytes, and DecodeBmp, ParseMidi and ParseWav pick
 * fields out of them with Le and Be. Each decoder returns an empty string on success and otherwise
 * a short reason. ParseMidi also collects note-pairing problems in out->faults without stopping,
 * so an empty result does not mean there are no faults.
 */
#include "tests/assets/asset_files.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace assets {
namespace {

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  // Starts at the last byte so that it ends up highest: 0x80 0x02 gives 0x02, then 0x0280, which
  // is 640.
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
  return v;
}

uint32_t Be(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | b[at + i];
  return v;
}

}  // namespace

const PictureFile kPictures[7] = {{"Start.bmp", 640, 480}, {"Start2.bmp", 640, 480}, {"Back.bmp", 640, 480},
                                  {"Back2.bmp", 640, 480}, {"MapChip.bmp", 64, 32},  {"boll.bmp", 32, 32},
                                  {"MyChar.bmp", 128, 32}};
const char* const kSoundFiles[4] = {"miyabi.mid", "chageki_gm.mid", "button_04.wav", "button_02.wav"};

std::string SourcePath(const std::string& relative) { return std::string(BALLGAME_SOURCE_DIR) + "/" + relative; }

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, which the decoders turn down in their
  // first size check.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DecodeBmp(const std::vector<uint8_t>& b, Bitmap* out) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return "not a BMP";
  if (Le(b, 2, 4) != b.size()) return "file size field does not match";
  if (Le(b, 14, 4) != 40) return "not a BITMAPINFOHEADER";
  const int width = static_cast<int>(Le(b, 18, 4));
  const int height = static_cast<int>(Le(b, 22, 4));
  if (width <= 0 || height <= 0) return "not a bottom-up picture";
  if (Le(b, 26, 2) != 1 || Le(b, 28, 2) != 24) return "not 24 bits a pixel";
  if (Le(b, 30, 4) != 0) return "compressed";
  const size_t offset = Le(b, 10, 4);
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) & ~3 makes 16.
  const size_t row = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  if (offset + row * height != b.size()) return "pixel data size does not match";
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    // The file stores the bottom row first, so with 480 rows, y = 0 reads stored row 479 and
    // pixels ends up top-down.
    const size_t src = offset + row * (height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const size_t p = src + x * 3;
      // Bytes come as blue, green, red: 0x10 0x20 0x30 becomes 0x302010.
      out->pixels[y * width + x] = (uint32_t{b[p + 2]} << 16) | (uint32_t{b[p + 1]} << 8) | b[p];
    }
  }
  return "";
}

// Tempos, notes, programs and faults are appended, never cleared, so pass a fresh Midi for each
// file.
std::string ParseMidi(const std::vector<uint8_t>& b, Midi* out) {
  if (b.size() < 14 || Be(b, 0, 4) != 0x4D546864 || Be(b, 4, 4) != 6) return "no MThd header";
  out->format = static_cast<int>(Be(b, 8, 2));
  const int tracks = static_cast<int>(Be(b, 10, 2));
  out->division = static_cast<int>(Be(b, 12, 2));
  if (out->division & 0x8000) return "SMPTE time division";
  size_t at = 14;
  for (int track = 0; track < tracks; ++track) {
    if (at + 8 > b.size() || Be(b, at, 4) != 0x4D54726B) return "missing MTrk chunk";
    const size_t end = at + 8 + Be(b, at + 4, 4);
    if (end > b.size()) return "track runs past the file";
    at += 8;
    int tick = 0, running = 0, sounding[16][128];
    // Holds the start tick of each sounding key. Silence is -1 because 0 is a valid start.
    for (auto& ch : sounding) {
      for (int& s : ch) s = -1;
    }
    bool ended = false;
    while (at < end && !ended) {
      uint32_t delta = 0;
      for (int i = 0;; ++i) {
        // A delta has at most four bytes, seven bits in each, and the top bit means more follow:
        // 0x81 0x48 gives 1 * 128 + 72 = 200 ticks.
        if (i == 4 || at >= end) return "bad delta time";
        const uint8_t c = b[at++];
        delta = (delta << 7) | (c & 0x7F);
        if (!(c & 0x80)) break;
      }
      tick += static_cast<int>(delta);
      int status = b[at];
      if (status & 0x80) {
        ++at;
      } else if (running) {
        // Running status: the byte just looked at is already the first data byte, so the position
        // stays put.
        status = running;
      } else {
        return "data byte without a status";
      }
      if (status == 0xFF) {
        const int type = b[at];
        const size_t len = b[at + 1];  // all of ours fit in one byte
        if (type == 0x51 && len == 3) out->tempos.push_back(static_cast<int>(Be(b, at + 2, 3)));
        if (type == 0x2F) {
          out->track_ends.push_back(tick);
          ended = true;
        }
        // Skips the type byte, the length byte and the data, so meta events of other types are
        // passed over.
        at += 2 + len;
        continue;
      }
      if (status == 0xF0 || status == 0xF7) return "system-exclusive events are not expected";
      running = status;
      const int kind = status & 0xF0, ch = status & 0x0F;
      const int d1 = b[at];
      // Program change and channel pressure carry one data byte, the other channel messages two.
      const int d2 = (kind == 0xC0 || kind == 0xD0) ? 0 : b[at + 1];
      at += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
      const std::string where = "track " + std::to_string(track) + " channel " + std::to_string(ch + 1) + " key " +
                                std::to_string(d1) + " at tick " + std::to_string(tick);
      if (kind == 0xC0) out->programs[ch].push_back(d1);
      // A note-on with velocity 0 falls through to the next branch and counts as a note-off.
      if (kind == 0x90 && d2 > 0) {
        if (sounding[ch][d1] >= 0) out->faults.push_back("note started again while sounding: " + where);
        // A restart overwrites the start tick, so the earlier note shows up only as a fault, not
        // in notes.
        sounding[ch][d1] = tick;
      } else if (kind == 0x80 || kind == 0x90) {
        if (sounding[ch][d1] < 0) {
          out->faults.push_back("note-off without a note: " + where);
        } else {
          out->notes.push_back({track, ch, d1, sounding[ch][d1], tick});
          sounding[ch][d1] = -1;
        }
      }
    }
    if (!ended) return "track without end-of-track";
    // The end-of-track event must fall exactly on the length given in the chunk header.
    if (at != end) return "bytes after end-of-track";
    for (int ch = 0; ch < 16; ++ch) {
      for (int key = 0; key < 128; ++key) {
        if (sounding[ch][key] >= 0) {
          out->faults.push_back("note still sounding at the end: track " + std::to_string(track) + " channel " +
                                std::to_string(ch + 1) + " key " + std::to_string(key));
        }
      }
    }
  }
  if (at != b.size()) return "bytes after the last track";
  return "";
}

std::string ParseWav(const std::vector<uint8_t>& b, Wav* out) {
  if (b.size() < 12 || Be(b, 0, 4) != 0x52494646 || Be(b, 8, 4) != 0x57415645) return "not a RIFF WAVE file";
  // The RIFF size leaves out the 8 bytes of the tag and the size field itself.
  if (Le(b, 4, 4) + 8 != b.size()) return "RIFF size does not match";
  bool have_format = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t id = Be(b, at, 4), size = Le(b, at + 4, 4);
    if (at + 8 + size > b.size()) return "chunk runs past the file";
    if (id == 0x666D7420 && size >= 16) {
      out->format = static_cast<int>(Le(b, at + 8, 2));
      out->channels = static_cast<int>(Le(b, at + 10, 2));
      out->rate = static_cast<int>(Le(b, at + 12, 4));
      out->bits = static_cast<int>(Le(b, at + 22, 2));
      have_format = true;
    } else if (id == 0x64617461) {
      // Samples are read as 16-bit, so the format chunk has to come before the data.
      if (!have_format || out->bits != 16) return "data before a 16-bit format";
      for (size_t i = 0; i + 1 < size; i += 2) {
        // The cast restores the sign: 0x00 0x80 reads as 0x8000 and becomes -32768. Channels stay
        // interleaved as in the file.
        out->samples.push_back(static_cast<int16_t>(Le(b, at + 8 + i, 2)));
      }
    }
    // Chunks start on even offsets: one of 5 bytes moves on by 8 + 5 + 1 = 14. Unknown chunks are
    // stepped over the same way.
    at += 8 + size + (size & 1);
  }
  return have_format ? "" : "no format chunk";
}

}  // namespace assets
