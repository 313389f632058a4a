// Reading the game's asset files back for the tests: our own small decoders
// for 24-bit BMP, standard MIDI and PCM WAV.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

std::string SourcePath(const std::string& relative);
std::vector<uint8_t> ReadFile(const std::string& path);  // empty when missing

struct PictureFile {
  const char* name;  // under img/
  int width;
  int height;
};
extern const PictureFile kPictures[7];
extern const char* const kSoundFiles[4];  // under BGM/

// A decoded picture, top row first, 0xRRGGBB per pixel.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[y * width + x]; }
  bool Transparent(int x, int y) const { return At(x, y) == 0xFF00FF; }
};
// Uncompressed 24-bit bottom-up BMP only. Returns an error text, empty on success.
std::string DecodeBmp(const std::vector<uint8_t>& bytes, Bitmap* out);

struct MidiNote {
  int track, channel, key, on, off;  // ticks
};
struct Midi {
  int format = -1;
  int division = 0;                 // ticks per quarter
  std::vector<int> track_ends;      // tick of each track's end-of-track
  std::vector<int> tempos;          // microseconds per quarter, in file order
  std::vector<int> programs[16];    // program changes per channel
  std::vector<MidiNote> notes;      // paired
  std::vector<std::string> faults;  // unpaired, hanging or retriggered notes
  int LoopTicks() const { return track_ends.empty() ? 0 : track_ends[0]; }
  double Seconds(int ticks) const { return tempos.empty() ? 0 : ticks * (tempos[0] / 1e6) / division; }
};
// Returns an error text for a malformed file, empty on success.
std::string ParseMidi(const std::vector<uint8_t>& bytes, Midi* out);

struct Wav {
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
};
std::string ParseWav(const std::vector<uint8_t>& bytes, Wav* out);

}  // namespace assets
