#include "game/ball.h"

#include <cfloat>

#include "game/field.h"
#include "platform/dmusic.h"
#include "sound/dmusic.h"
#include "sound/segment.h"

// The ball's course depends on every operation being rounded to float.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not be carried out in a wider type");

enum { kTouchEffect = 1, kBounceEffect = 2 };

static void PlayEffect(int slot) {
  // No performance, nothing to play the effect on.
  if (g_pPerformance == nullptr) return;
  g_pPerformance->PlaySegmentEx(g_pSegment[slot], nullptr, nullptr, DMUS_SEGF_SECONDARY, 0, nullptr, nullptr,
                                g_pAudioPath2);
}

// A new ball just under the ceiling of the half that lost the point.
static void Serve(float left) {
  g_BallVertex.v[0].x = g_BallVertex.v[3].x = left;
  g_BallVertex.v[1].x = g_BallVertex.v[2].x = left + 32.0f;
  g_BallVertex.v[0].y = g_BallVertex.v[1].y = 32.0f;
  g_BallVertex.v[2].y = g_BallVertex.v[3].y = 64.0f;
  g_BallSpeedY = 8.0f;
  g_SpeedUp = 0.0f;
  g_WaitCount = 180;
}

void MoveBall(HWND) {
  const float savedLeft = g_BallVertex.v[0].x;
  const float savedTop = g_BallVertex.v[0].y;

  // Rightward the step stays 2; leftward it grows with the rally.
  if (g_BallDir == 0) {
    ShiftQuadX(g_BallVertex, 2.0f);
  } else {
    ShiftQuadX(g_BallVertex, -(2.0f + g_SpeedUp));
  }
  if (HitMap(g_BallVertex)) {
    g_BallDir = (g_BallDir == 0) ? 1 : 0;
    PutBackQuadX(g_BallVertex, savedLeft, 32);
    PlayEffect(kBounceEffect);
  }

  // The speed-up also pulls the ball down a little more each frame.
  ShiftQuadY(g_BallVertex, -(g_BallSpeedY - g_SpeedUp));
  if (HitMap(g_BallVertex) && g_BallVertex.v[0].y < 32.0f) {
    g_BallSpeedY = -0.5f;
    PutBackQuadY(g_BallVertex, savedTop, 32);
    PlayEffect(kBounceEffect);
  }
  // On the top of the net the ball is held up and slides along it.
  if (HitMap(g_BallVertex)) {
    PutBackQuadY(g_BallVertex, savedTop, 32);
    PlayEffect(kBounceEffect);
  }

  if (HitRect(g_BallVertex, g_Char1Vertex) == 1 || HitRect(g_BallVertex, g_Char2Vertex) == 1) {
    g_BallSpeedY = g_SpeedUp * 4.0f + 8.0f;
    PlayEffect(kTouchEffect);
  }

  g_BallSpeedY = g_BallSpeedY - (g_SpeedUp / 20.0f + 0.001f);
  g_SpeedUp = g_SpeedUp + 0.001f;

  // A bottom of exactly 480 is still in; the net's far side decides whose point.
  if (g_BallVertex.v[2].y > 480.0f && g_BallVertex.v[2].x < 320.0f) {
    ++g_Score2;
    Serve(32.0f);
  }
  if (g_BallVertex.v[2].y > 480.0f && g_BallVertex.v[2].x > 320.0f) {
    ++g_Score1;
    Serve(320.0f);
  }
}
