// The game's pictures, and the pieces that several of them share.
#pragma once

#include "tools/assetgen/canvas.h"

namespace assetgen {

enum class Team { kLeft, kRight };

// Pieces drawn at (x, y) (top-left of their cell) at a scale, anti-aliased
// against whatever lies below them.
void DrawWallCell(Image& image, double x, double y);                         // 32x32, tiles seamlessly
void DrawBall(Image& image, double x, double y, double scale);               // 32x32 cell
void DrawPlayer(Image& image, double x, double y, double scale, Team team);  // 64x32 cell
void DrawCloud(Image& image, double cx, double cy, double scale);

// Title lettering made of round strokes: the word's outline at a stroke
// radius (in pixels at the given height), and its width.
Shape Lettering(const char* word, double x, double y, double height, double radius);
double LetteringWidth(const char* word, double height);

Image OpeningPicture();             // Start.bmp
Image TitlePicture();               // Start2.bmp
Image CourtPicture(Team lit_side);  // Back.bmp (left), Back2.bmp (right)
Image WallChipPicture();            // MapChip.bmp
Image BallPicture();                // boll.bmp
Image PlayersPicture();             // MyChar.bmp

}  // namespace assetgen
