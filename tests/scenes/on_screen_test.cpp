// The match and the title drawn with the game's own pictures and font on the
// software device, saved for people to look at, with the texts checked to
// stand out from what lies under them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/match.h"
#include "game/pictures.h"
#include "game/title.h"
#include "graphics/dx8.h"
#include "graphics/font.h"
#include "graphics/texture.h"
#include "platform/d3d8/device.h"
#include "platform/testing.h"
#include "tests/scenes/scene_fixture.h"
#include "tests/support/png.h"

namespace {

constexpr int kW = d3d8::Device::kWidth;
constexpr int kH = d3d8::Device::kHeight;

int Luma(uint32_t rgb) { return ((rgb >> 16 & 255) * 299 + (rgb >> 8 & 255) * 587 + (rgb & 255) * 114) / 1000; }

// The pixels where a text changed the picture, inside a box.
struct Ink {
  int count = 0;
  int left = kW, top = kH, right = 0, bottom = 0;  // right and bottom exclusive
  int darkest = 255;      // luma of the darkest ink pixel
  int darkestUnder = 255;
};

Ink InkBetween(const std::vector<uint32_t>& without, const std::vector<uint32_t>& with, int x0, int y0, int x1,
               int y1) {
  Ink ink;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint32_t under = without[y * kW + x] & 0xFFFFFF, over = with[y * kW + x] & 0xFFFFFF;
      if (under == over) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
      ink.darkest = std::min(ink.darkest, Luma(over));
      ink.darkestUnder = std::min(ink.darkestUnder, Luma(under));
    }
  }
  return ink;
}

// The game's own device and font in place of the recording ones; the sound
// stand-ins stay.
class OnScreen : public scenetest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    g_pDevice = screen;
    ASSERT_EQ(InitFont(), S_OK);
    InitVertex();
  }
  void TearDown() override {
    if (g_pFont) g_pFont->Release();
    g_pFont = nullptr;
    Scene::TearDown();
  }
  void Clear() { ClearScreen(); }
  std::vector<uint32_t> Picture() const { return std::vector<uint32_t>(frame(), frame() + kW * kH); }
  void Save(const std::vector<uint32_t>& picture, const char* name) {
    const std::string path = std::string(BALLGAME_BINARY_DIR) + "/" + name;
    EXPECT_TRUE(testsupport::WritePng(path, picture.data(), kW, kH)) << path;
  }
};

TEST_F(OnScreen, MatchFrameShowsTheScoreInTheLightBandAndAReadableCountdown) {
  gameframe(nullptr);  // the first match frame: the countdown at 180
  const std::vector<uint32_t> with = Picture();
  Save(with, "scenes_match.png");
  EXPECT_TRUE(testctl::MessageBoxes().empty());

  Clear();
  DrawMap(nullptr);
  DrawBall(nullptr);
  DrawChar(nullptr);
  const std::vector<uint32_t> without = Picture();

  // No ink outside the two texts' places.
  Ink all = InkBetween(without, with, 0, 0, kW, kH);
  Ink score = InkBetween(without, with, 256, 0, 352, 32);
  Ink countdown = InkBetween(without, with, 270, 110, 340, 150);
  EXPECT_EQ(all.count, score.count + countdown.count);

  // "  0ＶＳ  0" over the cells left open in the ceiling.
  EXPECT_GT(score.count, 150);
  EXPECT_GE(score.top, 7);
  EXPECT_LE(score.bottom, 7 + 18 + 2);
  EXPECT_LE(score.darkest, 64);
  EXPECT_GE(score.darkestUnder, 150) << "the score's band is not light";

  // "180" in the open court.
  EXPECT_GT(countdown.count, 60);
  EXPECT_GE(countdown.left, 280);
  EXPECT_LE(countdown.darkest, 64);
  EXPECT_GE(countdown.darkestUnder, 150) << "the countdown sits on a dark place";
}

TEST_F(OnScreen, TitleFrameShowsItsTextsOnTheLightBandAtTheBottom) {
  startinit(nullptr);
  startframe(nullptr);
  const std::vector<uint32_t> with = Picture();
  Save(with, "scenes_title.png");
  EXPECT_TRUE(testctl::MessageBoxes().empty());

  Clear();
  DrawQuad(nullptr, &g_pStart2Tex, &g_TitleVertex);
  const std::vector<uint32_t> without = Picture();

  Ink all = InkBetween(without, with, 0, 0, kW, kH);
  Ink band = InkBetween(without, with, 190, 380, 460, 422);
  EXPECT_EQ(all.count, band.count);
  EXPECT_GT(band.count, 600);  // the start text and the mode text
  EXPECT_LE(band.darkest, 64);
  EXPECT_GE(band.darkestUnder, 150) << "the texts' band is not light";

  // The opening picture at full brightness, for comparison.
  Clear();
  LoadStart(nullptr);
  for (int frame = 1; frame <= 255; ++frame) FadeStart(nullptr);
  DrawStart(nullptr);
  Save(Picture(), "scenes_opening.png");
}

}  // namespace
