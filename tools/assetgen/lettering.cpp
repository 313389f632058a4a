// Title lettering: capitals built from round-ended strokes, no font.
#include <cstring>
#include <vector>

#include "tools/assetgen/pictures.h"
#include "tools/assetgen/sine.h"

namespace assetgen {
namespace {

// Glyphs are drawn in units of a 100-high cell; strokes run between points.
struct Stroke {
  double ax, ay, bx, by;
};

struct Glyph {
  double width;
  std::vector<Stroke> strokes;
};

// The 13 units left at each side make room for half a stroke's thickness, and a letter's width is
// about its rightmost point plus 13: E reaches 49 and is 62 wide.
constexpr double kTop = 13, kBottom = 87, kMiddle = 50, kLeft = 13;
constexpr double kGap = 8;

// An elliptic arc from angle a0 to a1 (turns, counter-clockwise, y up).
void Arc(std::vector<Stroke>& out, double cx, double cy, double rx, double ry, double a0, double a1) {
  // The strokes' round ends hide the joints between these short straight pieces.
  const int steps = 24;
  // The sine is subtracted because y grows downward in the cell while the angles count it upward.
  double px = cx + rx * CosTurns(a0), py = cy - ry * SinTurns(a0);
  for (int i = 1; i <= steps; ++i) {
    const double a = a0 + (a1 - a0) * i / steps;
    const double x = cx + rx * CosTurns(a), y = cy - ry * SinTurns(a);
    out.push_back({px, py, x, y});
    px = x;
    py = y;
  }
}

Glyph GlyphOf(char c) {
  Glyph g;
  auto& s = g.strokes;
  switch (c) {
    case 'A': {
      g.width = 80;
      s = {{kLeft, kBottom, 40, kTop}, {40, kTop, 67, kBottom}};
      // The share of the legs' height at which the bar meets them: (87 - 64) / 74 is about 0.31,
      // so it runs from x 21.4 to 58.6.
      const double bar = 64, t = (kBottom - bar) / (kBottom - kTop);
      s.push_back({kLeft + (40 - kLeft) * t, bar, 67 - (67 - 40) * t, bar});
      break;
    }
    case 'B': {
      g.width = 74;
      const double r1 = (kMiddle - kTop) / 2, r2 = (kBottom - kMiddle) / 2;
      s = {{kLeft, kTop, kLeft, kBottom},
           {kLeft, kTop, 40, kTop},
           {40, kMiddle, kLeft, kMiddle},
           {kLeft, kBottom, 43, kBottom}};
      Arc(s, 40, kTop + r1, r1, r1, 0.25, -0.25);
      Arc(s, 43, kMiddle + r2, r2, r2, 0.25, -0.25);
      break;
    }
    case 'E':
      g.width = 62;
      s = {{kLeft, kTop, kLeft, kBottom},
           {kLeft, kTop, 49, kTop},
           {kLeft, kMiddle, 44, kMiddle},
           {kLeft, kBottom, 49, kBottom}};
      break;
    case 'G':
      g.width = 82;
      // Runs from the upper right over the top and round to (69, 50), where the bar starts.
      Arc(s, 41, kMiddle, 28, 37, 0.11, 1.0);
      s.push_back({69, kMiddle, 47, kMiddle});
      break;
    case 'L':
      g.width = 60;
      s = {{kLeft, kTop, kLeft, kBottom}, {kLeft, kBottom, 47, kBottom}};
      break;
    case 'M':
      g.width = 94;
      s = {{kLeft, kBottom, kLeft, kTop}, {kLeft, kTop, 47, 64}, {47, 64, 81, kTop}, {81, kTop, 81, kBottom}};
      break;
    // A character without a case above also lands here and leaves a blank 32 wide.
    default:
      g.width = 32;  // a space
      break;
  }
  return g;
}

}  // namespace

double LetteringWidth(const char* word, double height) {
  double width = 0;
  // No gap follows the last letter: GE is 82 + 8 + 62 = 152 units.
  for (const char* p = word; *p; ++p) width += GlyphOf(*p).width + (p[1] ? kGap : 0);
  return width * height / 100;
}

// x and y are the top left corner of the first cell. radius isn't scaled by height, and the word
// needs at least one character with strokes, since Union reads its first part.
Shape Lettering(const char* word, double x, double y, double height, double radius) {
  const double k = height / 100;
  std::vector<Shape> parts;
  double pen = x;
  for (const char* p = word; *p; ++p) {
    const Glyph g = GlyphOf(*p);
    for (const Stroke& s : g.strokes) {
      parts.push_back(Capsule(pen + s.ax * k, y + s.ay * k, pen + s.bx * k, y + s.by * k, radius));
    }
    pen += (g.width + kGap) * k;
  }
  return Union(std::move(parts));
}

}  // namespace assetgen
