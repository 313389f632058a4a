// The match state shared by the ball, the players and the pictures, and the
// two collision tests they rely on.
#pragma once

#include "graphics/vertex.h"
#include "platform/win32.h"

// The field in 32-pixel cells, row by row: 0 empty, 1 drawn wall, 2 wall that
// is never drawn (the score text sits there). Row 15 lies below the screen.
extern BYTE g_Map[16][20];

extern Quad g_BallVertex;
extern Quad g_Char1Vertex;  // left player
extern Quad g_Char2Vertex;  // right player
extern Quad g_ChipVertex;   // one wall cell, placed before each draw
extern Quad g_BackVertex;   // the background over the whole screen

extern float g_BallSpeedY;  // pixels per frame, positive upward
extern int g_BallDir;       // 0 to the right, 1 to the left
extern float g_SpeedUp;     // grows through a rally, back to 0 at each point
extern int g_Score1;        // left player's points
extern int g_Score2;        // right player's points
extern int g_WaitCount;     // frames of countdown before play moves
extern int g_OnePlayer;     // 1 when the computer moves the right player

// 1 when a corner pixel of the quad lies on a wall cell.
int HitMap(const Quad& quad);
// 1 when the two rectangles overlap or touch.
int HitRect(const Quad& a, const Quad& b);

// Moves all four corners of a quad by the same amount.
void ShiftQuadX(Quad& quad, float dx);
void ShiftQuadY(Quad& quad, float dy);
// Puts a quad's near edge back at a saved position cut to a whole pixel, and
// its far edge at that plus the size.
void PutBackQuadX(Quad& quad, float savedLeft, int width);
void PutBackQuadY(Quad& quad, float savedTop, int height);
