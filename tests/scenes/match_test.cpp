// The match frame: its first-frame loading, the play held by the countdown
// and the pause, the score and countdown texts.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "game/field.h"
#include "game/match.h"
#include "graphics/dx8.h"
#include "sound/dmusic.h"
#include "sound/segment.h"
#include "tests/scenes/scene_fixture.h"

namespace {

using scenetest::QuadEntry;
using scenetest::TextEntry;
using Entries = std::vector<std::string>;

bool Same(const Quad& a, const Quad& b) { return memcmp(&a, &b, sizeof(Quad)) == 0; }

// What one match frame showed and changed.
struct Seen {
  std::string score;      // the score text, "" when none was drawn
  std::string countdown;  // the countdown text, "" when none
  size_t quads = 0;
  bool ballMoved = false;
  bool leftPlayerMoved = false;
};

class MatchFrame : public scenetest::Scene {
 protected:
  // One call of gameframe with exactly these keys down.
  Seen Frame(std::set<int> keys = {}) {
    memset(g_Keys, 0, sizeof(g_Keys));
    for (int key : keys) g_Keys[key] = 0x80;
    const Quad ball = g_BallVertex, left = g_Char1Vertex;
    gameframe(nullptr);
    Seen seen;
    for (const scenetest::Text& t : TakeTexts()) {
      EXPECT_EQ(t.color, scenetest::kBlack);
      if (t.x == 260 && t.y == 7)
        seen.score = t.text;
      else if (t.x == 280 && t.y == 120)
        seen.countdown = t.text;
      else
        ADD_FAILURE() << "text at " << t.x << "," << t.y;
    }
    seen.quads = TakeDraws().size();
    seen.ballMoved = !Same(ball, g_BallVertex);
    seen.leftPlayerMoved = !Same(left, g_Char1Vertex);
    return seen;
  }
};

Entries WallCells() {
  Entries cells;
  for (int column = 0; column < 20; ++column) {
    for (int row = 0; row < 15; ++row) {
      if (g_Map[row][column] != 1) continue;
      Quad cell = g_ChipVertex;
      const float l = column * 32.0f, t = row * 32.0f;
      cell.v[0].x = l, cell.v[0].y = t, cell.v[2].x = l + 32.0f, cell.v[2].y = t + 32.0f;
      cells.push_back(QuadEntry("chip", cell));
    }
  }
  return cells;
}

TEST_F(MatchFrame, FirstFrameLoadsOnceThenDrawsTheFieldAndTheTexts) {
  const Quad ball = g_BallVertex, left = g_Char1Vertex, right = g_Char2Vertex;
  gameframe(nullptr);

  Entries expected = {"texture chip",
                      "texture back",
                      "texture back2",
                      "texture ball",
                      "load BGM/button_04.wav",
                      "load BGM/button_02.wav",
                      "texture char1",
                      "texture char2",
                      "load BGM/chageki_gm.mid",
                      "play 0 music",
                      "quad back 0,0,640,480 ffffffff"};
  for (const std::string& cell : WallCells()) expected.push_back(cell);
  for (const char* entry :
       {"quad ball 96,96,128,128 ffffffff", "quad char1 32,416,96,448 ffffffff", "quad char2 320,416,384,448 ffffffff"})
    expected.push_back(entry);
  expected.push_back(TextEntry("  0ＶＳ  0", 260, 7));
  expected.push_back(TextEntry("180", 280, 120));
  EXPECT_EQ(log.TakeNew(), expected);

  ASSERT_NE(g_pSegment[0], nullptr);
  EXPECT_EQ(static_cast<scenetest::FakeSegment*>(g_pSegment[0])->repeats, DMUS_SEG_REPEAT_INFINITE);
  EXPECT_TRUE(Same(ball, g_BallVertex));
  EXPECT_TRUE(Same(left, g_Char1Vertex));
  EXPECT_TRUE(Same(right, g_Char2Vertex));
  EXPECT_EQ(g_GameStep, 1);
  EXPECT_EQ(g_WaitCount, 179);
  EXPECT_EQ(g_PauseWait, 29);

  // Later frames load nothing and start no music.
  for (int frame = 2; frame <= 3; ++frame) {
    gameframe(nullptr);
    for (const std::string& entry : log.TakeNew())
      EXPECT_TRUE(entry.rfind("quad ", 0) == 0 || entry.rfind("text ", 0) == 0) << frame << ": " << entry;
  }
  EXPECT_EQ(g_GameStep, 1);
}

TEST_F(MatchFrame, ScoreTextPadsToThreePlacesAndCutsNothing) {
  gameframe(nullptr);  // the loading frame
  struct Case {
    int left, right;
    const char* text;
  } cases[] = {{0, 0, "  0ＶＳ  0"},     {7, 42, "  7ＶＳ 42"},      {999, 100, "999ＶＳ100"},
               {1000, 5, "1000ＶＳ  5"}, {12, 123456, " 12ＶＳ123456"}, {INT_MAX, INT_MAX, "2147483647ＶＳ2147483647"}};
  for (const Case& c : cases) {
    g_Score1 = c.left;
    g_Score2 = c.right;
    EXPECT_EQ(Frame().score, c.text);
  }
}

// From the very start with nobody at the keys: 180 frames of countdown, play,
// the right player's point at the ball's 288th step, and the countdown again.
TEST_F(MatchFrame, CountdownHoldsThePlayAndRunsAgainAfterAPoint) {
  for (int frame = 1; frame <= 700; ++frame) {
    SCOPED_TRACE(frame);
    const bool scoring = frame == 468;
    Seen seen = Frame(scoring || frame == 469 ? std::set<int>{'X'} : std::set<int>{});
    EXPECT_EQ(seen.quads, 73u);
    if (frame <= 180) {
      EXPECT_EQ(seen.countdown, std::to_string(181 - frame));
      EXPECT_FALSE(seen.ballMoved);
    } else if (frame < 468) {
      EXPECT_EQ(seen.countdown, "");
      EXPECT_EQ(g_WaitCount, 0);
      EXPECT_TRUE(seen.ballMoved);
      EXPECT_EQ(seen.score, "  0ＶＳ  0");
    } else if (scoring) {
      // The players still step in the frame that scores.
      EXPECT_EQ(seen.score, "  1ＶＳ  0");
      EXPECT_EQ(seen.countdown, "180");
      EXPECT_TRUE(seen.ballMoved);
      EXPECT_TRUE(seen.leftPlayerMoved);
    } else if (frame < 648) {
      EXPECT_EQ(seen.countdown, std::to_string(648 - frame));
      EXPECT_FALSE(seen.ballMoved);
      EXPECT_FALSE(seen.leftPlayerMoved);
    } else {
      EXPECT_EQ(seen.countdown, "");
      EXPECT_TRUE(seen.ballMoved);
    }
    if (testing::Test::HasFailure()) break;
  }
}

// Space flips the pause in every frame it is down, from match frame 32 on.
TEST_F(MatchFrame, SpaceTogglesPauseOnlyAfterTheGuard) {
  struct Case {
    std::set<int> spaceFrames;
    int pauseAfter[5];  // after frames 31, 32, 33, 34 and 40
  } cases[] = {
      {{}, {0, 0, 0, 0, 0}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
       {0, 0, 0, 0, 0}},
      {{31, 32}, {0, 1, 1, 1, 1}},
      {{32, 33}, {0, 1, 0, 0, 0}},
      {{32, 33, 34}, {0, 1, 0, 1, 1}},
      {{40}, {0, 0, 0, 0, 1}},
  };
  const int checks[5] = {31, 32, 33, 34, 40};
  for (const Case& c : cases) {
    // Each case is a match of its own from the start.
    g_GameStep = 1;
    g_Pause = 0;
    g_PauseWait = 30;
    int next = 0;
    for (int frame = 1; frame <= 40; ++frame) {
      Frame(c.spaceFrames.count(frame) ? std::set<int>{VK_SPACE} : std::set<int>{});
      if (frame == checks[next]) {
        EXPECT_EQ(g_Pause, c.pauseAfter[next]) << "after frame " << frame << ", Space in "
                                               << testing::PrintToString(c.spaceFrames);
        ++next;
      }
    }
  }
}

// Paused in frame 32, the countdown still runs out, while nothing moves and
// everything is drawn; the frame after the pause is lifted plays again.
TEST_F(MatchFrame, PauseHoldsThePlayButNotTheCountdownOrTheDrawing) {
  for (int frame = 1; frame <= 31; ++frame) Frame();
  Frame({VK_SPACE});
  ASSERT_EQ(g_Pause, 1);
  for (int frame = 33; frame <= 200; ++frame) {
    SCOPED_TRACE(frame);
    Seen seen = Frame({'X'});
    EXPECT_EQ(seen.countdown, frame <= 180 ? std::to_string(181 - frame) : "");
    EXPECT_EQ(seen.score, "  0ＶＳ  0");
    EXPECT_EQ(seen.quads, 73u);
    EXPECT_FALSE(seen.ballMoved);
    EXPECT_FALSE(seen.leftPlayerMoved);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(g_WaitCount, 0);
  Seen lifting = Frame({VK_SPACE, 'X'});
  EXPECT_EQ(g_Pause, 0);
  EXPECT_FALSE(lifting.ballMoved);  // the pause is tested before Space is read
  Seen playing = Frame({'X'});
  EXPECT_TRUE(playing.ballMoved);
  EXPECT_TRUE(playing.leftPlayerMoved);
}

TEST_F(MatchFrame, PauseGuardStopsFallingAtTheBottomOfItsRange) {
  g_PauseWait = INT_MIN + 1;
  Frame({VK_SPACE});
  EXPECT_EQ(g_PauseWait, INT_MIN);
  EXPECT_EQ(g_Pause, 1);
  Frame({VK_SPACE});
  EXPECT_EQ(g_PauseWait, INT_MIN);
  EXPECT_EQ(g_Pause, 0);
}

// After error boxes there is no device and no font; with no performance
// either, the match goes on, drawing nothing, silent.
TEST_F(MatchFrame, GoesOnAfterFailedLoadsAndWithoutSound) {
  g_pDevice = nullptr;
  loader->failing = {"BGM/chageki_gm.mid"};
  gameframe(nullptr);
  EXPECT_EQ(log.TakeNew(), (Entries{"load BGM/button_04.wav", "load BGM/button_02.wav", "load BGM/chageki_gm.mid",
                                    "box other", "play -1 music"}));
  EXPECT_EQ(g_pFont, nullptr);  // released by the box
  EXPECT_EQ(g_GameStep, 1);

  g_pPerformance = nullptr;
  const float start = g_BallVertex.v[0].x;
  for (int frame = 2; frame <= 200; ++frame) Frame();
  EXPECT_EQ(g_WaitCount, 0);
  EXPECT_NE(g_BallVertex.v[0].x, start);
  EXPECT_EQ(log.TakeNew(), Entries{});
}

}  // namespace
