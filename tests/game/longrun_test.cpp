// A long match with random keys keeps everyone inside the field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "app/frame.h"
#include "game/ball.h"
#include "game/chars.h"
#include "game/field.h"

namespace {

const char kKeys[] = {'Z', 'X', 'N', 'M'};

// Players keep their size and row with whole edges, stay in their own half
// and move at most one step a call.
::testing::AssertionResult PlayerIsSound(const Quad& p, float before, float lowest, float highest) {
  float left = p.v[0].x;
  bool shape = left == std::floor(left) && p.v[3].x == left && p.v[1].x == left + 64.0f &&
               p.v[2].x == left + 64.0f && p.v[0].y == 416.0f && p.v[1].y == 416.0f && p.v[2].y == 448.0f &&
               p.v[3].y == 448.0f;
  if (shape && left >= lowest && left <= highest && std::fabs(left - before) <= 10.0f) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "player from " << before << " to " << p.v[0].x << "," << p.v[0].y
                                       << " - " << p.v[2].x << "," << p.v[2].y;
}

void PlayLongMatch(int onePlayer) {
  g_OnePlayer = onePlayer;
  std::mt19937 random(20261218);
  std::memset(g_Keys, 0, sizeof(g_Keys));
  const float highestRight = onePlayer ? 480.0f : 510.0f;
  for (int call = 1; call <= 1000000; ++call) {
    // Keys are held for a while, as a person holds them.
    for (char key : kKeys)
      if (random() % 16 == 0) g_Keys[static_cast<unsigned char>(key)] ^= 0x80;

    const int score1 = g_Score1, score2 = g_Score2;
    const float left1 = g_Char1Vertex.v[0].x, left2 = g_Char2Vertex.v[0].x;
    MoveBall(nullptr);
    MoveChar(nullptr);

    SCOPED_TRACE("call " + std::to_string(call));
    const float ball = g_BallVertex.v[0].x;
    ::testing::AssertionResult player1 = PlayerIsSound(g_Char1Vertex, left1, 32.0f, 222.0f);
    ::testing::AssertionResult player2 = PlayerIsSound(g_Char2Vertex, left2, 320.0f, highestRight);
    bool scores = g_Score1 >= score1 && g_Score2 >= score2 && g_Score1 + g_Score2 - score1 - score2 <= 1;
    if (!(ball >= 32.0f && ball <= 544.0f) || !player1 || !player2 || !scores) {
      ADD_FAILURE() << "ball left " << ball << "; left " << player1.message() << "; right " << player2.message()
                    << "; scores " << score1 << ":" << score2 << " to " << g_Score1 << ":" << g_Score2;
      return;
    }
  }
  // The run must really have seen points; the computer is never too slow
  // for the ball, so in one-player mode only the right player scores.
  EXPECT_GT(g_Score2, 0);
  if (!onePlayer) {
    EXPECT_GT(g_Score1, 0);
  }
}

TEST(LongMatch, TwoPlayersStayInTheField) { PlayLongMatch(0); }
TEST(LongMatch, OnePlayerStaysInTheField) { PlayLongMatch(1); }

}  // namespace
