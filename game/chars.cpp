#include "game/chars.h"

#include "app/frame.h"
#include "game/field.h"

static const float kStep = 10.0f;

static bool KeyDown(int virtualKey) { return (g_Keys[virtualKey] & 0x80) != 0; }

static float Left(const Quad& quad) { return quad.v[0].x; }
static float Right(const Quad& quad) { return quad.v[2].x; }

// A step that would cross the limit is undone, back to where the player
// began the call (not merely one step back).
static void StepLeft(Quad& player, float savedLeft, float lowest) {
  ShiftQuadX(player, -kStep);
  if (Left(player) < lowest) PutBackQuadX(player, savedLeft, 64);
}

static void StepRight(Quad& player, float savedLeft, float highest) {
  ShiftQuadX(player, kStep);
  if (Right(player) > highest) PutBackQuadX(player, savedLeft, 64);
}

void MoveChar(HWND) {
  const float saved1 = Left(g_Char1Vertex);
  const float saved2 = Left(g_Char2Vertex);

  // Left player between the left wall (32) and the net (288).
  if (KeyDown('Z') && Left(g_Char1Vertex) > 32.0f) StepLeft(g_Char1Vertex, saved1, 32.0f);
  if (KeyDown('X') && Left(g_Char1Vertex) < 288.0f) StepRight(g_Char1Vertex, saved1, 288.0f);

  // Right player between the net (320) and the right wall (576).
  if (g_OnePlayer == 0) {
    if (KeyDown('N') && Left(g_Char2Vertex) > 320.0f) StepLeft(g_Char2Vertex, saved2, 320.0f);
    if (KeyDown('M') && Left(g_Char2Vertex) < 576.0f) StepRight(g_Char2Vertex, saved2, 576.0f);
  } else {
    // The computer steps toward the ball while the two do not overlap.
    if (Left(g_Char2Vertex) > Right(g_BallVertex) && !HitMap(g_Char2Vertex)) StepLeft(g_Char2Vertex, saved2, 320.0f);
    if (Right(g_Char2Vertex) < Left(g_BallVertex) && !HitMap(g_Char2Vertex)) StepRight(g_Char2Vertex, saved2, 576.0f);
  }
}
