// The full-screen pictures: the opening, the title and the two courts.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/pictures.h"
#include "tools/assetgen/sine.h"

namespace assetgen {
namespace {

// Paints whole 640x480 scenes from back to front: what is drawn later covers or tints what came
// before, so the order of the calls is the depth order. The small helpers build ridge lines as
// functions from x to y, which Below and Reflection turn into shapes to fill. Since y grows
// downward, a taller hill means a smaller y. DrawSky, DrawLand and DrawCloud are shared by the
// court and title pictures, and their horizon and grass heights have to match within one picture.
constexpr int kWidth = 640, kHeight = 480;
constexpr int kFloorTop = 448;  // the players stand here

// A smooth bump of height h and half-width w around c.
double Bump(double x, double c, double h, double w) {
  // t runs from -1 to 1 across the bump. The squared form reaches zero with zero slope at both
  // ends, so a peak meets its base line without a kink. Halfway out, t = 0.5 gives u = 0.75 and a
  // height of 0.5625 h. w must not be zero.
  const double t = (x - c) / w;
  if (t <= -1 || t >= 1) return 0;
  const double u = 1 - t * t;
  return h * u * u;
}

struct Peak {
  double c, h, w;
};

std::function<double(double)> Range(double base, std::vector<Peak> peaks) {
  // The function owns its peaks, so it stays valid after Range returns. Overlapping peaks don't
  // add up: the highest one wins at each x, and with no peaks the line stays flat at base.
  return [base, peaks = std::move(peaks)](double x) {
    double top = base;
    for (const Peak& p : peaks) top = std::min(top, base - Bump(x, p.c, p.h, p.w));
    return top;
  };
}

// The mirror image of a ridge in water whose surface is at y = axis.
Shape Reflection(std::function<double(double)> top, double axis) {
  // A point at y mirrors the point at 2 * axis - y. With the axis at 330, a ridge top at 296
  // reaches down to 364, and a peak 150 high just reaches the picture's bottom at 480.
  return {{0, static_cast<int>(axis), kWidth, kHeight},
          [top = std::move(top), axis](double x, double y) { return y >= axis && y <= 2 * axis - top(x); }};
}

std::function<double(double)> Hills(double base, double a1, double f1, double p1, double a2, double f2, double p2) {
  // f1 and f2 count waves across the picture's width, and the phases are in turns. Positive sine
  // values lift the line, so it stays within a1 + a2 of base.
  return [=](double x) {
    const double t = x / kWidth;
    return base - a1 * SinTurns(t * f1 + p1) - a2 * SinTurns(t * f2 + p2);
  };
}

void DrawSky(Image& image, int horizon, Rgb top, Rgb bottom) {
  image.Wash({0, 0, kWidth, horizon + 1}, VerticalGradient({{0, top}, {horizon, bottom}}));
}

// Hills, grass and the sandy floor that the court pictures and the title share.
void DrawLand(Image& image, int grass_top) {
  // Both hill fills reach 8 pixels below grass_top and the grass then covers that strip, so no gap
  // can show. The near hills swing by at most 10 + 5 around grass_top - 16, which keeps their line
  // just above the grass.
  image.Fill(Below(0, kWidth, grass_top + 8, Hills(grass_top - 44, 20, 1.3, 0.1, 9, 3.1, 0.4)), Solid({176, 204, 224}));
  image.Fill(Below(0, kWidth, grass_top + 8, Hills(grass_top - 16, 10, 2.2, 0.7, 5, 5.3, 0.0)), Solid({96, 156, 104}));
  image.Fill(Rect(0, grass_top, kWidth, kFloorTop), [&](int x, int y) {
    const FineRgb c = Lerp(Rgb{146, 202, 104}, Rgb{104, 172, 80}, y - grass_top, kFloorTop - grass_top);
    // Bands 14 rows high, counted from grass_top, alternate between plain and lighter. Blue gets
    // half the lift, so the light bands lean toward yellow.
    const int stripe = ((y - grass_top) / 14) % 2 == 0 ? 0 : 90;
    return Dither({c.r + stripe, c.g + stripe, c.b + stripe / 2}, x, y);
  });
  image.Fill(Rect(0, kFloorTop, kWidth, kHeight), [](int x, int y) {
    const int d = Noise(x, y, 11) % 11 - 5;
    const FineRgb c = Lerp(Rgb{232, 204, 148}, Rgb{214, 180, 124}, y - kFloorTop, kHeight - kFloorTop);
    return Dither({c.r + d * 16, c.g + d * 16, c.b + d * 12}, x, y);
  });
  // Drawn after the sand because it lies on the sand's first three rows. CourtPicture starts its
  // coloured floor at kFloorTop + 3 to keep this line visible.
  image.Fill(Rect(0, kFloorTop, kWidth, kFloorTop + 3), Solid({248, 246, 236}));
}

}  // namespace

void DrawCloud(Image& image, double cx, double cy, double s) {
  // The puffs are joined into one shape so that the translucent shadow has the same strength where
  // they overlap. The shadow goes first, 4 * s lower, and shows only where the white cloud leaves
  // it uncovered.
  auto cloud = [&](double dy) {
    return Union({Circle(cx - 30 * s, cy + 4 * s + dy, 18 * s), Circle(cx - 6 * s, cy - 8 * s + dy, 25 * s),
                  Circle(cx + 20 * s, cy - 1 * s + dy, 20 * s), Circle(cx + 40 * s, cy + 7 * s + dy, 13 * s),
                  RoundRect(cx - 48 * s, cy + 2 * s + dy, cx + 53 * s, cy + 20 * s + dy, 9 * s)});
  };
  image.Fill(cloud(4 * s), Solid({206, 222, 240}), 200);
  image.Fill(cloud(0), Solid({252, 253, 255}));
}

Image CourtPicture(Team lit_side) {
  Image image(kWidth, kHeight, {0, 0, 0});
  DrawSky(image, 340, {150, 200, 242}, {222, 240, 252});
  DrawCloud(image, 150, 96, 1.0);
  DrawCloud(image, 470, 70, 0.8);
  DrawCloud(image, 380, 230, 0.6);
  DrawCloud(image, 90, 250, 0.5);
  DrawLand(image, 340);

  // The side that holds the ball stands in a soft light, on a court of its
  // player's colour; the other side lies in a light shade.
  const bool left = lit_side == Team::kLeft;
  const double x0 = left ? 32 : 320, x1 = left ? 288 : 576, cx = (x0 + x1) / 2;
  // Each layer is 14 pixels wider on both sides than the last. The middle gets all four faint
  // layers and the outermost band only one, which softens the beam's edge.
  for (int k = 0; k < 4; ++k) {
    const double spread = 14.0 * k;
    image.Fill(
        Polygon({{cx - 50 - spread, 0}, {cx + 50 + spread, 0}, {x1 + spread, kFloorTop}, {x0 - spread, kFloorTop}}),
        Solid({255, 252, 236}), 14);
  }
  image.Fill(Ellipse(cx, kFloorTop - 2, (x1 - x0) / 2 + 20, 26), Solid({255, 250, 220}), 40);
  const Rgb court = left ? Rgb{176, 214, 252} : Rgb{255, 204, 150};
  image.Fill(Rect(x0, kFloorTop + 3, x1, kHeight), [&](int x, int y) {
    const int d = Noise(x, y, 12) % 9 - 4;
    return Rgb{court.r + d, court.g + d, court.b + d};
  });
  const int d0 = left ? 300 : 0, d1 = left ? kWidth : 308;
  // The strength climbs from 0 to 34 over 40 pixels from the net side and 160 rows from the top,
  // so neither edge shows as a line. With the left side lit, x = 320 and y = 280 give 128 for both
  // ramps: 34 becomes 17, then 8.
  image.Wash({d0, 200, d1, kHeight}, Solid({36, 52, 84}), [&](int x, int y) {
    const int edge = left ? x - d0 : d1 - x;  // soft toward the net
    const int across = std::min(edge, 40) * 256 / 40;
    const int down = std::min(y - 200, 160) * 256 / 160;
    return 34 * across / 256 * down / 256;
  });
  return image;
}

Image OpeningPicture() {
  Image image(kWidth, kHeight, {0, 0, 0});
  const int horizon = 330;
  image.Wash({0, 0, kWidth, horizon + 1}, VerticalGradient({{0, {28, 34, 84}},
                                                            {120, {84, 72, 134}},
                                                            {220, {210, 128, 128}},
                                                            {290, {248, 182, 122}},
                                                            {horizon, {255, 220, 152}}}));
  // Stars fade toward the warm part of the sky: one at y = 149 is drawn at strength 81, one at the
  // top at 230.
  for (int i = 0; i < 46; ++i) {
    const double x = Noise(i, 1, 7) * 640.0 / 256, y = Noise(i, 2, 7) * 150.0 / 256;
    image.Fill(Circle(x, y, 0.7 + Noise(i, 3, 7) / 256.0), Solid({255, 250, 226}), 230 - static_cast<int>(y));
  }
  // The sun, half risen, with its glow.
  image.Fill(Circle(320, horizon, 170), Solid({255, 206, 150}), 28);
  image.Fill(Circle(320, horizon, 118), Solid({255, 214, 160}), 44);
  image.Fill(Circle(320, horizon, 84), Solid({255, 226, 170}), 70);
  // The sun and its glow are drawn as full circles; the opaque lake, filled later from the horizon
  // down, hides their lower halves.
  image.Fill(Circle(320, horizon, 64), Solid({255, 240, 196}));
  // Three ranges of mountains, nearer ones darker.
  const auto far = Range(horizon, {{96, 150, 230}, {556, 122, 210}, {330, 34, 150}});
  const auto mid = Range(horizon, {{30, 96, 170}, {612, 84, 150}, {196, 38, 120}, {470, 30, 110}});
  // Both centres lie outside the picture, so this range is flat from x = 130 to 490 and leaves the
  // sun clear.
  const auto near = Range(horizon, {{-20, 56, 150}, {660, 50, 170}});
  image.Fill(Below(0, kWidth, horizon + 1, far), Solid({170, 112, 134}));
  image.Fill(Below(0, kWidth, horizon + 1, mid), Solid({112, 72, 106}));
  image.Fill(Below(0, kWidth, horizon + 1, near), Solid({64, 42, 74}));
  // The lake, with the mountains and the sun mirrored in it.
  image.Fill(Rect(0, horizon, kWidth, kHeight),
             VerticalGradient({{horizon, {232, 170, 142}}, {400, {122, 92, 132}}, {kHeight, {40, 38, 82}}}));
  // The same three range functions are used again, so each reflection meets its mountain at the
  // shore. Nearer ones are laid on more strongly.
  image.Fill(Reflection(far, horizon), Solid({150, 100, 130}), 150);
  image.Fill(Reflection(mid, horizon), Solid({96, 64, 100}), 170);
  image.Fill(Reflection(near, horizon), Solid({56, 38, 72}), 190);
  // The sun's glints narrow and fade with distance from the horizon. At k = 15 the half-width is
  // 13 before the noise, which can take off 8; from k = 17 it could fall below zero.
  for (int k = 0; k < 16; ++k) {
    const double y = horizon + 5 + k * 8.5;
    const double half = 64 - k * 3.4 + (Noise(k, 4, 9) % 16) - 8;
    const double shift = (Noise(k, 5, 9) % 13) - 6;
    image.Fill(RoundRect(320 + shift - half, y, 320 + shift + half, y + 2.6, 1.3), Solid({255, 232, 176}),
               210 - k * 11);
  }
  for (int k = 0; k < 9; ++k) {
    const double y = horizon + 20 + k * 15, x = Noise(k, 6, 9) * 2.4;
    image.Fill(RoundRect(x, y, x + 60 + Noise(k, 7, 9) / 3, y + 1.6, 0.8), Solid({255, 226, 200}), 50);
  }
  // Birds heading home, and reeds at the shore.
  const double birds[3][3] = {{412, 150, 1.0}, {446, 136, 0.8}, {388, 126, 0.7}};
  for (const auto& b : birds) {
    const double x = b[0], y = b[1], s = b[2];
    image.Fill(Union({Capsule(x - 9 * s, y - 4 * s, x, y, 1.3 * s), Capsule(x, y, x + 9 * s, y - 4 * s, 1.3 * s)}),
               Solid({54, 40, 72}));
  }
  // The right-hand reeds mirror the left-hand roots about x = 320. Roots start 4 pixels below the
  // picture so that their round ends stay out of sight.
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 9; ++k) {
      const double base = side == 0 ? 12 + k * 11 : 628 - k * 11;
      const double lean = ((Noise(k, side, 13) % 21) - 10) * 1.2;
      const double top = 372 + Noise(k, side + 2, 13) / 4;
      image.Fill(Capsule(base, kHeight + 4, base + lean, top, 1.6), Solid({30, 24, 46}));
      if (k % 3 == 1) image.Fill(Ellipse(base + lean * 0.95, top + 10, 3, 9), Solid({44, 30, 40}));
    }
  }
  return image;
}

Image TitlePicture() {
  Image image(kWidth, kHeight, {0, 0, 0});
  DrawSky(image, 360, {118, 184, 240}, {224, 242, 252});
  DrawCloud(image, 80, 300, 0.8);
  DrawCloud(image, 560, 280, 0.7);
  DrawLand(image, 360);

  // The net of wall cells, the players on either side, and the ball in
  // flight over the net.
  for (int y = kFloorTop - 32 * 6; y < kFloorTop; y += 32) DrawWallCell(image, 304, y);
  // The dots follow a parabola from (128, 384) to (474, 268), rising 94 above the straight line at
  // its middle. The end point is the centre of the ball drawn below, 16 * 1.4 in from its corner,
  // so the two must move together.
  for (int i = 1; i < 20; ++i) {
    const double t = i / 20.0;
    const double x = 128 + (474 - 128) * t, y = 384 - 4 * 94 * t * (1 - t) - 116 * t;
    image.Fill(Circle(x, y, 3.2), Solid({255, 255, 255}), 80 + 8 * i);
  }
  DrawBall(image, 452, 246, 1.4);
  // A cell 32 high at scale 1.5 takes 48 pixels, so y = 400 puts the flat underside on kFloorTop.
  DrawPlayer(image, 64, 400, 1.5, Team::kLeft);
  DrawPlayer(image, 480, 400, 1.5, Team::kRight);

  // A calm light panel under the mode and start texts.
  image.Fill(RoundRect(186, 370, 474, 440, 14), Solid({40, 60, 90}), 60);
  image.Fill(RoundRect(184, 364, 472, 434, 14), Solid({176, 136, 84}));
  // Inset by 3 pixels on every side, which leaves the brown panel showing as a frame.
  image.Fill(RoundRect(187, 367, 469, 431, 11.5), Solid({253, 249, 238}));

  // The title, two lines of round lettering with an outline and a shadow.
  const char* lines[2] = {"BALL", "GAME"};
  const double height = 82;
  for (int i = 0; i < 2; ++i) {
    const double y = 28 + i * 100;
    const double x = (kWidth - LetteringWidth(lines[i], height)) / 2;
    const int top = static_cast<int>(y), bottom = static_cast<int>(y + height);
    // Shadow, outline and face share one position and height, so their strokes have the same
    // centre lines. The radii 16 and 11.5 leave a dark rim of 4.5 pixels around the face.
    image.Fill(Offset(Lettering(lines[i], x, y, height, 16), 6, 7), Solid({30, 44, 96}), 90);
    image.Fill(Lettering(lines[i], x, y, height, 16), Solid({30, 44, 96}));
    image.Fill(
        Lettering(lines[i], x, y, height, 11.5),
        VerticalGradient({{top, {255, 240, 120}}, {(top + bottom) / 2, {255, 202, 70}}, {bottom, {240, 134, 36}}}));
  }
  return image;
}

}  // namespace assetgen
