/*
 * Turns notes and settings into the bytes of a MIDI file. MidiTrack's methods only collect events,
 * in whatever order they are called; Chunk sorts them by tick and rank and writes each with its
 * distance from the one before. Melody reads a text score and places its notes on a track through
 * Key and Note, returning the tick from which the next phrase can go on. A malformed note or a
 * clash ends the program through Fail, so no file is made from it.
 */
#include "tools/assetgen/midi.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace assetgen {
namespace {

[[noreturn]] void Fail(const char* what, int tick) {
  std::fprintf(stderr, "assetgen: MIDI %s at tick %d\n", what, tick);
  std::abort();
}

// Seven bits a byte, highest group first, with the top bit set on all but the last: 480 becomes
// 0x83 0x60. Zero still takes one byte.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t bytes[5];
  int n = 0;
  do {
    bytes[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v != 0);
  while (n > 1) out.push_back(static_cast<uint8_t>(bytes[--n] | 0x80));
  out.push_back(bytes[0]);
}

void PutBig(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

MidiTrack::MidiTrack(const std::string& name) {
  // The length is written as a single byte, so a name must stay under 128 bytes.
  std::vector<uint8_t> meta = {0xFF, 0x03, static_cast<uint8_t>(name.size())};
  meta.insert(meta.end(), name.begin(), name.end());
  Add(0, 0, meta);
}

void MidiTrack::Add(int tick, int rank, std::vector<uint8_t> bytes) {
  events_.push_back({tick, rank, std::move(bytes)});
}

void MidiTrack::Tempo(int tick, int micros) {
  Add(tick, 0,
      {0xFF, 0x51, 0x03, static_cast<uint8_t>(micros >> 16), static_cast<uint8_t>(micros >> 8),
       static_cast<uint8_t>(micros)});
}

void MidiTrack::TimeSignature(int tick, int numerator, int denominator_power) {
  Add(tick, 0, {0xFF, 0x58, 0x04, static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominator_power), 24, 8});
}

void MidiTrack::Program(int tick, int channel, int program) {
  Add(tick, 0, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program)});
}

void MidiTrack::Control(int tick, int channel, int controller, int value) {
  Add(tick, 0, {static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller), static_cast<uint8_t>(value)});
}

void MidiTrack::Note(int tick, int length, int channel, int key, int velocity) {
  // Velocity 0 is refused because MIDI reads such a note-on as a note-off, and length 0 because
  // its note-off would sort ahead of its note-on.
  if (length <= 0 || key < 0 || key > 127 || velocity < 1 || velocity > 127) Fail("bad note", tick);
  Add(tick, 2, {static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)});
  Add(tick + length, 1, {static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), 0});
}

std::vector<uint8_t> MidiTrack::Chunk(int end_tick) const {
  std::vector<Event> events = events_;
  // With note-offs ahead of note-ons at one tick, a key can be struck again the moment it ends.
  // Being stable, the sort keeps set-up events of one tick in the order they were added.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.rank < b.rank; });
  std::vector<uint8_t> body;
  bool sounding[16][128] = {};
  int now = 0;
  for (const Event& e : events) {
    if (e.tick > end_tick) Fail("event past the loop end", e.tick);
    const int status = e.bytes[0] & 0xF0, channel = e.bytes[0] & 0x0F;
    if (status == 0x90) {
      if (sounding[channel][e.bytes[1]]) Fail("note started while still sounding", e.tick);
      sounding[channel][e.bytes[1]] = true;
    } else if (status == 0x80) {
      sounding[channel][e.bytes[1]] = false;
    }
    PutVarLen(body, static_cast<uint32_t>(e.tick - now));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    now = e.tick;
  }
  // The silence after the last event is counted before the end mark, so the track lasts until
  // end_tick.
  PutVarLen(body, static_cast<uint32_t>(end_tick - now));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'r', 'k'};
  PutBig(out, static_cast<uint32_t>(body.size()), 4);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> MidiFile(const std::vector<MidiTrack>& tracks, int ticks_per_quarter, int end_tick) {
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
  PutBig(out, 6, 4);
  PutBig(out, 1, 2);  // format 1
  PutBig(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBig(out, static_cast<uint32_t>(ticks_per_quarter), 2);
  for (const MidiTrack& t : tracks) {
    const std::vector<uint8_t> chunk = t.Chunk(end_tick);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

int Key(const std::string& name) {
  static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.empty() || name[0] < 'A' || name[0] > 'G') Fail("bad note name", 0);
  int key = kSteps[name[0] - 'A'];
  size_t i = 1;
  for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) key += name[i] == '#' ? 1 : -1;
  const int octave = std::atoi(name.c_str() + i);
  // A4 is 9 + 60 = 69 and Bb4 is 11 - 1 + 60 = 70. The octave number changes at C, so Cb4 is 59.
  return key + (octave + 1) * 12;
}

int Melody(MidiTrack& track, int tick, int channel, const char* text, int unit, int velocity, int legato_percent,
           int transpose, std::vector<std::pair<int, int>>* placed) {
  std::string bars = text;
  std::replace(bars.begin(), bars.end(), '|', ' ');
  std::istringstream in(bars);
  std::string word;
  while (in >> word) {
    const size_t colon = word.find(':');
    if (colon == std::string::npos) Fail("melody word without a length", tick);
    const int length = std::atoi(word.c_str() + colon + 1) * unit;
    const std::string name = word.substr(0, colon);
    if (name != "r") {
      // At unit 120 and 90 percent, a length of 4 takes 480 ticks and sounds for 432. Past 100
      // percent, a key repeated at once could still be sounding at its next start, and Chunk would
      // abort.
      track.Note(tick, length * legato_percent / 100, channel, Key(name) + transpose, velocity);
      if (placed) placed->push_back({tick, length * legato_percent / 100});
    }
    tick += length;
  }
  return tick;
}

}  // namespace assetgen
