// The two ball effects: short, clean 16-bit mono clips that SDL_mixer loads,
// a bright pop for a player's touch and a dull knock for a wall.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/assets/asset_files.h"

namespace {

assets::Wav LoadWav(const char* name) {
  assets::Wav wav;
  EXPECT_EQ(assets::ParseWav(assets::ReadFile(assets::SourcePath(std::string("BGM/") + name)), &wav), "") << name;
  return wav;
}

// Sign changes a second: a rough measure of how high a sound is.
double CrossingsPerSecond(const assets::Wav& w) {
  int crossings = 0;
  for (size_t i = 1; i < w.samples.size(); ++i) crossings += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
  return crossings * double(w.rate) / w.samples.size();
}

const char* const kEffects[] = {"button_04.wav", "button_02.wav"};

TEST(Effects, AreShortCleanMonoClips) {
  for (const char* name : kEffects) {
    SCOPED_TRACE(name);
    const assets::Wav w = LoadWav(name);
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 44100);
    EXPECT_EQ(w.bits, 16);
    const double ms = w.samples.size() * 1000.0 / 44100;
    EXPECT_GE(ms, 20.0);
    EXPECT_LE(ms, 150.0);
    ASSERT_GT(w.samples.size(), 100u);
    // No click: it starts and ends at zero and moves there gently.
    EXPECT_EQ(w.samples.front(), 0);
    EXPECT_EQ(w.samples.back(), 0);
    int peak = 0, edge = 0;
    for (size_t i = 0; i < w.samples.size(); ++i) {
      peak = std::max(peak, std::abs(int(w.samples[i])));
      if (i < 8 || i + 8 >= w.samples.size()) edge = std::max(edge, std::abs(int(w.samples[i])));
    }
    // Quiet, so that a pile of them leaves the mix room; tests/sound checks
    // that they still stand out over the music.
    EXPECT_GT(peak, 3000) << "too quiet to hear";
    EXPECT_LT(peak, 32767) << "clipped";
    EXPECT_LT(edge, 1500) << "abrupt start or end";
  }
}

TEST(Effects, TouchIsBrighterThanTheWallKnock) {
  const double touch = CrossingsPerSecond(LoadWav("button_04.wav"));
  const double wall = CrossingsPerSecond(LoadWav("button_02.wav"));
  EXPECT_GT(touch, 1500.0);
  EXPECT_LT(wall, 800.0);
}

TEST(Effects, LoadWithSdlMixer) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024), 0) << Mix_GetError();
  for (const char* name : kEffects) {
    Mix_Chunk* chunk = Mix_LoadWAV(assets::SourcePath(std::string("BGM/") + name).c_str());
    ASSERT_NE(chunk, nullptr) << name << ": " << Mix_GetError();
    // Same rate, format and channel count as opened: nothing converted away.
    EXPECT_EQ(chunk->alen, LoadWav(name).samples.size() * 2) << name;
    Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  SDL_Quit();
}

}  // namespace
