/*
 * Draws by sampling inside tests and mixing colours pixel by pixel. The shape helpers only build
 * or wrap such tests; nothing is drawn until an Image samples them. Fill and Wash clip a box to
 * the image, ask a Paint for each pixel's colour and mix it in through Blend. Drawing changes only
 * the pixels, CutOutline only the mask, and Paste replaces both. ToBmp joins the two at the end,
 * so cutting may come before or after drawing.
 */
#include "tools/assetgen/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace assetgen {
namespace {

// Fill's 16 samples times an alpha of 256 make Blend's full weight of 4096, so a change here must
// also reach Blend and Wash.
constexpr int kSamples = 4;  // per side of a pixel

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

Box BoxOf(double x0, double y0, double x1, double y1) {
  return {static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
          static_cast<int>(std::ceil(y1))};
}

// n must be positive. From 0 to 10 at 1/4 gives 3 and from 10 to 0 gives 7: both move by 2.5,
// rounded to 3.
int Lerp1(int a, int b, int t, int n) {
  // Rounded to nearest, symmetric for either sign.
  const int num = (b - a) * t;
  const int q = num >= 0 ? (num + n / 2) / n : -((-num + n / 2) / n);
  return a + q;
}

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<int>(v & 0xFFFF));
  Put16(out, static_cast<int>(v >> 16));
}

// The game loads every picture with five bits a channel, keeping a value's
// top five bits and widening them again as q << 3 | q >> 2 when drawn. The
// file holds only such widened levels, so loading loses nothing.
int Widen(int q) { return q << 3 | q >> 2; }

// A channel at the five-bit level below or above it, by an 8x8 ordered
// dither, so that smooth skies keep their look instead of showing bands.
int ToFiveBits(int v, int threshold) {
  int q = v >> 3;
  // The plain shift can overshoot once widened: 128 gives 16, which widens to 132, so it steps
  // down to 15, which is 123.
  if (Widen(q) > v) --q;
  const int lo = Widen(q);
  if (lo == v || q == 31) return lo;
  const int hi = Widen(q + 1);
  // The higher level wins on a share of the 64 thresholds equal to v's place between the two: 100
  // lies 1/8 of the way from 99 to 107, and thresholds 0 to 7 pick 107.
  return (v - lo) * 128 > (2 * threshold + 1) * (hi - lo) ? hi : lo;
}

Rgb ToFiveBits(Rgb c, int x, int y) {
  static const int kBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                   {12, 44, 4, 36, 14, 46, 6, 38},  {60, 28, 52, 20, 62, 30, 54, 22},
                                   {3, 35, 11, 43, 1, 33, 9, 41},   {51, 19, 59, 27, 49, 17, 57, 25},
                                   {15, 47, 7, 39, 13, 45, 5, 37},  {63, 31, 55, 23, 61, 29, 53, 21}};
  // One threshold serves all three channels, so a grey stays grey.
  const int t = kBayer[y & 7][x & 7];
  return {ToFiveBits(c.r, t), ToFiveBits(c.g, t), ToFiveBits(c.b, t)};
}

}  // namespace

FineRgb Fine(Rgb c) { return {c.r * 16, c.g * 16, c.b * 16}; }

FineRgb Lerp(FineRgb a, FineRgb b, int t, int n) {
  return {Lerp1(a.r, b.r, t, n), Lerp1(a.g, b.g, t, n), Lerp1(a.b, b.b, t, n)};
}

FineRgb Lerp(Rgb a, Rgb b, int t, int n) { return Lerp(Fine(a), Fine(b), t, n); }

// The matrix holds 0 to 15 once each, so a fraction of f sixteenths is carried up on f cells of
// 16: 1608, or 100.5, gives 101 on eight and 100 on the rest.
Rgb Dither(FineRgb c, int x, int y) {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const int d = kBayer[y & 3][x & 3];
  return {Clamp((c.r + d) >> 4, 0, 255), Clamp((c.g + d) >> 4, 0, 255), Clamp((c.b + d) >> 4, 0, 255)};
}

Rgb Toward(Rgb c, Rgb to, int amount) {
  return {Lerp1(c.r, to.r, amount, 256), Lerp1(c.g, to.g, amount, 256), Lerp1(c.b, to.b, amount, 256)};
}

// Unsigned arithmetic wraps by definition, so large or negative coordinates also give the same
// value on every machine.
int Noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<int>(h & 0xFF);
}

bool NearMagenta(Rgb c) { return (255 - c.r) + c.g + (255 - c.b) < 160; }

Shape Circle(double cx, double cy, double r) {
  return {BoxOf(cx - r, cy - r, cx + r, cy + r), [=](double x, double y) {
            const double dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
          }};
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
  return {BoxOf(cx - rx, cy - ry, cx + rx, cy + ry), [=](double x, double y) {
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1.0;
          }};
}

Shape Rect(double x0, double y0, double x1, double y1) {
  return {BoxOf(x0, y0, x1, y1), [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }};
}

Shape RoundRect(double x0, double y0, double x1, double y1, double r) {
  return {BoxOf(x0, y0, x1, y1), [=](double x, double y) {
            if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
            // Pulls the point to the nearest spot of the rectangle inset by r. With sides at 0 and
            // 10 and r = 3, (1, 1) is pulled to (3, 3), and 4 + 4 <= 9 keeps it inside.
            const double cx = std::min(std::max(x, x0 + r), x1 - r);
            const double cy = std::min(std::max(y, y0 + r), y1 - r);
            const double dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
          }};
}

Shape Capsule(double ax, double ay, double bx, double by, double r) {
  const double vx = bx - ax, vy = by - ay;
  const double len2 = vx * vx + vy * vy;
  return {BoxOf(std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r),
          [=](double x, double y) {
            // The place along the stroke nearest the sample, 0 at a and 1 at b; clamping it rounds
            // the ends. Equal ends would divide by zero, so they give a dot instead.
            double t = len2 > 0 ? ((x - ax) * vx + (y - ay) * vy) / len2 : 0.0;
            t = std::min(std::max(t, 0.0), 1.0);
            const double dx = x - (ax + t * vx), dy = y - (ay + t * vy);
            return dx * dx + dy * dy <= r * r;
          }};
}

// Needs at least one point; the last is joined back to the first.
Shape Polygon(std::vector<Point> points) {
  double x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
  for (const Point& p : points) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {BoxOf(x0, y0, x1, y1), [points = std::move(points)](double x, double y) {
            bool in = false;
            for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
              const Point& a = points[i];
              const Point& b = points[j];
              // Even-odd rule: each edge crossed to the right of the sample flips the answer. The
              // first test passes over level edges, so the division never meets zero.
              if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
            }
            return in;
          }};
}

Shape Below(double x0, double x1, double y1, std::function<double(double x)> top) {
  double y0 = y1;
  // These half-pixel steps only size the box; the inside test calls top itself. The extra row
  // above leaves room for a peak that falls between two steps.
  for (double x = x0; x <= x1; x += 0.5) y0 = std::min(y0, top(x));
  return {BoxOf(x0, y0 - 1, x1, y1), [=](double x, double y) { return x >= x0 && x < x1 && y < y1 && y >= top(x); }};
}

// Needs at least one part.
Shape Union(std::vector<Shape> parts) {
  Box b = parts[0].box;
  for (const Shape& s : parts) {
    b = {std::min(b.x0, s.box.x0), std::min(b.y0, s.box.y0), std::max(b.x1, s.box.x1), std::max(b.y1, s.box.y1)};
  }
  return {b, [parts = std::move(parts)](double x, double y) {
            for (const Shape& s : parts) {
              if (x >= s.box.x0 && x < s.box.x1 && y >= s.box.y0 && y < s.box.y1 && s.inside(x, y)) return true;
            }
            return false;
          }};
}

// Boxes that don't meet give one that ends before it starts, and the drawing loops then run zero
// times.
Shape Intersect(Shape a, Shape b) {
  const Box box = {std::max(a.box.x0, b.box.x0), std::max(a.box.y0, b.box.y0), std::min(a.box.x1, b.box.x1),
                   std::min(a.box.y1, b.box.y1)};
  return {box, [a = std::move(a), b = std::move(b)](double x, double y) { return a.inside(x, y) && b.inside(x, y); }};
}

Shape Minus(Shape a, Shape b) {
  const Box box = a.box;
  return {box, [a = std::move(a), b = std::move(b)](double x, double y) { return a.inside(x, y) && !b.inside(x, y); }};
}

Shape Offset(Shape s, double dx, double dy) {
  const Box box = BoxOf(s.box.x0 + dx, s.box.y0 + dy, s.box.x1 + dx, s.box.y1 + dy);
  return {box, [s = std::move(s), dx, dy](double x, double y) { return s.inside(x - dx, y - dy); }};
}

// scale must be positive. At scale 2 about 10, a sample at 14 asks the original shape about 12.
Shape Scaled(Shape s, double cx, double cy, double scale) {
  const Box box = BoxOf(cx + (s.box.x0 - cx) * scale, cy + (s.box.y0 - cy) * scale, cx + (s.box.x1 - cx) * scale,
                        cy + (s.box.y1 - cy) * scale);
  return {box, [s = std::move(s), cx, cy, scale](double x, double y) {
            return s.inside(cx + (x - cx) / scale, cy + (y - cy) / scale);
          }};
}

Shape MirrorX(Shape s, double axis) {
  // Mirroring swaps the sides: about 50, a box from 10 to 20 becomes 80 to 90.
  const Box box = BoxOf(2 * axis - s.box.x1, s.box.y0, 2 * axis - s.box.x0, s.box.y1);
  return {box, [s = std::move(s), axis](double x, double y) { return s.inside(2 * axis - x, y); }};
}

Paint Solid(Rgb c) {
  return [c](int, int) { return c; };
}

// Needs at least one stop, in order of rising y; past either end the nearest stop's colour holds.
Paint VerticalGradient(std::vector<std::pair<int, Rgb>> stops) {
  return [stops = std::move(stops)](int x, int y) {
    if (y <= stops.front().first) return Dither(Fine(stops.front().second), x, y);
    for (size_t i = 1; i < stops.size(); ++i) {
      // Here y is already past the previous stop, so the divisor can't be zero. Two stops at the
      // same y make a hard edge.
      if (y <= stops[i].first) {
        const auto& a = stops[i - 1];
        const auto& b = stops[i];
        return Dither(Lerp(a.second, b.second, y - a.first, b.first - a.first), x, y);
      }
    }
    return Dither(Fine(stops.back().second), x, y);
  };
}

Image::Image(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(width * height, fill), opaque_(width * height, 1) {}

Box Image::Clip(Box b) const {
  return {Clamp(b.x0, 0, width_), Clamp(b.y0, 0, height_), Clamp(b.x1, 0, width_), Clamp(b.y1, 0, height_)};
}

// Checks no bounds, so callers clip first. Adding 2048 rounds to nearest: 255 over 0 at weight
// 2048 gives 128.
void Image::Blend(int x, int y, Rgb c, int weight) {
  c = {Clamp(c.r, 0, 255), Clamp(c.g, 0, 255), Clamp(c.b, 0, 255)};
  Rgb& p = pixels_[y * width_ + x];
  p.r = (p.r * (4096 - weight) + c.r * weight + 2048) >> 12;
  p.g = (p.g * (4096 - weight) + c.g * weight + 2048) >> 12;
  p.b = (p.b * (4096 - weight) + c.b * weight + 2048) >> 12;
}

void Image::Fill(const Shape& shape, const Paint& paint, int alpha) {
  const Box b = Clip(shape.box);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      int count = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          if (shape.inside(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples)) ++count;
        }
      }
      // Coverage isn't remembered between calls: two shapes that each cover half of a pixel at
      // full alpha still leave a quarter of what was there.
      if (count > 0) Blend(x, y, paint(x, y), count * alpha);
    }
  }
}

void Image::Wash(Box box, const Paint& paint, int alpha) {
  const Box b = Clip(box);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) Blend(x, y, paint(x, y), alpha * 16);
  }
}

void Image::Wash(Box box, const Paint& paint, const std::function<int(int x, int y)>& alpha) {
  const Box b = Clip(box);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) {
      const int a = alpha(x, y);
      if (a > 0) Blend(x, y, paint(x, y), a * 16);
    }
  }
}

// Walks the whole image, not the shape's box, because pixels outside must turn transparent too.
// Each call replaces the mask, so cuts don't add up.
void Image::CutOutline(const Shape& shape) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      int count = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          if (shape.inside(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples)) ++count;
        }
      }
      opaque_[y * width_ + x] = count * 2 >= kSamples * kSamples ? 1 : 0;
    }
  }
}

// Nothing is clipped or blended: the pasted image must fit wholly inside this one at (x, y).
void Image::Paste(const Image& from, int x, int y) {
  for (int j = 0; j < from.height_; ++j) {
    for (int i = 0; i < from.width_; ++i) {
      pixels_[(y + j) * width_ + x + i] = from.Get(i, j);
      opaque_[(y + j) * width_ + x + i] = from.Opaque(i, j) ? 1 : 0;
    }
  }
}

std::vector<uint8_t> Image::ToBmp() const {
  // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const int row = (width_ * 3 + 3) & ~3;
  const uint32_t image_size = static_cast<uint32_t>(row * height_);
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + 40 + image_size);
  Put32(out, 0);
  Put32(out, 14 + 40);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width_));
  Put32(out, static_cast<uint32_t>(height_));  // positive: bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // no compression
  Put32(out, image_size);
  Put32(out, 2835);  // 72 dpi
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = height_ - 1; y >= 0; --y) {
    for (int x = 0; x < width_; ++x) {
      // Dithering comes before the magenta check because it can shift a colour, and the check must
      // see what the file will hold.
      Rgb c = ToFiveBits(Get(x, y), x, y);
      if (!Opaque(x, y)) {
        c = kMagenta;
      } else if (NearMagenta(c)) {
        // A drawn colour this close to the key would read as a hole.
        std::fprintf(stderr, "assetgen: colour %d,%d,%d at (%d, %d) is too close to magenta\n", c.r, c.g, c.b, x, y);
        std::abort();
      }
      out.push_back(static_cast<uint8_t>(c.b));
      out.push_back(static_cast<uint8_t>(c.g));
      out.push_back(static_cast<uint8_t>(c.r));
    }
    for (int pad = width_ * 3; pad < row; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace assetgen
