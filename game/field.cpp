#include "game/field.h"

#define WALL_ROW {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}
#define OPEN_ROW {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}
#define NET_ROW {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}

BYTE g_Map[16][20] = {
    WALL_ROW,                                                  // ceiling
    OPEN_ROW, OPEN_ROW, OPEN_ROW, OPEN_ROW,                    // over the net
    NET_ROW,  NET_ROW,  NET_ROW,  NET_ROW,  NET_ROW, NET_ROW,  // net from y 160
    NET_ROW,  NET_ROW,  NET_ROW,  NET_ROW,  NET_ROW,           // down past the screen
};

#define WHITE 0xFFFFFFFF
#define RECT(l, t, r, b, u0, u1)                                                       \
  {{{l, t, 0.0f, 1.0f, WHITE, u0, 0.0f},                                               \
    {r, t, 0.0f, 1.0f, WHITE, u1, 0.0f},                                               \
    {r, b, 0.0f, 1.0f, WHITE, u1, 1.0f},                                               \
    {l, b, 0.0f, 1.0f, WHITE, u0, 1.0f}}}

Quad g_BallVertex = RECT(96.0f, 96.0f, 128.0f, 128.0f, 0.0f, 1.0f);
Quad g_Char1Vertex = RECT(32.0f, 416.0f, 96.0f, 448.0f, 0.0f, 0.5f);
Quad g_Char2Vertex = RECT(320.0f, 416.0f, 384.0f, 448.0f, 0.5f, 1.0f);
Quad g_ChipVertex = RECT(0.0f, 0.0f, 32.0f, 32.0f, 0.0f, 0.5f);
Quad g_BackVertex = RECT(0.0f, 0.0f, 640.0f, 480.0f, 0.0f, 1.0f);

float g_BallSpeedY = 5.0f;  // the first serve only; later serves give 8
int g_BallDir = 0;
float g_SpeedUp = 0.0f;
int g_Score1 = 0;
int g_Score2 = 0;
int g_WaitCount = 180;
int g_OnePlayer = 0;

// Beyond the table a probe counts as the nearest cell: walls and ceiling go on, the courts stay open below.
static int CellIndex(float probe, int cells) {
  if (probe < 0.0f) return 0;  // (-32, 0) truncates to cell 0 anyway; tested as a float, no huge value is cast
  if (!(probe < 32.0f * cells)) return cells - 1;
  return static_cast<int>(probe) / 32;
}

static bool IsWall(float x, float y) { return g_Map[CellIndex(y, 16)][CellIndex(x, 20)] != 0; }

int HitMap(const Quad& quad) {
  // The right and bottom edges are just outside the quad's own pixels.
  if (IsWall(quad.v[0].x, quad.v[0].y)) return 1;
  if (IsWall(quad.v[1].x - 1.0f, quad.v[1].y)) return 1;
  if (IsWall(quad.v[2].x - 1.0f, quad.v[2].y - 1.0f)) return 1;
  if (IsWall(quad.v[3].x, quad.v[3].y - 1.0f)) return 1;
  return 0;
}

int HitRect(const Quad& a, const Quad& b) {
  if (!(a.v[0].x <= b.v[2].x)) return 0;
  if (!(a.v[0].y <= b.v[2].y)) return 0;
  if (!(a.v[2].x >= b.v[0].x)) return 0;
  if (!(a.v[2].y >= b.v[0].y)) return 0;
  return 1;
}

void ShiftQuadX(Quad& quad, float dx) {
  for (Vertex& v : quad.v) v.x = v.x + dx;
}

void ShiftQuadY(Quad& quad, float dy) {
  for (Vertex& v : quad.v) v.y = v.y + dy;
}

void PutBackQuadX(Quad& quad, float savedLeft, int width) {
  int left = static_cast<int>(savedLeft);
  quad.v[0].x = quad.v[3].x = static_cast<float>(left);
  quad.v[1].x = quad.v[2].x = static_cast<float>(left + width);
}

void PutBackQuadY(Quad& quad, float savedTop, int height) {
  int top = static_cast<int>(savedTop);
  quad.v[0].y = quad.v[1].y = static_cast<float>(top);
  quad.v[2].y = quad.v[3].y = static_cast<float>(top + height);
}
