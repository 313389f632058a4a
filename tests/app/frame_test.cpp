// One frame of the game: the snapshot, the scene switch, and what reaches
// the device and the music around it.
#include "app/frame.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/winmain.h"
#include "game/match.h"
#include "game/title.h"
#include "graphics/dx8.h"
#include "platform/com.h"
#include "platform/dmusic/objects.h"
#include "platform/testing.h"
#include "sound/dmusic.h"
#include "sound/segment.h"
#include "tests/app/rows.h"
#include "tests/app/spies.h"

namespace {

using Lines = std::vector<std::string>;

const char* const kClear = "Clear(0, null, 3, 0xFFFFFFFF, 1, 0)";
const char* const kOutOfTable = "g_FrameNoの値が例外です。\n";
const char* const kStartinit = "startinit関数通過。\n";
const char* const kStartframe = "startframe関数通過\n";
const char* const kFlip = "フリップ　OK\n";
const char* const kTitleMusic = "PlaySegmentEx(BGM/miyabi.mid, 0x0, path 1)";

// A frame's device calls around what the scene did in between.
Lines Framed(const Lines& scene) {
  Lines all = {kClear, "BeginScene"};
  all.insert(all.end(), scene.begin(), scene.end());
  all.push_back("EndScene");
  all.push_back("Present");
  return all;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scenes load their pictures and music from the game's own folders.
    ASSERT_EQ(chdir(BALLGAME_SOURCE_DIR), 0);
    testctl::Enable();
    ASSERT_TRUE(InitApp(nullptr, SW_SHOWDEFAULT));
    ASSERT_EQ(InitDX8(g_hWnd), S_OK);
    ASSERT_GE(CoInitialize(nullptr), 0);
    InitDMusic();
    testctl::ClearCalls();
    spies::Install();
  }

  void TearDown() override {
    ReleaseDX8();
    ReleaseSegments();
    ReleaseDMusic();
  }

  static bool AllWhite(const testctl::Picture& p) {
    if (p.width != 640 || p.height != 480) return false;
    for (uint32_t pixel : p.pixels)
      if (pixel != 0xFFFFFFFFu) return false;
    return true;
  }
};

struct SceneRow {
  const char* name;
  BYTE scene;
  void (*before)(HWND);  // what earlier frames would have loaded
  int fade;
  bool space;
  Lines timeline;  // between BeginScene and EndScene
  BYTE next;
};

void PrintTo(const SceneRow& row, std::ostream* os) { *os << row.name; }

void Nothing(HWND) {}

class SceneSwitch : public FrameTest, public ::testing::WithParamInterface<SceneRow> {};

TEST_P(SceneSwitch, RunsTheRowOfTheSceneBetweenBeginAndEnd) {
  const SceneRow& row = GetParam();
  row.before(g_hWnd);
  g_FrameNo = row.scene;
  g_FadeCount = row.fade;
  if (row.space) testctl::SetKey(VK_SPACE, true);
  spies::Forget();

  RunFrame(g_hWnd);

  EXPECT_EQ(spies::Timeline(), Framed(row.timeline));
  EXPECT_EQ(g_FrameNo, row.next);
  EXPECT_TRUE(testctl::MessageBoxes().empty());
  EXPECT_TRUE(IsWindow(g_hWnd));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SceneSwitch,
    ::testing::Values(
        // The first frame of a run loads the opening and already fades and draws it.
        SceneRow{"OpeningLoad", 20, Nothing, 0, false, {"Draw(Start)"}, 21},
        SceneRow{"OpeningFade", 21, LoadStart, 100, false, {"Draw(Start)"}, 21},
        // Full brightness reached: the switch is set, the picture still drawn.
        SceneRow{"OpeningDone", 21, LoadStart, 255, false, {"Draw(Start)"}, 0},
        SceneRow{"TitleLoad", 0, Nothing, 255, false, {kTitleMusic, kStartinit, "Draw(Start2)", kStartframe}, 1},
        // Space in that very frame stops the music started moments before.
        SceneRow{"TitleLoadWithSpace",
                 0,
                 Nothing,
                 255,
                 true,
                 {kTitleMusic, kStartinit, "Draw(Start2)", "Stop(all)", kStartframe},
                 10},
        SceneRow{"Title", 1, startinit, 255, false, {"Draw(Start2)", kStartframe}, 1},
        SceneRow{"TitleWithSpace", 1, startinit, 255, true, {"Draw(Start2)", "Stop(all)", kStartframe}, 10},
        // Values no writer stores: only the line.
        SceneRow{"Value2", 2, Nothing, 0, false, {kOutOfTable}, 2},
        SceneRow{"Value9", 9, Nothing, 0, false, {kOutOfTable}, 9},
        SceneRow{"Value11", 11, Nothing, 0, false, {kOutOfTable}, 11},
        SceneRow{"Value19", 19, Nothing, 0, false, {kOutOfTable}, 19},
        SceneRow{"Value22", 22, Nothing, 0, false, {kOutOfTable}, 22},
        SceneRow{"Value255", 255, Nothing, 0, false, {kOutOfTable}, 255}),
    rows::Name<SceneRow>);

TEST_F(FrameTest, OpeningLoadFadesToItsFirstLevelInTheSameFrame) {
  RunFrame(g_hWnd);
  EXPECT_NE(g_pStartTex, nullptr);
  EXPECT_EQ(g_FadeCount, 1);
  EXPECT_EQ(g_FrameNo, 21);
}

TEST_F(FrameTest, TitleMusicGoesIntoSlotZeroAndPlays) {
  g_FrameNo = 0;
  RunFrame(g_hWnd);
  EXPECT_NE(g_pStart2Tex, nullptr);
  EXPECT_NE(g_pSegment[0], nullptr);
  EXPECT_EQ(dmusic::MusicPlaying(), 1);
}

TEST_F(FrameTest, OutOfTableFrameIsClearedToWhiteAndPresented) {
  g_FrameNo = 11;
  RunFrame(g_hWnd);
  EXPECT_TRUE(AllWhite(testctl::LastPresented()));
  // The scene was closed again: a new one can begin.
  EXPECT_EQ(g_pDevice->BeginScene(), S_OK);
  g_pDevice->EndScene();
}

TEST_F(FrameTest, MatchRowRunsTheMatchFrame) {
  g_FrameNo = 10;
  RunFrame(g_hWnd);
  const Lines& t = spies::Timeline();
  ASSERT_GE(t.size(), 4u);
  EXPECT_EQ(Lines(t.begin(), t.begin() + 2), (Lines{kClear, "BeginScene"}));
  EXPECT_EQ(Lines(t.end() - 2, t.end()), (Lines{"EndScene", "Present"}));
  EXPECT_EQ(g_GameStep, 1);  // the match loaded on its first frame
  EXPECT_EQ(g_FrameNo, 10);
  for (const std::string& entry : t) EXPECT_NE(entry.back(), '\n') << entry;  // no debug line
}

TEST_F(FrameTest, FailedSnapshotSkipsTheWholeFrame) {
  testctl::SetKey(VK_SPACE, true);
  testctl::FailCall("GetKeyboardState", 1, 0);
  RunFrame(g_hWnd);
  EXPECT_TRUE(spies::Timeline().empty());
  EXPECT_EQ(testctl::LastPresented().width, 0);
  EXPECT_EQ(g_FrameNo, 20);
  EXPECT_EQ(g_Keys[VK_SPACE], 0);

  // The next idle pass makes the frame.
  RunFrame(g_hWnd);
  EXPECT_EQ(spies::Timeline(), Framed({"Draw(Start)"}));
  EXPECT_EQ(g_Keys[VK_SPACE] & 0x80, 0x80);
  EXPECT_EQ(g_FrameNo, 21);
}

struct PresentCase {
  const char* name;
  bool failReset;
  int frames;
};

void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class FailedPresent : public FrameTest, public ::testing::WithParamInterface<PresentCase> {};

// Whatever the reset gives, the line follows it, and every frame still
// clears, draws and tries to present. A reset that works has put every state
// back to its default, so the states the pictures rely on are set again.
TEST_P(FailedPresent, ResetsWithTheKeptParametersAndSaysSo) {
  const PresentCase& c = GetParam();
  testctl::FailAlways("Present", D3DERR_DEVICELOST);
  if (c.failReset) testctl::FailAlways("Reset", D3DERR_DEVICELOST);
  g_FrameNo = 11;
  spies::NoteStates();

  Lines expected;
  for (int i = 0; i < c.frames; ++i) {
    RunFrame(g_hWnd);
    Lines frame = Framed({kOutOfTable});
    frame.push_back("Reset(g_d3dpp)");
    if (!c.failReset) {
      frame.push_back("SetVertexShader(0x144)");
      frame.push_back("SetRenderState(27, 1)");
      frame.push_back("SetRenderState(20, 6)");
    }
    frame.push_back(kFlip);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(spies::Timeline(), expected);
  EXPECT_EQ(testctl::LastPresented().width, 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, FailedPresent,
                         ::testing::Values(PresentCase{"ResetWorks", false, 1}, PresentCase{"ResetFails", true, 1},
                                           PresentCase{"EveryFrame", false, 3},
                                           PresentCase{"EveryFrameResetFails", true, 3}),
                         rows::Name<PresentCase>);

TEST_F(FrameTest, PresentWorksAgainAfterOneFailure) {
  testctl::FailCall("Present", 1, D3DERR_DEVICELOST);
  g_FrameNo = 2;
  RunFrame(g_hWnd);
  RunFrame(g_hWnd);
  Lines expected = Framed({kOutOfTable});
  expected.push_back("Reset(g_d3dpp)");
  expected.push_back(kFlip);
  Lines second = Framed({kOutOfTable});
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(spies::Timeline(), expected);
  EXPECT_TRUE(AllWhite(testctl::LastPresented()));
}

// Hiding the window loses the device; once it shows again the reset brings
// it back, and the opening is drawn again instead of a white screen.
TEST_F(FrameTest, PicturesShowAgainAfterTheWindowWasHiddenAndShown) {
  RunFrame(g_hWnd);
  ASSERT_FALSE(AllWhite(testctl::LastPresented()));
  ShowWindow(g_hWnd, SW_HIDE);
  RunFrame(g_hWnd);
  ShowWindow(g_hWnd, SW_SHOW);
  RunFrame(g_hWnd);  // still lost: this frame's reset finds the window back
  testctl::Disable();  // so the next picture is surely this frame's
  testctl::Enable();
  RunFrame(g_hWnd);
  const testctl::Picture& shown = testctl::LastPresented();
  ASSERT_EQ(shown.width, 640);
  EXPECT_FALSE(AllWhite(shown));
}

// A picture that fails to load ends the run, but the frame around the box
// runs to its end without touching the released device.
TEST_F(FrameTest, ErrorBoxInTheFrameReleasesTheDeviceAndTheFrameEndsWithoutIt) {
  testctl::FailCall("D3DXCreateTextureFromFileExA", 1, E_FAIL);
  RunFrame(g_hWnd);
  EXPECT_EQ(spies::Timeline(), (Lines{kClear, "BeginScene", "Release"}));
  EXPECT_EQ(g_pDevice, nullptr);
  EXPECT_EQ(g_FrameNo, 21);
  ASSERT_EQ(testctl::MessageBoxes().size(), 1u);
  EXPECT_FALSE(IsWindow(g_hWnd));
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));

  // Later frames (the loop would make none) still reach nothing released.
  RunFrame(g_hWnd);
  EXPECT_EQ(spies::Timeline().size(), 3u);
}

}  // namespace
