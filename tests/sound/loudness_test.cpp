// How loud the game's sound gets: the match music and the ball's effects
// through the game's own segment table and the music stand-in, rendered into
// SDL's disk driver.
//
// The disk driver runs without delay, as fast as the mixer renders, and
// FluidSynth counts time in rendered samples, so the render is the same on a
// busy machine as on an idle one. Every playback call is made from the
// mixer's post-mix hook, between two buffers, at the sample the game's frame
// clock (60 frames a second) has reached: what the game would start during a
// buffer sounds from the next one, as it does in the game.
#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "sound/dmusic.h"
#include "sound/segment.h"
#include "tests/sound/fixture.h"
#include "tests/support/temp.h"

namespace soundtest {
namespace {

constexpr int kRate = 44100;
constexpr int kFrameBytes = 4;       // stereo, signed 16-bit
constexpr double kLoopSeconds = 40;  // the match music loops in 38.4 s
// The match music's level as it was first made, before it made room for the
// effects; that room may cost it at most 6 dB.
constexpr double kFirstMusicDb = -16.4;
const char kMatch[] = "BGM/chageki_gm.mid";
const char kTouch[] = "BGM/button_04.wav";
const char kWall[] = "BGM/button_02.wav";

void PlayMusic() {
  g_pPerformance->PlaySegmentEx(g_pSegment[0], nullptr, nullptr, 0, 0, nullptr, nullptr, g_pAudioPath1);
}
// Slot 1 is the touch, slot 2 the wall, as the ball plays them.
void PlayEffect(int slot) {
  g_pPerformance->PlaySegmentEx(g_pSegment[slot], nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                g_pAudioPath2);
}

// What the post-mix hook does: at each buffer, the playback calls for the
// samples it has reached (counted from the start of the capture), until the
// capture is long enough.
struct Script {
  std::function<void(long from, long to)> calls;  // for samples [from, to)
  long length = 0;                                // of the capture, in sample frames
};

std::atomic<bool> g_go{false};
std::atomic<bool> g_done{false};
std::atomic<bool> g_release{false};
const Script* g_script = nullptr;
bool g_started = false;  // the audio thread's own
std::vector<int16_t> g_captured;  // stereo, interleaved

void SDLCALL Hook(void*, Uint8* stream, int len) {
  // Held while the test is not ready, so that no long silence is written
  // at full speed (loads do not need the mixer's lock).
  while ((!g_go || g_done) && !g_release) SDL_Delay(1);
  if (g_release) return;
  // The first buffer after the start was mixed before any call.
  if (g_started) {
    const int16_t* p = reinterpret_cast<const int16_t*>(stream);
    g_captured.insert(g_captured.end(), p, p + len / 2);
  }
  g_started = true;
  const long next = static_cast<long>(g_captured.size() / 2);
  if (next >= g_script->length) {
    g_captured.resize(static_cast<size_t>(g_script->length) * 2);
    g_done = true;
    return;
  }
  // Calls made now sound from the next buffer on.
  g_script->calls(next, next + len / kFrameBytes);
}

// The frames of the game's clock whose time falls in [from, to) samples.
template <typename F>
void ForFrames(long from, long to, F each) {
  for (long frame = (from * 60 + kRate - 1) / kRate; frame * kRate / 60 < to; ++frame) each(frame);
}

struct Level {
  double peak = 0;  // of full scale
  long clipped = 0;  // sample frames with a sample at either end of the scale
  double rms = 0;    // of full scale
  double Db() const { return 20 * std::log10(rms); }
};

Level Measure(const std::vector<int16_t>& samples, size_t first, size_t count) {
  Level level;
  double sum = 0;
  const size_t end = std::min(samples.size(), (first + count) * 2);
  for (size_t i = first * 2; i < end; i += 2) {
    bool clipped = false;
    for (size_t c = 0; c < 2; ++c) {
      const int v = samples[i + c];
      level.peak = std::max(level.peak, std::abs(v) / 32768.0);
      clipped = clipped || v == 32767 || v == -32768;
      sum += double(v) * v;
    }
    level.clipped += clipped;
  }
  if (end > first * 2) level.rms = std::sqrt(sum / (end - first * 2)) / 32768.0;
  return level;
}

// The game's sound started from its own folder, with the match's three
// sounds in their slots, playing into a file.
class Loudness : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    const std::string dir = testsupport::TempDir("ballgame_loudness_");
    ASSERT_FALSE(dir.empty());
    file_ = dir + "/mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);
    ASSERT_TRUE(InitDMusic());
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(Mix_QuerySpec(&rate, &format, &channels), 1);
    ASSERT_EQ(rate, kRate);
    ASSERT_EQ(format, AUDIO_S16SYS);
    ASSERT_EQ(channels, 2);
    Mix_SetPostMix(Hook, nullptr);
    ASSERT_TRUE(LoadSegment(1, kTouch, FALSE));
    ASSERT_TRUE(LoadSegment(2, kWall, FALSE));
    ASSERT_TRUE(LoadSegment(0, kMatch, TRUE));
    ASSERT_TRUE(BoxTexts().empty());
  }
  void TearDown() override {
    g_release = true;
    ReleaseSegments();
    ReleaseDMusic();
  }

  // Runs the script and returns what it captured, stereo interleaved.
  std::vector<int16_t> Render(const Script& script) {
    g_script = &script;
    g_go = true;
    // Generous: the render runs far faster than real time.
    for (int waited = 0; !g_done && waited < 240000; waited += 5) SDL_Delay(5);
    EXPECT_TRUE(g_done) << "the capture never ended";
    g_release = true;
    // Mix_CloseAudio flushes what the driver has buffered.
    ReleaseSegments();
    ReleaseDMusic();
    // What the mixer handed the driver is what the file holds.
    const std::string bytes = ReadFile(file_);
    const char* captured = reinterpret_cast<const char*>(g_captured.data());
    const size_t size = g_captured.size() * 2;
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), captured, captured + size), bytes.end())
        << "the sound file does not hold the capture";
    return g_captured;
  }

  std::string file_;
};

// The loudest the game gets: the ball sliding along the top of the net
// knocks in every frame while a player touches it every tenth frame, over
// the whole of the match music's loop, so over its loudest passage too. The
// music starts a few buffers into the knocking, since where its peaks fall
// among the effects' is a matter of chance in the game.
class LoudestMix : public Loudness, public ::testing::WithParamInterface<long> {};

TEST_P(LoudestMix, NeverClipsWhereverTheMusicStarts) {
  const long music_at = GetParam() * 512;  // in mixer buffers
  Script script;
  script.length = music_at + static_cast<long>(kLoopSeconds * kRate);
  script.calls = [music_at](long from, long to) {
    if (from <= music_at && music_at < to) PlayMusic();
    ForFrames(from, to, [](long frame) {
      PlayEffect(2);
      if (frame % 10 == 0) PlayEffect(1);
    });
  };
  const std::vector<int16_t> samples = Render(script);
  ASSERT_FALSE(samples.empty());
  const Level mix = Measure(samples, 0, samples.size() / 2);
  std::printf("loudest mix: peak %.3f (%.2f dBFS), %ld clipped sample frames, level %.2f dBFS\n", mix.peak,
              20 * std::log10(mix.peak), mix.clipped, mix.Db());
  EXPECT_EQ(mix.clipped, 0);
  EXPECT_LE(mix.peak, 0.9) << "above -1 dBFS";
}

INSTANTIATE_TEST_SUITE_P(MusicStartsAfterBuffers, LoudestMix, ::testing::Values(0L, 1L, 2L, 3L, 5L, 8L));

// Ordinary play: one knock, one touch and then the music, each alone. The
// music keeps its level, and an effect stands out over it.
TEST_F(Loudness, MusicKeepsItsLevelAndEachEffectStandsOutOverIt) {
  const long touch_at = kRate / 2, music_at = kRate;
  Script script;
  script.length = music_at + static_cast<long>(kLoopSeconds * kRate);
  script.calls = [&](long from, long to) {
    if (from == 0) PlayEffect(2);
    if (from <= touch_at && touch_at < to) PlayEffect(1);
    if (from <= music_at && music_at < to) PlayMusic();
  };
  const std::vector<int16_t> samples = Render(script);
  ASSERT_FALSE(samples.empty());
  // Each effect as long as it sounds: its first sample to its last.
  auto sounding = [&](long from, long to) {
    long first = to, last = from;
    for (long i = from; i < to; ++i) {
      if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
        first = std::min(first, i);
        last = i;
      }
    }
    return Measure(samples, first, last >= first ? last - first + 1 : 0);
  };
  // A call sounds from the start of the buffer that its time falls in.
  const long margin = kRate / 10;
  const Level wall = sounding(0, touch_at - margin), touch = sounding(touch_at - margin, music_at - margin);
  const Level music = Measure(samples, music_at + margin, static_cast<size_t>(38 * kRate));
  std::printf("music: peak %.3f, level %.2f dBFS; knock: peak %.3f, level %.2f dBFS; pop: peak %.3f, level %.2f dBFS\n",
              music.peak, music.Db(), wall.peak, wall.Db(), touch.peak, touch.Db());
  EXPECT_GE(music.Db(), kFirstMusicDb - 6.0);
  EXPECT_EQ(music.clipped, 0);
  // An effect's peak rises clearly above the music's level (by about 6.6 dB
  // as made).
  for (const Level* effect : {&wall, &touch}) EXPECT_GE(20 * std::log10(effect->peak), music.Db() + 5.5);
}

}  // namespace
}  // namespace soundtest
