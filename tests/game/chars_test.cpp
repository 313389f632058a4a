// The players' moves by keys and the computer following the ball.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "game/chars.h"
#include "game/field.h"

namespace {

// Runs the players' move routine, MoveChar, on global state and checks where both players end.
// Each test sets held keys in g_Keys, may place quads and the one-player switch, then calls
// MoveChar and compares whole quads with the expected left edges. Steps works out the expected
// path and ExpectWalk plays it call by call, while the OneMove cases make a single call. The two
// walking tests place nobody, so they need the globals at the start places, 32 and 320.
void PlaceX(Quad& quad, float left, float width) {
  quad.v[0].x = quad.v[3].x = left;
  quad.v[1].x = quad.v[2].x = left + width;
}

// Clears the whole table first, so keys from an earlier walk are released and an empty string
// means no key at all. The cast keeps the index from going negative where char is signed.
void Hold(const char* keys) {
  std::memset(g_Keys, 0, sizeof(g_Keys));
  for (const char* k = keys; *k; ++k) g_Keys[static_cast<unsigned char>(*k)] = 0x80;
}

// A player is 64 wide at whole edges on its row.
void ExpectPlayerAt(const Quad& player, float left) {
  // The comparison is exact on purpose: positions are whole numbers, which a float holds without
  // rounding.
  EXPECT_EQ(player.v[0].x, left);
  EXPECT_EQ(player.v[3].x, left);
  EXPECT_EQ(player.v[1].x, left + 64.0f);
  EXPECT_EQ(player.v[2].x, left + 64.0f);
  EXPECT_EQ(player.v[0].y, 416.0f);
  EXPECT_EQ(player.v[1].y, 416.0f);
  EXPECT_EQ(player.v[2].y, 448.0f);
  EXPECT_EQ(player.v[3].y, 448.0f);
}

// Calls with the keys held; the player's left edge after each call.
void ExpectWalk(const Quad& player, const char* keys, std::vector<float> lefts) {
  // The keys are set once and stay down for the whole walk. The player is not placed here, so the
  // walk goes on from wherever it stands.
  Hold(keys);
  for (size_t i = 0; i < lefts.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1));
    MoveChar(nullptr);
    ExpectPlayerAt(player, lefts[i]);
  }
}

// Moves 10 a call toward the goal, then repeats the goal. Steps(32, 222, 25) gives 42 to 222 in 19
// calls and 222 for the last 6, which proves the player stays put. The distance must be a multiple
// of 10, or the path would swing around the goal for ever.
std::vector<float> Steps(float from, float to, int calls) {
  std::vector<float> lefts;
  float left = from;
  for (int i = 0; i < calls; ++i) {
    left = (to > left) ? left + 10.0f : (to < left ? left - 10.0f : left);
    lefts.push_back(left);
  }
  return lefts;
}

// From 222 the right edge is 286; another step would make it 296, inside the net that begins at
// 288. The walk back starts where the first one ended, so the order of the two matters.
TEST(MoveChar, LeftPlayerWalksBetweenWallAndNet) {
  ExpectWalk(g_Char1Vertex, "X", Steps(32, 222, 25));  // 286 is as near the net as it gets
  ExpectWalk(g_Char1Vertex, "Z", Steps(222, 32, 25));
  ExpectPlayerAt(g_Char2Vertex, 320);
}

// At 510 the right edge is 574, and a further step to 584 would enter the wall at 576.
TEST(MoveChar, RightPlayerWalksBetweenNetAndWall) {
  ExpectWalk(g_Char2Vertex, "M", Steps(320, 510, 25));  // 574 is as near the wall as it gets
  ExpectWalk(g_Char2Vertex, "N", Steps(510, 320, 25));
  ExpectPlayerAt(g_Char1Vertex, 32);
}

// One call from a set place.
struct Move {
  const char* name;
  int onePlayer;
  const char* keys;
  float left1, left2, ballLeft;
  float after1, after2;
};

// GoogleTest finds this by the argument's type and prints the case name instead of the raw bytes.
void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }

class OneMove : public ::testing::TestWithParam<Move> {};

// Both players are checked after the call, so a key or the computer moving the wrong one shows up
// too.
TEST_P(OneMove, EndsWhereExpected) {
  const Move& m = GetParam();
  g_OnePlayer = m.onePlayer;
  PlaceX(g_Char1Vertex, m.left1, 64.0f);
  PlaceX(g_Char2Vertex, m.left2, 64.0f);
  PlaceX(g_BallVertex, m.ballLeft, 32.0f);
  Hold(m.keys);
  MoveChar(nullptr);
  ExpectPlayerAt(g_Char1Vertex, m.after1);
  ExpectPlayerAt(g_Char2Vertex, m.after2);
}

// With both keys down the steps cancel, 100 to 100, but at the wall only the right step counts, 32
// to 42. The computer stands still once edges meet: a ball at 368 ends at 400, the player's left
// edge.
INSTANTIATE_TEST_SUITE_P(
    , OneMove,
    ::testing::Values(Move{"ZAtTheWall", 0, "Z", 32, 320, 100, 32, 320},
                      Move{"XNextToTheNet", 0, "X", 222, 320, 100, 222, 320},
                      Move{"ZAndXAtTheWallStepRight", 0, "ZX", 32, 320, 100, 42, 320},
                      Move{"ZAndXElsewhereStay", 0, "ZX", 100, 320, 100, 100, 320},
                      Move{"NAndMAtTheNetStepRight", 0, "NM", 32, 320, 100, 32, 330},
                      Move{"NAndMElsewhereStay", 0, "NM", 32, 400, 100, 32, 400},
                      Move{"NAtTheNet", 0, "N", 32, 320, 100, 32, 320},
                      Move{"MNextToTheWall", 0, "M", 32, 510, 100, 32, 510},
                      Move{"AllFourKeysTogether", 0, "ZXNM", 100, 400, 100, 100, 400},
                      Move{"OnePlayerIgnoresN", 1, "N", 32, 400, 410, 32, 400},
                      Move{"OnePlayerIgnoresM", 1, "M", 32, 400, 410, 32, 400},
                      Move{"OnePlayerLeftPlayerStillByKeys", 1, "X", 32, 400, 410, 42, 400},
                      Move{"ComputerStepsRightTowardBall", 1, "", 32, 320, 400, 32, 330},
                      Move{"ComputerStepsLeftTowardBall", 1, "", 32, 400, 300, 32, 390},
                      Move{"ComputerStillWhenBallRightEdgeTouches", 1, "", 32, 400, 368, 32, 400},
                      Move{"ComputerStillWhenBallLeftEdgeTouches", 1, "", 32, 320, 384, 32, 320},
                      Move{"ComputerNotPastTheNet", 1, "", 32, 320, 100, 32, 320},
                      // Standing on a wall cell, the computer does not move.
                      Move{"ComputerOnTheNetHeldBack", 1, "", 32, 300, 500, 32, 300},
                      Move{"ComputerOnTheRightWallHeldBack", 1, "", 32, 560, 100, 32, 560}),
    [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

struct Chase {
  const char* name;
  float from, ballLeft, rest;
  int calls;
};

void PrintTo(const Chase& c, std::ostream* os) { *os << c.name; }

class ComputerChase : public ::testing::TestWithParam<Chase> {};

// The first chase rests at 340 because its right edge, 404, has passed the ball's left edge at
// 400; at 330 it was only 394. The calls beyond the arrival check that the computer does not
// jitter.
TEST_P(ComputerChase, ComesToRestAndStays) {
  const Chase& c = GetParam();
  g_OnePlayer = 1;
  PlaceX(g_Char2Vertex, c.from, 64.0f);
  PlaceX(g_BallVertex, c.ballLeft, 32.0f);
  ExpectWalk(g_Char2Vertex, "", Steps(c.from, c.rest, c.calls));
  ExpectPlayerAt(g_Char1Vertex, 32);
}

INSTANTIATE_TEST_SUITE_P(, ComputerChase,
                         ::testing::Values(Chase{"StopsOverlappingTheBall", 320, 400, 340, 6},
                                           Chase{"RestsTouchingBallAtTheRightWall", 320, 544, 480, 20},
                                           Chase{"WalksBackWhileBallIsInTheLeftHalf", 480, 100, 320, 20}),
                         [](const ::testing::TestParamInfo<Chase>& info) { return std::string(info.param.name); });

}  // namespace
