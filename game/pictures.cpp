#include "game/pictures.h"

#include "game/field.h"
#include "graphics/texture.h"
#include "sound/segment.h"

IDirect3DTexture8* g_pChipTex = nullptr;
IDirect3DTexture8* g_pBackTex = nullptr;
IDirect3DTexture8* g_pBack2Tex = nullptr;
IDirect3DTexture8* g_pBallTex = nullptr;
IDirect3DTexture8* g_pChar1Tex = nullptr;
IDirect3DTexture8* g_pChar2Tex = nullptr;

void LoadMap(HWND hWnd) {
  LoadTexture(hWnd, &g_pChipTex, "img/MapChip.bmp");
  LoadTexture(hWnd, &g_pBackTex, "img/Back.bmp");
  LoadTexture(hWnd, &g_pBack2Tex, "img/Back2.bmp");
}

// The ball's two effects are loaded with its picture.
void LoadBall(HWND hWnd) {
  LoadTexture(hWnd, &g_pBallTex, "img/boll.bmp");
  LoadSegment(1, "BGM/button_04.wav", FALSE);  // a player touches the ball
  LoadSegment(2, "BGM/button_02.wav", FALSE);  // the ball meets a wall
}

// One picture holds both players; each gets a texture of its own.
void LoadChar(HWND hWnd) {
  LoadTexture(hWnd, &g_pChar1Tex, "img/MyChar.bmp");
  LoadTexture(hWnd, &g_pChar2Tex, "img/MyChar.bmp");
}

void DrawMap(HWND hWnd) {
  // The background follows the ball's left edge, not the net's edges.
  if (g_BallVertex.v[0].x < 300.0f)
    DrawQuad(hWnd, &g_pBackTex, &g_BackVertex);
  else
    DrawQuad(hWnd, &g_pBack2Tex, &g_BackVertex);

  // Only cells of 1 are drawn: the 2s under the score show the background.
  // Row 15 lies below the screen.
  for (int column = 0; column < 20; column++) {
    for (int row = 0; row < 15; row++) {
      SetChipPos(column, row);
      if (g_Map[row][column] == 1) DrawQuad(hWnd, &g_pChipTex, &g_ChipVertex);
    }
  }
}

void SetChipPos(int column, int row) {
  float left = static_cast<float>(column) * 32.0f;
  float top = static_cast<float>(row) * 32.0f;
  g_ChipVertex.v[0].x = left;
  g_ChipVertex.v[0].y = top;
  g_ChipVertex.v[1].x = left + 32.0f;
  g_ChipVertex.v[1].y = top;
  g_ChipVertex.v[2].x = left + 32.0f;
  g_ChipVertex.v[2].y = top + 32.0f;
  g_ChipVertex.v[3].x = left;
  g_ChipVertex.v[3].y = top + 32.0f;
}

void DrawBall(HWND hWnd) { DrawQuad(hWnd, &g_pBallTex, &g_BallVertex); }

void DrawChar(HWND hWnd) {
  DrawQuad(hWnd, &g_pChar1Tex, &g_Char1Vertex);
  DrawQuad(hWnd, &g_pChar2Tex, &g_Char2Vertex);
}
