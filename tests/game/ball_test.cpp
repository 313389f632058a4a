// The ball's course call by call: the match-start rally and single bounces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/ball.h"
#include "game/field.h"
#include "tests/game/recorder.h"

namespace {

using gametest::WithEffects;

// A figure with decimals is rounded to three places; a whole figure is exact.
// Null checks nothing.
::testing::AssertionResult Is(float actual, const char* figure) {
  if (figure == nullptr) return ::testing::AssertionSuccess();
  double expected = std::strtod(figure, nullptr);
  bool rounded = std::strchr(figure, '.') != nullptr;
  if (rounded ? std::fabs(actual - expected) <= 0.0005 : actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << figure;
}

// What one call leaves.
struct After {
  const char* left;
  const char* top;
  const char* speedY;
  const char* speedUp;
  std::vector<int> slots;  // effects started in the call, in order
  const char* right = nullptr;
  int dir = -1;  // -1: not checked
  int score1 = 0;
  int score2 = 0;
};

class Ball : public WithEffects {
 protected:
  // One call as the match frame makes it, the countdown already run out.
  void CallAndCheck(const After& after) {
    g_WaitCount = 0;
    int points = g_Score1 + g_Score2;
    MoveBall(nullptr);
    std::vector<int> slots = TakeSlots();
    EXPECT_TRUE(Is(g_BallVertex.v[0].x, after.left)) << "left";
    EXPECT_TRUE(Is(g_BallVertex.v[2].x, after.right)) << "right";
    EXPECT_TRUE(Is(g_BallVertex.v[0].y, after.top)) << "top";
    EXPECT_TRUE(Is(g_BallSpeedY, after.speedY)) << "g_BallSpeedY";
    EXPECT_TRUE(Is(g_SpeedUp, after.speedUp)) << "g_SpeedUp";
    EXPECT_EQ(slots, after.slots) << "effects";
    if (after.dir >= 0) {
      EXPECT_EQ(g_BallDir, after.dir);
    }
    EXPECT_EQ(g_Score1, after.score1);
    EXPECT_EQ(g_Score2, after.score2);
    EXPECT_EQ(g_WaitCount, g_Score1 + g_Score2 > points ? 180 : 0) << "countdown after a point only";
  }
};

struct Row {
  int call;
  After after;
};

// From the match start, two players standing still at their start places.
const std::vector<Row> kMatchStart = {
    {1, {"98", "91", "4.999", "0.001", {}}},
    {2, {"100", "86.002", "4.998", "0.002", {}}},
    {3, {"102", "81.006", "4.997", "0.003", {}}},
    {12, {"120", "36.143", "4.985", "0.012", {}}},
    {13, {"122", "36", "-0.502", "0.013", {2}}},  // ceiling
    {14, {"124", "36.515", "-0.503", "0.014", {}}},
    {225, {"544", "282.646", "-1.970", "0.225", {2}, "576", 1}},  // right wall
    {288, {"320", "32", "8", "0", {}, "352", 1, 1, 0}},           // out beside the right player
    {289, {"318", "32", "-0.501", "0.001", {2}, nullptr, 1, 1, 0}},
    {428, {"32", "143.339", "-1.127", "0.140", {2}, "64", 0, 1, 0}},   // left wall
    {541, {"256", "355.112", "-2.347", "0.253", {2}, "288", 1, 1, 0}},  // side of the net
    {574, {"32", "32", "8", "0", {}, "64", 1, 1, 1}},                   // out in the left half
    {575, {"32", "32", "-0.501", "0.001", {2, 2}, "64", 0, 1, 1}},      // left wall and ceiling
};

TEST_F(Ball, MatchStartRallyFollowsItsCourseCallByCall) {
  size_t next = 0;
  for (int call = 1; call <= 575; ++call) {
    SCOPED_TRACE("call " + std::to_string(call));
    if (next < kMatchStart.size() && kMatchStart[next].call == call) {
      CallAndCheck(kMatchStart[next++].after);
      continue;
    }
    int score1 = g_Score1, score2 = g_Score2;
    g_WaitCount = 0;
    MoveBall(nullptr);
    TakeSlots();  // still checks the arguments of every effect
    EXPECT_EQ(g_WaitCount, g_Score1 + g_Score2 > score1 + score2 ? 180 : 0);
  }
  EXPECT_EQ(next, kMatchStart.size());
}

struct Start {
  float left, top, speedY, speedUp;
  int dir;
  float char1Left = 32.0f;
};

struct Course {
  const char* name;
  Start start;
  std::vector<After> calls;
};

void Place(Quad& quad, float left, float top, float width) {
  quad.v[0].x = quad.v[3].x = left;
  quad.v[1].x = quad.v[2].x = left + width;
  quad.v[0].y = quad.v[1].y = top;
  quad.v[2].y = quad.v[3].y = top + 32.0f;
}

void PrintTo(const Course& course, std::ostream* os) { *os << course.name; }

class BallCourse : public Ball, public ::testing::WithParamInterface<Course> {};

TEST_P(BallCourse, FollowsItsCourse) {
  const Start& s = GetParam().start;
  Place(g_BallVertex, s.left, s.top, 32.0f);
  Place(g_Char1Vertex, s.char1Left, 416.0f, 64.0f);
  g_BallSpeedY = s.speedY;
  g_SpeedUp = s.speedUp;
  g_BallDir = s.dir;
  int call = 0;
  for (const After& after : GetParam().calls) {
    SCOPED_TRACE("call " + std::to_string(++call));
    CallAndCheck(after);
  }
}

std::vector<Course> Courses() {
  std::vector<Course> courses = {
      // A fresh serve always meets the ceiling first.
      {"ServeLeftHalfMovingRight",
       {32, 32, 8, 0, 0},
       {{"34", "32", "-0.501", "0.001", {2}}, {"36", "32.502", "-0.502", nullptr, {}},
        {"38", "33.006", "-0.503", nullptr, {}}}},
      {"ServeLeftHalfMovingLeft",
       {32, 32, 8, 0, 1},
       {{"32", "32", "-0.501", "0.001", {2, 2}, "64", 0}, {"34", "32.502", "-0.502", nullptr, {}},
        {"36", "33.006", "-0.503", nullptr, {}}}},
      {"ServeRightHalfMovingRight",
       {320, 32, 8, 0, 0},
       {{"322", "32", "-0.501", "0.001", {2}}, {"324", "32.502", "-0.502", nullptr, {}},
        {"326", "33.006", "-0.503", nullptr, {}}}},
      {"ServeRightHalfMovingLeft",
       {320, 32, 8, 0, 1},
       {{"318", "32", "-0.501", "0.001", {2}}, {"315.999", "32.502", "-0.502", nullptr, {}},
        {"313.997", "33.006", "-0.503", nullptr, {}}}},
      // Put-backs cut the saved corner to a whole pixel.
      {"RightWallPutsBackToWholePixel", {543.5f, 200, 0, 0, 0}, {{"543", "200", nullptr, nullptr, {2}, "575", 1}}},
      {"LeftWallPutsBackToWholePixel", {33.7f, 200, 0, 0, 1}, {{"33", "200", nullptr, nullptr, {2}, "65", 0}}},
      {"CeilingPutsBackToWholePixel", {100, 40.75f, 10, 0.2f, 0}, {{"102", "40", "-0.511", nullptr, {2}}}},
      // The net's top holds the ball only while its span reaches column 9.
      {"NetTopMovingLeft",
       {262, 128.5f, -1, 0.1f, 1},
       {{"259.9", "128", "-1.006", nullptr, {2}}, {"257.799", "128", "-1.012", nullptr, {2}},
        {"255.697", "129.114", nullptr, nullptr, {}}}},
      // A touch launches the ball whatever its speed.
      {"Touch",
       {48, 380, -6, 0.5f, 0},
       {{"50", "386.5", "9.974", nullptr, {1}}, {"52", "377.027", "9.948", nullptr, {}}}},
      // A bottom at 480 is still in play.
      {"BottomAt480ScoresOnlyBelowIt",
       {200, 446, -2, 0, 0},
       {{"202", "448", nullptr, nullptr, {}}, {"32", "32", "8", "0", {}, "64", 0, 0, 1}}},
  };

  Course netRight = {"NetTopMovingRight", {286, 128.5f, -1, 0.1f, 0}, {}};
  const char* speeds[16] = {"-1.006", "-1.012", "-1.018"};
  speeds[15] = "-1.102";
  static std::vector<std::string> lefts;
  for (int i = 0; i < 16; ++i) lefts.push_back(std::to_string(288 + 2 * i));
  for (int i = 0; i < 16; ++i) netRight.calls.push_back({lefts[i].c_str(), "128", speeds[i], nullptr, {2}});
  netRight.calls.push_back({"320", "129.218", nullptr, nullptr, {}});
  courses.push_back(netRight);

  Course again = {"RepeatedTouchLaunchesAnew", {100, 440, -1, 0.3f, 1, 42}, {}};
  const char* tops[7] = {"441.3", "432.417", "423.531", "414.642", "405.750", "396.855", "387.958"};
  const char* launched[7] = {"9.184", "9.188", nullptr, nullptr, nullptr, nullptr, "9.208"};
  for (int i = 0; i < 7; ++i) again.calls.push_back({nullptr, tops[i], launched[i], nullptr, {1}});
  again.calls.push_back({nullptr, "379.057", nullptr, nullptr, {}});
  courses.push_back(again);
  return courses;
}

INSTANTIATE_TEST_SUITE_P(, BallCourse, ::testing::ValuesIn(Courses()),
                         [](const ::testing::TestParamInfo<Course>& info) { return std::string(info.param.name); });

TEST(BallWithoutSound, BouncesSilentlyWithNoPerformance) {
  g_BallDir = 1;
  Place(g_BallVertex, 32, 32, 32.0f);
  MoveBall(nullptr);  // left wall and ceiling, with no performance to play on
  EXPECT_EQ(g_BallDir, 0);
  EXPECT_EQ(g_BallVertex.v[0].y, 32.0f);
}

}  // namespace
