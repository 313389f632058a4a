// The title music and the match music, each one seamless loop.
#include <vector>

#include "tools/assetgen/midi.h"
#include "tools/assetgen/sounds.h"

namespace assetgen {
namespace {

constexpr int kQuarter = 480;
constexpr int kEighth = kQuarter / 2;
constexpr int kSixteenth = kQuarter / 4;
constexpr int kBar = 4 * kQuarter;

// General MIDI programs, numbered from 0.
constexpr int kKoto = 107, kShakuhachi = 77, kSlowStrings = 49;
constexpr int kSquareLead = 80, kSawLead = 81, kFingerBass = 33, kOverdriveGuitar = 29;
constexpr int kDrums = 9;  // channel 10

void SetUp(MidiTrack& t, int channel, int program, int volume, int pan, int reverb) {
  t.Program(0, channel, program);
  t.Control(0, channel, 7, volume);
  t.Control(0, channel, 10, pan);
  t.Control(0, channel, 91, reverb);
}

// A track for one instrument, its channel set up at the start.
MidiTrack Instrument(const char* name, int channel, int program, int volume, int pan, int reverb) {
  MidiTrack t(name);
  SetUp(t, channel, program, volume, pan, reverb);
  return t;
}

MidiTrack Conductor(const char* name, int micros_per_quarter) {
  MidiTrack t(name);
  t.Tempo(0, micros_per_quarter);
  t.TimeSignature(0, 4, 2);
  return t;
}

}  // namespace

// Calm and elegant: D in the miyako-bushi mode (D Eb G A Bb), a koto
// rippling under a shakuhachi tune, strings holding each chord.
std::vector<uint8_t> TitleMusic() {
  const int bars = 12;
  enum Chord { kD, kGm, kEb, kGmHigh };
  const Chord chords[bars] = {kD, kGm, kEb, kD, kGm, kEb, kGmHigh, kD, kEb, kGm, kEb, kD};
  const int koto_tones[4][4] = {{62, 69, 74, 75}, {55, 62, 67, 70}, {51, 58, 63, 67}, {58, 62, 67, 69}};
  const int string_tones[4][3] = {{50, 57, 62}, {43, 50, 58}, {51, 55, 58}, {46, 50, 55}};

  MidiTrack koto = Instrument("Koto", 0, kKoto, 116, 44, 50);
  MidiTrack flute = Instrument("Shakuhachi", 1, kShakuhachi, 112, 80, 70);
  MidiTrack strings = Instrument("Strings", 2, kSlowStrings, 92, 64, 80);

  for (int bar = 0; bar < bars; ++bar) {
    const int start = bar * kBar;
    const int* tones = koto_tones[chords[bar]];
    if (bar % 4 == 3) {
      // Each phrase closes with a falling run and a plucked fifth.
      const int run[8] = {86, 81, 79, 75, 74, 69, 67, 63};
      for (int i = 0; i < 8; ++i) koto.Note(start + i * kSixteenth, kSixteenth, 0, run[i], 84 - i * 2);
      koto.Note(start + 2 * kQuarter, 2 * kQuarter, 0, 62, 86);
      koto.Note(start + 2 * kQuarter, 2 * kQuarter, 0, 69, 74);
    } else {
      // Rising figures in the first two phrases, falling ones in the last.
      const int patterns[2][8] = {{0, 1, 2, 3, 2, 1, 2, 1}, {3, 2, 1, 0, 1, 2, 3, 2}};
      const int* pattern = patterns[bar >= 8];
      for (int i = 0; i < 8; ++i) {
        koto.Note(start + i * kEighth, kEighth, 0, tones[pattern[i]], i % 2 == 0 ? 86 : 68);
      }
    }
    for (int key : string_tones[chords[bar]]) strings.Note(start, kBar, 2, key, 54);
  }
  std::vector<std::pair<int, int>> breaths;
  Melody(flute, 0, 1,
         "A4:4 Bb4:2 A4:2 | G4:6 Bb4:2 | A4:3 G4:1 Eb4:4 | D4:8 |"
         "D5:4 Eb5:2 D5:2 | Bb4:6 G4:2 | A4:2 Bb4:2 D5:4 | A4:8 |"
         "Eb5:4 D5:2 Bb4:2 | D5:4 Bb4:2 A4:2 | G4:3 A4:1 Bb4:2 A4:2 | D4:6 r:2",
         kEighth, 92, 94, 0, &breaths);
  // Long notes swell with the breath and ease off before the next one.
  for (const auto& [start, length] : breaths) {
    const int levels[4] = {88, 104, 118, 108};
    for (int i = 0; i < 4; ++i) {
      if (length >= 3 * kEighth || i == 0)
        flute.Control(start + i * length / 4, 1, 11, length >= 3 * kEighth ? levels[i] : 110);
    }
  }

  const int end = bars * kBar;
  return MidiFile({Conductor("miyabi", 833333), koto, flute, strings}, kQuarter, end);  // 72 beats a minute
}

// Lively and driving: A minor at 150 beats a minute, drums, a pumping bass,
// chugging guitar and a square-wave lead.
std::vector<uint8_t> MatchMusic() {
  const int bars = 24;
  // Roots of each bar: A F G E for Am, F, G and Em or E.
  const char* roots =
      "AFGEAFGE"
      "FGAAFGEE"
      "AFGEAFGE";
  auto root = [&](int bar) {
    switch (roots[bar]) {
      case 'A':
        return 45;
      case 'F':
        return 41;
      case 'G':
        return 43;
      default:
        return 40;
    }
  };
  auto in_bridge = [](int bar) { return bar >= 8 && bar < 16; };

  // Channel volumes that leave the loudest passage near half of full scale,
  // so the ball's effects have room over it; the drums and the bass, whose
  // hits make the peaks, sit a little lower than the rest.
  MidiTrack drums("Drums");
  drums.Control(0, kDrums, 7, 56);
  drums.Control(0, kDrums, 91, 30);
  MidiTrack bass = Instrument("Bass", 1, kFingerBass, 73, 64, 10);
  MidiTrack guitar = Instrument("Guitar", 2, kOverdriveGuitar, 53, 40, 30);
  MidiTrack lead = Instrument("Lead", 0, kSquareLead, 68, 72, 50);
  SetUp(lead, 3, kSawLead, 46, 88, 50);

  const int kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kCrash = 49, kLowTom = 45, kMidTom = 47,
            kHighTom = 50;
  for (int bar = 0; bar < bars; ++bar) {
    const int start = bar * kBar;
    const bool fill = bar % 8 == 7;
    for (int step = 0; step < 16; ++step) {
      const int t = start + step * kSixteenth;
      if (step % 2 == 0 && !(fill && step >= 12)) {
        drums.Note(t, kSixteenth, kDrums, step == 14 ? kOpenHat : kClosedHat, step % 4 == 0 ? 92 : 70);
      }
      const bool kick =
          in_bridge(bar) ? (step == 0 || step == 6 || step == 8 || step == 14) : (step == 0 || step == 8 || step == 10);
      if (kick && !(fill && step >= 12)) drums.Note(t, kSixteenth, kDrums, kKick, 110);
      if ((step == 4 || step == 12) && !fill) drums.Note(t, kSixteenth, kDrums, kSnare, 104);
      if (fill && step == 4) drums.Note(t, kSixteenth, kDrums, kSnare, 104);
      if (fill && step >= 12) {
        const int toms[4] = {kSnare, kHighTom, kMidTom, kLowTom};
        drums.Note(t, kSixteenth, kDrums, toms[step - 12], 96 + (step - 12) * 6);
      }
    }
    if (bar % 8 == 0) drums.Note(start, kQuarter, kDrums, kCrash, 100);

    const int r = root(bar);
    const int bass_line[2][8] = {{0, 0, 12, 0, 0, 0, 12, 0}, {0, 0, 0, 0, 0, 0, 7, 12}};
    for (int i = 0; i < 8; ++i) {
      bass.Note(start + i * kEighth, kEighth * 5 / 6, 1, r + bass_line[in_bridge(bar)][i], i % 2 == 0 ? 112 : 96);
    }
    const int chord[3] = {r + 12, r + 19, r + 24};
    if (in_bridge(bar)) {
      for (int half = 0; half < 2; ++half) {
        for (int key : chord) guitar.Note(start + half * 2 * kQuarter, 2 * kQuarter - 20, 2, key, 88);
      }
    } else {
      for (int i = 0; i < 8; ++i) {
        for (int key : chord) guitar.Note(start + i * kEighth, kEighth * 3 / 4, 2, key, i % 2 == 0 ? 96 : 76);
      }
    }
  }

  const char* verse =
      "E5:2 A5:2 G5:1 E5:1 D5:1 E5:1 | C5:2 F5:2 E5:1 D5:1 C5:1 A4:1 | B4:2 D5:2 G5:2 F5:1 E5:1 |"
      "E5:4 D5:1 B4:1 G4:2 | E5:2 A5:2 B5:1 A5:1 G5:1 E5:1 | F5:2 A5:2 G5:1 F5:1 E5:1 C5:1 |"
      "D5:2 G5:2 B4:2 D5:2 | E5:3 B4:1 G#4:2 B4:2";
  const char* bridge =
      "A5:4 G5:2 F5:2 | G5:4 F5:2 D5:2 | E5:6 C5:1 D5:1 | E5:2 A4:2 C5:2 E5:2 |"
      "F5:4 E5:2 C5:2 | D5:4 G5:2 B4:2 | B4:3 G#4:1 B4:2 E5:2 | E5:4 D5:2 B4:2";
  int t = Melody(lead, 0, 0, verse, kEighth, 100, 88);
  Melody(lead, t, 3, bridge, kEighth, 84, 92, -12);
  t = Melody(lead, t, 0, bridge, kEighth, 100, 92);
  Melody(lead, t, 3, verse, kEighth, 80, 88, -12);
  Melody(lead, t, 0, verse, kEighth, 100, 88);

  const int end = bars * kBar;
  return MidiFile({Conductor("chageki", 400000), drums, bass, guitar, lead}, kQuarter, end);
}

}  // namespace assetgen
