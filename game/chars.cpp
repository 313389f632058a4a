#include "game/chars.h"

#include "app/frame.h"
#include "game/field.h"

static const float kStep = 10.0f;

static bool KeyDown(int virtualKey) { return (g_Keys[virtualKey] & 0x80) != 0; }

// Undoes every move of the call: back where the player began it.
static void Undo(Quad& player, float savedLeft) { PutBackQuadX(player, savedLeft, 64); }

static float Left(const Quad& quad) { return quad.v[0].x; }
static float Right(const Quad& quad) { return quad.v[2].x; }

void MoveChar(HWND) {
  const float saved1 = Left(g_Char1Vertex);
  const float saved2 = Left(g_Char2Vertex);

  // Left player between the left wall (32) and the net (288).
  if (KeyDown('Z') && Left(g_Char1Vertex) > 32.0f) {
    ShiftQuadX(g_Char1Vertex, -kStep);
    if (Left(g_Char1Vertex) < 32.0f) Undo(g_Char1Vertex, saved1);
  }
  if (KeyDown('X') && Left(g_Char1Vertex) < 288.0f) {
    ShiftQuadX(g_Char1Vertex, kStep);
    if (Right(g_Char1Vertex) > 288.0f) Undo(g_Char1Vertex, saved1);
  }

  // Right player between the net (320) and the right wall (576).
  if (g_OnePlayer == 0) {
    if (KeyDown('N') && Left(g_Char2Vertex) > 320.0f) {
      ShiftQuadX(g_Char2Vertex, -kStep);
      if (Left(g_Char2Vertex) < 320.0f) Undo(g_Char2Vertex, saved2);
    }
    if (KeyDown('M') && Left(g_Char2Vertex) < 576.0f) {
      ShiftQuadX(g_Char2Vertex, kStep);
      if (Right(g_Char2Vertex) > 576.0f) Undo(g_Char2Vertex, saved2);
    }
  } else {
    // The computer steps toward the ball while the two do not overlap.
    if (Left(g_Char2Vertex) > Right(g_BallVertex) && !HitMap(g_Char2Vertex)) {
      ShiftQuadX(g_Char2Vertex, -kStep);
      if (Left(g_Char2Vertex) < 320.0f) Undo(g_Char2Vertex, saved2);
    }
    if (Right(g_Char2Vertex) < Left(g_BallVertex) && !HitMap(g_Char2Vertex)) {
      ShiftQuadX(g_Char2Vertex, kStep);
      if (Right(g_Char2Vertex) > 576.0f) Undo(g_Char2Vertex, saved2);
    }
  }
}
