// Standard MIDI files (format 1) built from timed events.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

class MidiTrack {
 public:
  explicit MidiTrack(const std::string& name);

  void Tempo(int tick, int micros_per_quarter);
  void TimeSignature(int tick, int numerator, int denominator_power);
  void Program(int tick, int channel, int program);  // program 0 to 127
  void Control(int tick, int channel, int controller, int value);
  void Note(int tick, int length, int channel, int key, int velocity);

  // The track chunk, ending exactly at end_tick. Aborts when an event lies
  // past it or a note would start on a key that is still sounding.
  std::vector<uint8_t> Chunk(int end_tick) const;

 private:
  struct Event {
    int tick;
    int rank;  // at one tick: set-up first, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
  };
  void Add(int tick, int rank, std::vector<uint8_t> bytes);

  std::vector<Event> events_;
};

std::vector<uint8_t> MidiFile(const std::vector<MidiTrack>& tracks, int ticks_per_quarter, int end_tick);

// A melody written as "A4:4 Bb4:2 r:2 | ...": note names with octave
// (C4 = 60), lengths in units; '|' is ignored. Notes are held for
// legato_percent of their length. Returns the tick after the last note;
// `placed`, when given, receives each note's start and held length.
int Melody(MidiTrack& track, int tick, int channel, const char* text, int unit, int velocity, int legato_percent,
           int transpose = 0, std::vector<std::pair<int, int>>* placed = nullptr);
int Key(const std::string& name);

}  // namespace assetgen
