#include "game/match.h"

#include <climits>
#include <cstdio>

#include "app/frame.h"
#include "game/ball.h"
#include "game/chars.h"
#include "game/field.h"
#include "game/pictures.h"
#include "graphics/font.h"
#include "sound/dmusic.h"
#include "sound/segment.h"

BYTE g_GameStep = 0;
int g_Pause = 0;
int g_PauseWait = 30;

static void LoadMatch(HWND hWnd) {
  LoadMap(hWnd);
  LoadBall(hWnd);
  LoadChar(hWnd);
  LoadSegment(0, "BGM/chageki_gm.mid", TRUE);
  // The match music replaces the title's as the primary segment and loops.
  if (g_pPerformance != nullptr)
    g_pPerformance->PlaySegmentEx(g_pSegment[0], nullptr, nullptr, 0, 0, nullptr, nullptr, g_pAudioPath1);
  // Failed loads are not tried again.
  g_GameStep++;
}

void gameframe(HWND hWnd) {
  if (g_GameStep == 0) LoadMatch(hWnd);

  // The countdown and the pause hold the play, not the drawing. The players
  // step right after the ball, even in the frame that scores.
  if (g_WaitCount <= 0 && g_Pause != 1) {
    MoveBall(hWnd);
    MoveChar(hWnd);
  }

  DrawMap(hWnd);
  DrawBall(hWnd);
  DrawChar(hWnd);

  char text[100];
  snprintf(text, sizeof(text), "%3dＶＳ%3d", g_Score1, g_Score2);
  DrawString(text, 260, 7, 0xFF000000);

  if (g_WaitCount > 0) {
    snprintf(text, sizeof(text), "%d", g_WaitCount);
    DrawString(text, 280, 120, 0xFF000000);
    g_WaitCount--;
  }

  // No pausing in the first frames, while the Space that left the title may
  // still be down. A held key flips pause in every frame.
  if ((g_Keys[VK_SPACE] & 0x80) && g_PauseWait < 0) g_Pause = (g_Pause == 0) ? 1 : 0;

  // Stops at the bottom of its range instead of wrapping round to positive.
  if (g_PauseWait > INT_MIN) g_PauseWait--;
}
