// The opening fade and the title: levels frame by frame, the mode choice,
// the blinking start text and Space leaving for the match.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "game/field.h"
#include "game/title.h"
#include "graphics/dx8.h"
#include "graphics/texture.h"
#include "platform/testing.h"
#include "sound/dmusic.h"
#include "tests/scenes/scene_fixture.h"

namespace {

using scenetest::QuadEntry;
using scenetest::TextEntry;
using Entries = std::vector<std::string>;

const char kTwoPlayers[] = "←　二人プレイモード";
const char kOnePlayer[] = "一人プレイモード　→";
const char kStart[] = "スペースでスタート！";

void Keys(std::set<int> keys) {
  memset(g_Keys, 0, sizeof(g_Keys));
  for (int key : keys) g_Keys[key] = 0x80;
}

class Opening : public scenetest::Scene {
 protected:
  // One frame as the frame driver runs the opening: the load and the switch
  // to 21 in the first, then the fade step and the picture.
  void Frame() {
    if (g_FrameNo == 20) {
      LoadStart(nullptr);
      g_FrameNo = 21;
    }
    ASSERT_EQ(g_FrameNo, 21);
    FadeStart(nullptr);
    DrawStart(nullptr);
  }
};

TEST_F(Opening, StartQuadIsTheWholeScreenInBlack) {
  const float corners[4][4] = {{0, 0, 0, 0}, {640, 0, 1, 0}, {640, 480, 1, 1}, {0, 480, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    const Vertex& v = g_StartVertex.v[i];
    EXPECT_EQ(v.x, corners[i][0]) << i;
    EXPECT_EQ(v.y, corners[i][1]) << i;
    EXPECT_EQ(v.u, corners[i][2]) << i;
    EXPECT_EQ(v.v, corners[i][3]) << i;
    EXPECT_EQ(v.z, 0.0f) << i;
    EXPECT_EQ(v.rhw, 1.0f) << i;
    EXPECT_EQ(v.color, 0xFF000000u) << i;
  }
}

// Level n in the n-th frame up to 255; frame 256 shows full brightness once
// more and hands over to the title.
TEST_F(Opening, FadesInOneLevelAFrameThenSwitchesToTheTitle) {
  for (int frame = 1; frame <= 256; ++frame) {
    SCOPED_TRACE(frame);
    Frame();
    std::vector<scenetest::Draw> draws = TakeDraws();
    ASSERT_EQ(draws.size(), 1u);
    const DWORD level = static_cast<DWORD>(frame < 255 ? frame : 255);
    const DWORD color = 0xFF000000u | level << 16 | level << 8 | level;
    EXPECT_EQ(draws[0].texture, "start");
    for (const Vertex& v : draws[0].quad.v) EXPECT_EQ(v.color, color);
    EXPECT_EQ(QuadEntry("start", draws[0].quad), QuadEntry("start", g_StartVertex));
    EXPECT_EQ(g_FrameNo, frame < 256 ? 21 : 0);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(g_FadeCount, 255);
  EXPECT_EQ(log.entries().front(), "texture start");
}

TEST_F(Opening, ShownOnTheScreenAtTheLevelOfTheFrame) {
  Frame();  // loads the picture, level 1
  for (int frame = 2; frame <= 128; ++frame) Frame();
  // Level 128 against full brightness: each colour about half as bright.
  const std::vector<uint32_t> half(frame(), frame() + 640 * 480);
  g_FadeCount = 255;
  for (Vertex& v : g_StartVertex.v) v.color = 0xFFFFFFFF;
  DrawStart(nullptr);
  long brighter = 0, darker = 0;
  for (int i = 0; i < 640 * 480; i += 97) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int full = frame()[i] >> shift & 255, dim = half[i] >> shift & 255;
      EXPECT_NEAR(dim, full * 128 / 255, 9) << "pixel " << i;
      brighter += full > dim;
      darker += full < dim;
    }
  }
  EXPECT_GT(brighter, 1000);
  EXPECT_EQ(darker, 0);
}

class Title : public scenetest::Scene {
 protected:
  void SetUp() override {
    Scene::SetUp();
    InitVertex();
    g_FrameNo = 1;
    startinit(nullptr);
    log.TakeNew();
  }
  // One title frame with these keys; the texts it drew.
  std::vector<scenetest::Text> Frame(std::set<int> keys = {}) {
    Keys(keys);
    startframe(nullptr);
    std::vector<scenetest::Draw> draws = TakeDraws();
    EXPECT_EQ(draws.size(), 1u);
    if (!draws.empty()) {
      EXPECT_EQ(QuadEntry(draws[0].texture, draws[0].quad), "quad start2 0,0,640,480 ffffffff");
    }
    return TakeTexts();
  }
  static bool Has(const std::vector<scenetest::Text>& texts, const char* text) {
    for (const scenetest::Text& t : texts)
      if (t.text == text) return true;
    return false;
  }
};

TEST_F(Title, FirstFrameDrawsThePictureTheModeAndTheStartText) {
  Frame();
  EXPECT_EQ(log.TakeNew(), (Entries{"quad start2 0,0,640,480 ffffffff", TextEntry(kTwoPlayers, 250, 400),
                                    TextEntry(kStart, 200, 380)}));
  EXPECT_EQ(g_FrameNo, 1);
}

TEST_F(Title, StartTextShowsThirtyFramesOfEveryFortyOne) {
  for (int frame = 1; frame <= 130; ++frame) {
    const bool shown = (frame - 1) % 41 < 30;  // 1-30, 42-71, 83-112, 124-
    EXPECT_EQ(Has(Frame(), kStart), shown) << "title frame " << frame;
  }
  EXPECT_EQ(g_FrameNo, 1);
}

// The text names the mode in force as the frame began; only the arrow that
// leaves the mode is read.
TEST_F(Title, ArrowsChooseTheModeOnceWhileHeld) {
  struct Case {
    int startMode;
    std::set<int> held;
    std::vector<const char*> texts;  // the mode text of frames 1 to 4
    int endMode;
  } cases[] = {
      {0, {VK_LEFT}, {kTwoPlayers, kOnePlayer, kOnePlayer, kOnePlayer}, 1},
      {1, {VK_RIGHT}, {kOnePlayer, kTwoPlayers, kTwoPlayers, kTwoPlayers}, 0},
      {0, {VK_RIGHT}, {kTwoPlayers, kTwoPlayers, kTwoPlayers, kTwoPlayers}, 0},
      {1, {VK_LEFT}, {kOnePlayer, kOnePlayer, kOnePlayer, kOnePlayer}, 1},
      {0, {}, {kTwoPlayers, kTwoPlayers, kTwoPlayers, kTwoPlayers}, 0},
  };
  for (const Case& c : cases) {
    g_OnePlayer = c.startMode;
    for (size_t frame = 0; frame < c.texts.size(); ++frame) {
      std::vector<scenetest::Text> texts = Frame(c.held);
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(TextEntry(texts[0].text, texts[0].x, texts[0].y, texts[0].color), TextEntry(c.texts[frame], 250, 400))
          << "mode " << c.startMode << ", frame " << frame + 1;
    }
    EXPECT_EQ(g_OnePlayer, c.endMode) << "mode " << c.startMode;
  }
}

// Space ends the title in the frame it is down: the music stops, the match
// is next, in the mode chosen in that same frame.
TEST_F(Title, SpaceStopsTheMusicAndStartsTheMatch) {
  struct Case {
    int startMode;
    std::set<int> keys;
    int endMode;
  } cases[] = {
      {0, {VK_SPACE}, 0},
      {0, {VK_SPACE, VK_LEFT}, 1},
      {1, {VK_SPACE, VK_RIGHT}, 0},
      {1, {VK_SPACE}, 1},
  };
  for (const Case& c : cases) {
    g_OnePlayer = c.startMode;
    g_FrameNo = 1;
    std::vector<scenetest::Text> texts = Frame(c.keys);
    EXPECT_EQ(g_FrameNo, 10);
    EXPECT_EQ(g_OnePlayer, c.endMode);
    EXPECT_TRUE(Has(texts, kStart));  // the frame is still drawn whole
    int stops = 0;
    for (const std::string& entry : log.TakeNew()) stops += entry.rfind("stop", 0) == 0 ? 1 : 0;
    EXPECT_EQ(log.entries().back(), "stop");
    EXPECT_EQ(stops, 1);
  }
}

TEST_F(Title, SpaceLeavesEvenWithoutAPerformance) {
  g_pPerformance = nullptr;
  Frame({VK_SPACE});
  EXPECT_EQ(g_FrameNo, 10);
}

TEST_F(Title, SpaceInTheLastHiddenFrameLeavesTheBlinkCountAsItIs) {
  for (int frame = 1; frame <= 40; ++frame) Frame();
  EXPECT_EQ(g_BlinkCount, 40);
  Frame({VK_SPACE});
  EXPECT_EQ(g_BlinkCount, 41);  // the reset is after the Space test
}

TEST(TitlePictures, LoadIntoTheirOwnSlotsOrShowTheirBoxes) {
  ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);
  testctl::Enable();
  g_pDevice = new d3d8::Device(nullptr, scenetest::Params());
  testctl::FailCall("D3DXCreateTextureFromFileExA", 1, E_FAIL);
  LoadStart(nullptr);
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(testctl::MessageBoxes()[0].text.rfind("img/Start.bmp", 0), 0u);
  EXPECT_EQ(g_pStartTex, nullptr);
  EXPECT_EQ(g_pDevice, nullptr);  // released by the box
  startinit(nullptr);             // the program is closing: nothing more loads
  EXPECT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_EQ(g_pStart2Tex, nullptr);

  d3d8::Device* device = new d3d8::Device(nullptr, scenetest::Params());
  g_pDevice = device;
  LoadStart(nullptr);
  startinit(nullptr);
  EXPECT_EQ(testctl::MessageBoxes().size(), 1u);
  for (IDirect3DTexture8* texture : {g_pStartTex, g_pStart2Tex}) {
    ASSERT_NE(texture, nullptr);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 640u);
    EXPECT_EQ(desc.Height, 480u);
  }
  EXPECT_NE(g_pStartTex, g_pStart2Tex);
  g_pStartTex->Release();
  g_pStart2Tex->Release();
  g_pStartTex = g_pStart2Tex = nullptr;
  g_pDevice = nullptr;
  device->Release();
  testctl::Disable();
}

}  // namespace
