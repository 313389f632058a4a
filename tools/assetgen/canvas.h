// A small software canvas: shapes filled with 4x4 supersampling, dithered
// gradients, and a hard transparency mask written out as magenta; written
// out dithered to five bits a channel, as the game's textures hold it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct Rgb {
  int r, g, b;
};

// A colour in sixteenths of a level (0 to 4080 a channel), dithered on output.
struct FineRgb {
  int r, g, b;
};

// The transparent colour the game keys out.
constexpr Rgb kMagenta = {255, 0, 255};

// a + (b - a) * t / n, in sixteenths.
FineRgb Lerp(Rgb a, Rgb b, int t, int n);
FineRgb Lerp(FineRgb a, FineRgb b, int t, int n);
FineRgb Fine(Rgb c);
// Dithers with a 4x4 ordered matrix, so gradients show no bands.
Rgb Dither(FineRgb c, int x, int y);
// c moved toward `to` by amount / 256.
Rgb Toward(Rgb c, Rgb to, int amount);
// A repeatable value in 0..255 for a pixel and a seed.
int Noise(int x, int y, int seed);
bool NearMagenta(Rgb c);

struct Box {
  int x0, y0, x1, y1;  // covers x0..x1-1, y0..y1-1
};

// A region of the plane: an inside test and a box that holds it.
struct Shape {
  Box box;
  std::function<bool(double x, double y)> inside;
};

Shape Circle(double cx, double cy, double r);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape Rect(double x0, double y0, double x1, double y1);
Shape RoundRect(double x0, double y0, double x1, double y1, double r);
// A stroke of radius r from a to b with round ends.
Shape Capsule(double ax, double ay, double bx, double by, double r);
struct Point {
  double x, y;
};
Shape Polygon(std::vector<Point> points);
// A closed ridge: everything below y = top(x) between x0 and x1, down to y1.
Shape Below(double x0, double x1, double y1, std::function<double(double x)> top);
Shape Union(std::vector<Shape> parts);
Shape Intersect(Shape a, Shape b);
Shape Minus(Shape a, Shape b);
Shape Offset(Shape s, double dx, double dy);
Shape Scaled(Shape s, double cx, double cy, double scale);  // about (cx, cy)
Shape MirrorX(Shape s, double axis);

using Paint = std::function<Rgb(int x, int y)>;
Paint Solid(Rgb c);
// A vertical gradient through (y, colour) stops, dithered.
Paint VerticalGradient(std::vector<std::pair<int, Rgb>> stops);

class Image {
 public:
  Image(int width, int height, Rgb fill);

  int width() const { return width_; }
  int height() const { return height_; }
  Rgb Get(int x, int y) const { return pixels_[y * width_ + x]; }
  void Set(int x, int y, Rgb c) { pixels_[y * width_ + x] = c; }
  bool Opaque(int x, int y) const { return opaque_[y * width_ + x] != 0; }

  // Covers the shape with paint, blended by how much of each pixel it covers
  // and by alpha (0 to 256).
  void Fill(const Shape& shape, const Paint& paint, int alpha = 256);
  // Every pixel of the box gets paint(x, y), blended by alpha.
  void Wash(Box box, const Paint& paint, int alpha = 256);
  // The same with an alpha (0 to 256) for each pixel.
  void Wash(Box box, const Paint& paint, const std::function<int(int x, int y)>& alpha);
  // Sprites: makes pixels at least half inside the shape opaque and all
  // others transparent, so the edge against magenta is hard.
  void CutOutline(const Shape& shape);
  // Copies another image's pixels (and mask) to (x, y).
  void Paste(const Image& from, int x, int y);

  // Uncompressed 24-bit bottom-up BMP, magenta where transparent, every
  // colour at the five-bit levels that the game's textures hold.
  std::vector<uint8_t> ToBmp() const;

 private:
  Box Clip(Box b) const;
  void Blend(int x, int y, Rgb c, int weight);  // weight 0..4096

  int width_;
  int height_;
  std::vector<Rgb> pixels_;
  std::vector<uint8_t> opaque_;
};

}  // namespace assetgen
