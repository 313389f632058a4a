// The two pieces of music: their MIDI structure (instruments, a loop with
// every note closed) and how they sound through FluidSynth with a General
// MIDI SoundFont, rendered into SDL's disk audio driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "tests/assets/asset_files.h"
#include "tests/support/temp.h"

namespace {

using assets::Midi;

Midi LoadMidi(const char* name) {
  Midi midi;
  EXPECT_EQ(assets::ParseMidi(assets::ReadFile(assets::SourcePath(std::string("BGM/") + name)), &midi), "") << name;
  return midi;
}

bool UsesProgram(const Midi& m, int lo, int hi) {
  for (const auto& programs : m.programs) {
    for (int p : programs) {
      if (p >= lo && p <= hi) return true;
    }
  }
  return false;
}

const char* const kPieces[] = {"miyabi.mid", "chageki_gm.mid"};

TEST(Music, EachPieceIsALoopOfHalfAMinuteWithEveryNoteClosed) {
  for (const char* name : kPieces) {
    SCOPED_TRACE(name);
    const Midi m = LoadMidi(name);
    EXPECT_EQ(m.format, 1);
    ASSERT_GE(m.track_ends.size(), 2u);
    ASSERT_EQ(m.tempos.size(), 1u);  // one tempo, set at the start
    const int loop = m.LoopTicks();
    for (int end : m.track_ends) EXPECT_EQ(end, loop) << "every track ends at the loop point";
    EXPECT_GE(m.Seconds(loop), 30.0);
    for (const std::string& fault : m.faults) ADD_FAILURE() << fault;

    // Notes fill the loop from its first tick to its last, never leaving a
    // beat without a note sounding, also across the join.
    std::vector<std::pair<int, int>> spans;
    for (const auto& n : m.notes) spans.push_back({n.on, n.off});
    std::sort(spans.begin(), spans.end());
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans.front().first, 0);
    int reach = spans.front().second, longest_gap = 0, last_off = 0;
    for (const auto& s : spans) {
      longest_gap = std::max(longest_gap, s.first - reach);
      reach = std::max(reach, s.second);
      last_off = std::max(last_off, s.second);
    }
    EXPECT_LE(last_off, loop);
    longest_gap = std::max(longest_gap, loop - reach);
    EXPECT_LT(longest_gap, m.division) << "ticks without a note";
  }
}

// An "in" scale: five notes whose steps are a semitone, a major third, a
// tone, a semitone and a major third, in some rotation.
TEST(Music, TitleIsKotoShakuhachiAndStringsInAJapanesePentatonicMode) {
  const Midi m = LoadMidi("miyabi.mid");
  EXPECT_TRUE(UsesProgram(m, 107, 107)) << "koto";
  EXPECT_TRUE(UsesProgram(m, 77, 77)) << "shakuhachi";
  EXPECT_TRUE(UsesProgram(m, 40, 51)) << "strings";
  std::set<int> classes;
  for (const auto& n : m.notes) classes.insert(n.key % 12);
  ASSERT_EQ(classes.size(), 5u);
  std::vector<int> pcs(classes.begin(), classes.end()), steps;
  for (size_t i = 0; i < 5; ++i) steps.push_back((pcs[(i + 1) % 5] - pcs[i] + 12) % 12);
  const std::vector<int> in_scale = {1, 4, 2, 1, 4};
  bool found = false;
  for (size_t r = 0; r < 5; ++r) {
    std::rotate(steps.begin(), steps.begin() + 1, steps.end());
    found = found || steps == in_scale;
  }
  EXPECT_TRUE(found);
  EXPECT_LE(60e6 / m.tempos[0], 90.0) << "beats a minute: calm";
}

TEST(Music, MatchHasDrumsOnChannelTenABassAndALead) {
  const Midi m = LoadMidi("chageki_gm.mid");
  int drum_notes = 0;
  for (const auto& n : m.notes) drum_notes += n.channel == 9;
  EXPECT_GT(drum_notes, 200);
  EXPECT_TRUE(UsesProgram(m, 32, 39)) << "bass";
  EXPECT_TRUE(UsesProgram(m, 80, 87)) << "lead";
  EXPECT_GE(60e6 / m.tempos[0], 130.0) << "beats a minute: driving";
}

// The disk driver writes every buffer the mixer makes to the file; with no
// delay it runs as fast as FluidSynth renders (FluidSynth's player counts
// time in rendered samples). The post-mix hook sees each buffer just before
// it is written, so it can tell where the music starts in the file and end
// the capture after a given length. It holds the audio thread while the
// test is not ready, so that no long silence is written at full speed.
std::atomic<bool> g_run{false};
std::atomic<bool> g_release{false};
std::atomic<long> g_bytes{0};
std::atomic<long> g_wanted{0};
std::atomic<long> g_music_start{-1};
std::atomic<long> g_music_end{-1};

void SDLCALL CountBuffer(void*, Uint8*, int len) {
  while (!g_run && !g_release) SDL_Delay(1);
  const bool playing = Mix_PlayingMusic() != 0;
  if (g_music_start < 0 && playing) g_music_start = g_bytes.load();
  if (g_music_start >= 0 && g_music_end < 0) {
    if (!playing) g_music_end = g_bytes.load();  // stopped early
    if (g_bytes + len - g_music_start >= g_wanted) g_music_end = g_music_start + g_wanted;
    if (g_music_end >= 0) g_run = false;
  }
  g_bytes += len;
}

std::string SoundFont() {
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/sounds/sf2")) {
    if (entry.path().filename().string().rfind("TimGM6mb", 0) == 0) return entry.path().string();
  }
  return "";
}

struct Rendering {
  std::vector<int16_t> frames;  // stereo, interleaved
  int rate = 0;
};

constexpr int kRate = 44100;

// Loops the piece without end, as the game does, through SDL_mixer's
// FluidSynth back-end, and keeps the first `seconds` of it.
Rendering Render(const char* name, double seconds) {
  Rendering out;
  const std::string font = SoundFont();
  EXPECT_NE(font, "") << "no TimGM6mb SoundFont: install timgm6mb-soundfont (scripts/setup)";
  const std::string file = testsupport::TempDir("assets-music-") + "/music.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  EXPECT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  EXPECT_NE(Mix_Init(MIX_INIT_MID) & MIX_INIT_MID, 0) << Mix_GetError();
  EXPECT_EQ(Mix_SetSoundFonts(font.c_str()), 1) << Mix_GetError();
  EXPECT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 2048), 0) << Mix_GetError();
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  EXPECT_EQ(frequency, kRate);
  EXPECT_EQ(format, AUDIO_S16SYS);
  EXPECT_EQ(channels, 2);
  EXPECT_TRUE(Mix_HasMusicDecoder("FLUIDSYNTH"));
  out.rate = frequency;
  Mix_SetPostMix(CountBuffer, nullptr);
  Mix_Music* music = Mix_LoadMUS(assets::SourcePath(std::string("BGM/") + name).c_str());
  EXPECT_NE(music, nullptr) << Mix_GetError();
  if (music != nullptr) {
    g_wanted = static_cast<long>(seconds * kRate) * 4;
    g_run = true;
    EXPECT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
    for (int waited = 0; g_music_end < 0 && waited < 240000; waited += 5) SDL_Delay(5);
  }
  g_release = true;
  Mix_HaltMusic();
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_Quit();
  const std::vector<uint8_t> bytes = assets::ReadFile(file);
  std::remove(file.c_str());
  EXPECT_GE(g_music_start, 0) << "the music never started";
  EXPECT_GE(g_music_end, 0) << "the capture never ended";
  if (g_music_start >= 0 && g_music_end > g_music_start && static_cast<size_t>(g_music_end) <= bytes.size()) {
    const int16_t* p = reinterpret_cast<const int16_t*>(bytes.data() + g_music_start);
    out.frames.assign(p, p + (g_music_end - g_music_start) / 2);
  }
  return out;
}

class RenderedMusic : public testing::TestWithParam<const char*> {};

TEST_P(RenderedMusic, SoundsForItsWholeLengthAndAcrossTheLoop) {
  const Midi m = LoadMidi(GetParam());
  const double loop_seconds = m.Seconds(m.LoopTicks());
  const double beat = m.Seconds(m.division);
  // Twice through and a little past the second join.
  const Rendering r = Render(GetParam(), 2 * loop_seconds + 1.0);
  ASSERT_GT(r.rate, 0);
  const double seconds = r.frames.size() / 2.0 / r.rate;
  EXPECT_NEAR(seconds, 2 * loop_seconds + 1.0, 0.01) << "the music stopped";

  int peak = 0;
  size_t clipped = 0;
  for (int16_t v : r.frames) {
    peak = std::max(peak, std::abs(int(v)));
    clipped += v == 32767 || v == -32768;
  }
  EXPECT_LT(clipped, r.frames.size() / 10000) << "samples at full scale: the mix is too loud";
  const size_t window = r.rate / 20;  // 50 ms
  int quiet_run = 0, longest_quiet = 0;
  double quietest = 1e9, loudest = 0;
  for (size_t start = 0; start + window * 2 <= r.frames.size(); start += window * 2) {
    double sum = 0;
    for (size_t i = start; i < start + window * 2; ++i) sum += double(r.frames[i]) * r.frames[i];
    const double rms = std::sqrt(sum / (window * 2));
    quietest = std::min(quietest, rms);
    loudest = std::max(loudest, rms);
    quiet_run = rms < 100.0 ? quiet_run + 1 : 0;  // about -50 dB of full scale
    longest_quiet = std::max(longest_quiet, quiet_run);
  }
  std::printf("%s: %.2f s rendered (loop %.2f s), peak %d, window RMS %.0f to %.0f, longest quiet %.2f s\n", GetParam(),
              seconds, loop_seconds, peak, quietest, loudest, longest_quiet * 0.05);
  EXPECT_LT(longest_quiet * 0.05, beat);
  EXPECT_GT(loudest, 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Music, RenderedMusic, testing::ValuesIn(kPieces),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param).substr(0, std::string(info.param).find('.'));
                         });

}  // namespace
