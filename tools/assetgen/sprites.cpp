// The small pictures: the wall cell, the ball and the two players.
#include <cmath>

#include "tools/assetgen/pictures.h"

namespace assetgen {
namespace {

struct TeamColours {
  Rgb outline, dark, base, light, belly;
};

TeamColours ColoursOf(Team team) {
  if (team == Team::kLeft) return {{22, 40, 96}, {46, 98, 196}, {70, 140, 236}, {160, 208, 255}, {210, 232, 255}};
  return {{104, 38, 18}, {206, 84, 34}, {244, 128, 52}, {255, 204, 140}, {255, 232, 200}};
}

// A local drawing frame: shapes given in cell units land at (x, y) * scale.
struct Frame {
  double x, y, s;
  bool mirror;  // flips the 64-wide cell left to right
  double X(double u) const { return x + (mirror ? 64 - u : u) * s; }
  double Y(double v) const { return y + v * s; }
  Shape Ellipse(double cx, double cy, double rx, double ry) const {
    return assetgen::Ellipse(X(cx), Y(cy), rx * s, ry * s);
  }
  Shape Circle(double cx, double cy, double r) const { return assetgen::Circle(X(cx), Y(cy), r * s); }
};

Shape PlayerBody(const Frame& f, double inset) {
  return Intersect(f.Ellipse(32, 32, 31.6 - inset, 31 - inset),
                   Rect(f.X(0) - 64 * f.s, f.Y(0), f.X(0) + 64 * f.s, f.Y(32 - inset * 0.6)));
}

Shape BallBody(double x, double y, double scale, double inset) {
  return Circle(x + 16 * scale, y + 16 * scale, (16 - inset) * scale);
}

Shape Brick(double x0, double y0, double x1, double y1) { return RoundRect(x0, y0, x1, y1, 2.5); }

}  // namespace

void DrawWallCell(Image& image, double x, double y) {
  const Rgb mortar = {92, 64, 48}, shadow = {138, 98, 66}, face = {188, 142, 98}, light = {226, 190, 142};
  image.Fill(Rect(x, y, x + 32, y + 32), Solid(mortar));
  // One whole brick above, and below a brick that runs across the cell's
  // edge, so that cells side by side and on top of each other join up.
  const double rows[3][4] = {{0, 0, 31, 15}, {16, 16, 47, 31}, {-16, 16, 15, 31}};
  const Shape cell = Rect(x, y, x + 32, y + 32);
  for (const auto& r : rows) {
    const double x0 = x + r[0], y0 = y + r[1], x1 = x + r[2], y1 = y + r[3];
    image.Fill(Intersect(Brick(x0, y0, x1, y1), cell), Solid(shadow));
    image.Fill(Intersect(Brick(x0, y0, x1 - 1.5, y1 - 1.5), cell), Solid(light));
    image.Fill(Intersect(Brick(x0 + 1.5, y0 + 1.5, x1 - 1.5, y1 - 1.5), cell), [&](int px, int py) {
      // A little grain, repeating with the cell.
      const int n = Noise(((px - static_cast<int>(x)) % 32 + 32) % 32, ((py - static_cast<int>(y)) % 32 + 32) % 32, 3);
      const int d = (n % 13) - 6;
      return Rgb{face.r + d, face.g + d, face.b + d * 3 / 4};
    });
  }
}

void DrawBall(Image& image, double x, double y, double scale) {
  image.Fill(BallBody(x, y, scale, 0), Solid({96, 52, 20}));
  const double hx = x + 11 * scale, hy = y + 10 * scale;
  image.Fill(BallBody(x, y, scale, 1.4), [&](int px, int py) {
    // Light from the upper left.
    const double dx = px + 0.5 - hx, dy = py + 0.5 - hy;
    const int t = static_cast<int>(std::sqrt(dx * dx + dy * dy) / scale * 16);
    const Rgb stops[3] = {{255, 246, 176}, {248, 176, 46}, {212, 112, 26}};
    if (t < 160) return Dither(Lerp(stops[0], stops[1], t, 160), px, py);
    return Dither(Lerp(stops[1], stops[2], t < 360 ? t - 160 : 200, 200), px, py);
  });
  // Two curved seams.
  const Shape body = BallBody(x, y, scale, 1.4);
  for (int side = 0; side < 2; ++side) {
    const double sx = side == 0 ? x - 5 * scale : x + 37 * scale;
    const double sy = side == 0 ? y + 31 * scale : y + 1 * scale;
    const Shape seam = Minus(Circle(sx, sy, 22 * scale), Circle(sx, sy, 20.2 * scale));
    image.Fill(Intersect(seam, body), Solid({255, 250, 232}), 230);
  }
  image.Fill(Ellipse(x + 10.5 * scale, y + 9 * scale, 4.5 * scale, 3 * scale), Solid({255, 255, 245}), 190);
}

void DrawPlayer(Image& image, double x, double y, double scale, Team team) {
  const TeamColours c = ColoursOf(team);
  const Frame f = {x, y, scale, team == Team::kRight};
  image.Fill(PlayerBody(f, 0), Solid(c.outline));
  const int top = static_cast<int>(f.Y(1.5)), bottom = static_cast<int>(f.Y(32));
  image.Fill(PlayerBody(f, 1.6),
             VerticalGradient({{top, c.light}, {top + static_cast<int>(14 * scale), c.base}, {bottom, c.dark}}));
  image.Fill(Intersect(f.Ellipse(30, 35, 19, 13), PlayerBody(f, 1.6)), Solid(c.belly), 150);
  image.Fill(f.Ellipse(17, 8.5, 6, 3), Solid({255, 255, 255}), 110);
  // Eyes look toward the net.
  const double eyes[2] = {38, 50};
  for (double ex : eyes) {
    image.Fill(f.Ellipse(ex, 13, 4.4, 5.2), Solid(c.outline));
    image.Fill(f.Ellipse(ex, 13, 3.4, 4.2), Solid({255, 255, 255}));
    image.Fill(f.Circle(ex + 1.6, 13.8, 2.4), Solid({28, 24, 40}));
    image.Fill(f.Circle(ex + 0.9, 12.4, 0.9), Solid({255, 255, 255}));
  }
  image.Fill(f.Ellipse(31, 21, 3.2, 1.8), Solid({250, 140, 130}), 150);
  image.Fill(f.Ellipse(57, 21, 2.6, 1.8), Solid({250, 140, 130}), 150);
  image.Fill(Capsule(f.X(41), f.Y(22.5), f.X(47), f.Y(22.5), 0.9 * scale), Solid(c.outline));
}

Image WallChipPicture() {
  Image image(64, 32, {0, 0, 0});
  // The right half is not shown; it repeats the cell so that filtering at
  // the seam finds the same colours.
  DrawWallCell(image, 0, 0);
  DrawWallCell(image, 32, 0);
  return image;
}

Image BallPicture() {
  Image image(32, 32, {96, 52, 20});
  image.CutOutline(BallBody(0, 0, 1, 0));
  DrawBall(image, 0, 0, 1);
  return image;
}

Image PlayersPicture() {
  Image image(128, 32, ColoursOf(Team::kLeft).outline);
  image.Fill(Rect(64, 0, 128, 32), Solid(ColoursOf(Team::kRight).outline));
  image.CutOutline(Union({PlayerBody({0, 0, 1, false}, 0), PlayerBody({64, 0, 1, true}, 0)}));
  DrawPlayer(image, 0, 0, 1, Team::kLeft);
  DrawPlayer(image, 64, 0, 1, Team::kRight);
  return image;
}

}  // namespace assetgen
