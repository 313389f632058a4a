#include "platform/d3d8/raster.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d8::raster {
namespace {

// An attribute's plane over the screen, taken from the triangle's first
// vertex. Every pixel's value comes from at(), whichever path draws it, so
// the rectangle path below gives the same picture as the triangle path.
struct Plane {
  double a0, dx, dy, x0, y0;
  double at(int px, int py) const { return a0 + dx * (px - x0) + dy * (py - y0); }
  bool operator==(const Plane& o) const {
    return a0 == o.a0 && dx == o.dx && dy == o.dy && x0 == o.x0 && y0 == o.y0;
  }
};

struct Point {
  double x, y;
};

// A triangle that survived culling, wound clockwise on the screen (y down).
struct Triangle {
  Point p[3];
  Plane s, t, z, r, g, b, a;  // s, t in texels
};

bool Setup(const FanVertex& v0, const FanVertex& v1, const FanVertex& v2, DWORD cull, const Sampler& sampler,
           Triangle* tri) {
  const FanVertex* v[3] = {&v0, &v1, &v2};
  double area = (double(v1.x) - v0.x) * (double(v2.y) - v0.y) - (double(v2.x) - v0.x) * (double(v1.y) - v0.y);
  if (!std::isfinite(area) || area == 0) return false;
  if (cull == D3DCULL_CCW && area < 0) return false;
  if (cull == D3DCULL_CW && area > 0) return false;
  if (area < 0) {
    std::swap(v[1], v[2]);
    area = -area;
  }
  for (int i = 0; i < 3; ++i) tri->p[i] = {v[i]->x, v[i]->y};
  const double ex1 = tri->p[1].x - tri->p[0].x, ey1 = tri->p[1].y - tri->p[0].y;
  const double ex2 = tri->p[2].x - tri->p[0].x, ey2 = tri->p[2].y - tri->p[0].y;
  auto plane = [&](auto value) {
    double a0 = value(*v[0]), d1 = value(*v[1]) - a0, d2 = value(*v[2]) - a0;
    return Plane{a0, (d1 * ey2 - d2 * ey1) / area, (d2 * ex1 - d1 * ex2) / area, tri->p[0].x, tri->p[0].y};
  };
  const double w = sampler.width, h = sampler.height;
  tri->s = plane([w](const FanVertex& q) { return q.u * w; });
  tri->t = plane([h](const FanVertex& q) { return q.v * h; });
  tri->z = plane([](const FanVertex& q) { return double(q.z); });
  tri->r = plane([](const FanVertex& q) { return double((q.color >> 16) & 255); });
  tri->g = plane([](const FanVertex& q) { return double((q.color >> 8) & 255); });
  tri->b = plane([](const FanVertex& q) { return double(q.color & 255); });
  tri->a = plane([](const FanVertex& q) { return double(q.color >> 24); });
  return true;
}

// The value of the edge function of a -> b at a pixel, positive inside a
// clockwise triangle. Always computed from the same end of the edge, so the
// two triangles that share an edge see exactly opposite values and every
// pixel on it goes to one of them.
double Edge(Point a, Point b, double px, double py) {
  if (a.y < b.y || (a.y == b.y && a.x < b.x)) return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
  return -((a.x - b.x) * (py - b.y) - (a.y - b.y) * (px - b.x));
}

// Top-left rule: a pixel centre on an edge belongs to the triangle when the
// edge is a top edge (horizontal, running right) or a left edge (running up).
bool TopLeft(Point a, Point b) { return (a.y == b.y && b.x > a.x) || b.y < a.y; }

// Texel index with wrap addressing; NaN and absurd values land on texel 0.
int Wrap(double s, int n) {
  if (!(std::fabs(s) < 1e15)) return 0;
  long long i = static_cast<long long>(std::floor(s)) % n;
  return static_cast<int>(i < 0 ? i + n : i);
}

uint32_t Channel(double c) {
  if (!(c > 0)) return 0;
  if (c >= 255) return 255;
  return static_cast<uint32_t>(c + 0.5);
}

uint16_t Depth(double z) {
  if (!(z > 0)) return 0;
  if (z >= 1) return 0xFFFF;
  return static_cast<uint16_t>(z * 65535.0 + 0.5);
}

bool DepthTest(DWORD func, uint16_t z, uint16_t stored) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return z < stored;
    case D3DCMP_EQUAL: return z == stored;
    case D3DCMP_LESSEQUAL: return z <= stored;
    case D3DCMP_GREATER: return z > stored;
    case D3DCMP_NOTEQUAL: return z != stored;
    case D3DCMP_GREATEREQUAL: return z >= stored;
    default: return true;
  }
}

inline uint32_t Mul255(uint32_t a, uint32_t b) { return (a * b + 127) / 255; }

struct Diffuse {
  uint32_t r, g, b, a;
};

// Texture stage 0: colour = texture x diffuse, alpha = texture.
inline uint32_t Modulate(uint32_t texel, const Diffuse& d) {
  return Mul255((texel >> 16) & 255, d.r) << 16 | Mul255((texel >> 8) & 255, d.g) << 8 | Mul255(texel & 255, d.b);
}

uint32_t Factor(DWORD factor, uint32_t src, uint32_t alpha) {
  switch (factor) {
    case D3DBLEND_ONE: return 255;
    case D3DBLEND_SRCCOLOR: return src;
    case D3DBLEND_INVSRCCOLOR: return 255 - src;
    case D3DBLEND_SRCALPHA: return alpha;
    case D3DBLEND_INVSRCALPHA: return 255 - alpha;
    default: return 0;
  }
}

// The pixel written for one sample; the back buffer's unused byte is 0xFF.
uint32_t Output(const States& st, bool textured, uint32_t texel, const Diffuse& d, uint32_t dst) {
  uint32_t rgb = textured ? Modulate(texel, d) : (d.r << 16 | d.g << 8 | d.b);
  uint32_t alpha = textured ? texel >> 24 : d.a;
  if (!st.blend) return 0xFF000000u | rgb;
  uint32_t out = 0xFF000000u;
  for (int shift = 16; shift >= 0; shift -= 8) {
    uint32_t s = (rgb >> shift) & 255, t = (dst >> shift) & 255;
    uint32_t c = (s * Factor(st.src_blend, s, alpha) + t * Factor(st.dest_blend, s, alpha) + 127) / 255;
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

void DrawTriangle(const Target& target, const States& st, const Sampler& sampler, const Triangle& tri) {
  const Point* p = tri.p;
  double min_x = std::fmin(p[0].x, std::fmin(p[1].x, p[2].x)), max_x = std::fmax(p[0].x, std::fmax(p[1].x, p[2].x));
  double min_y = std::fmin(p[0].y, std::fmin(p[1].y, p[2].y)), max_y = std::fmax(p[0].y, std::fmax(p[1].y, p[2].y));
  // Clamped on both sides before the cast: a vertex far off the screen must
  // not wrap an int.
  int x0 = static_cast<int>(std::fmin(target.width, std::fmax(0.0, std::ceil(min_x))));
  int y0 = static_cast<int>(std::fmin(target.height, std::fmax(0.0, std::ceil(min_y))));
  int x1 = static_cast<int>(std::fmax(-1.0, std::fmin(target.width - 1.0, std::floor(max_x))));
  int y1 = static_cast<int>(std::fmax(-1.0, std::fmin(target.height - 1.0, std::floor(max_y))));
  const bool tl[3] = {TopLeft(p[0], p[1]), TopLeft(p[1], p[2]), TopLeft(p[2], p[0])};
  const bool textured = sampler.texels != nullptr;
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      bool inside = true;
      for (int e = 0; e < 3 && inside; ++e) {
        double v = Edge(p[e], p[(e + 1) % 3], px, py);
        inside = v > 0 || (v == 0 && tl[e]);
      }
      if (!inside) continue;
      size_t at = static_cast<size_t>(py) * target.width + px;
      if (st.z_enable) {
        uint16_t z = Depth(tri.z.at(px, py));
        if (!DepthTest(st.z_func, z, target.depth[at])) continue;
        if (st.z_write) target.depth[at] = z;
      }
      Diffuse d{Channel(tri.r.at(px, py)), Channel(tri.g.at(px, py)), Channel(tri.b.at(px, py)),
                Channel(tri.a.at(px, py))};
      uint32_t texel = 0;
      if (textured) {
        texel = sampler.texels[static_cast<size_t>(Wrap(tri.t.at(px, py), sampler.height)) * sampler.width +
                               Wrap(tri.s.at(px, py), sampler.width)];
      }
      target.color[at] = Output(st, textured, texel, d, target.color[at]);
    }
  }
}

// --- Upright textured rectangles: every quad the game draws. ---

// The texture x diffuse product for one constant diffuse colour.
struct Tint {
  bool white;
  Diffuse d;
  uint8_t r[256], g[256], b[256];
  explicit Tint(const Diffuse& d) : white(d.r == 255 && d.g == 255 && d.b == 255), d(d) {
    if (white) return;
    for (uint32_t c = 0; c < 256; ++c) r[c] = Mul255(c, d.r), g[c] = Mul255(c, d.g), b[c] = Mul255(c, d.b);
  }
  uint32_t operator()(uint32_t t) const {
    return (t & 0xFF000000u) | uint32_t(r[(t >> 16) & 255]) << 16 | uint32_t(g[(t >> 8) & 255]) << 8 | b[t & 255];
  }
};

// The two spans of nearly every frame, texels one to one along the row and
// no tint, four pixels at a time where the processor can.
void CopySpan(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(t, opaque));
  }
#endif
  for (; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// ONE, INVSRCALPHA with 1-bit alpha and black clear texels: the texel where
// it is opaque, the screen where it is not.
inline uint32_t Keyed(uint32_t t, uint32_t d) {
  uint32_t m = static_cast<uint32_t>(static_cast<int32_t>(t) >> 31);
  return (t & m) | (d & ~m) | 0xFF000000u;
}

void KeyedSpan(uint32_t* dst, const uint32_t* src, int n) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i m = _mm_srai_epi32(t, 31);
    __m128i out = _mm_or_si128(_mm_or_si128(_mm_and_si128(t, m), _mm_andnot_si128(m, d)), opaque);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
  }
#endif
  for (; i < n; ++i) dst[i] = Keyed(src[i], dst[i]);
}

// The same with a tint: t x d per channel, rounded as Mul255 rounds
// (x + 128 + ((x + 128) >> 8)) >> 8 is (x + 127) / 255 for x up to 255 x 255.
void TintSpan(uint32_t* dst, const uint32_t* src, int n, const Tint& tint, bool keyed) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128);
  const short r = static_cast<short>(tint.d.r), g = static_cast<short>(tint.d.g), b = static_cast<short>(tint.d.b);
  const __m128i d = _mm_set_epi16(255, r, g, b, 255, r, g, b);  // alpha kept
  auto mul = [&](__m128i v) {
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(v, d), half);
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  };
  for (; i + 4 <= n; i += 4) {
    __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i lit = _mm_packus_epi16(mul(_mm_unpacklo_epi8(t, zero)), mul(_mm_unpackhi_epi8(t, zero)));
    __m128i out = lit;
    if (keyed) {
      __m128i m = _mm_srai_epi32(t, 31);
      __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
      out = _mm_or_si128(_mm_and_si128(lit, m), _mm_andnot_si128(m, under));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(out, opaque));
  }
#endif
  for (; i < n; ++i) dst[i] = keyed ? Keyed(tint(src[i]), dst[i]) : tint(src[i]) | 0xFF000000u;
}

// One row: the texel of pixel i is fetch(i).
template <class Fetch>
void ShadeRow(uint32_t* dst, int n, Fetch fetch, const Tint& tint, bool keyed, const States& st, const Diffuse& d) {
  if (!st.blend) {
    for (int i = 0; i < n; ++i) dst[i] = (tint.white ? fetch(i) : tint(fetch(i))) | 0xFF000000u;
  } else if (keyed) {
    for (int i = 0; i < n; ++i) dst[i] = Keyed(tint.white ? fetch(i) : tint(fetch(i)), dst[i]);
  } else {
    for (int i = 0; i < n; ++i) dst[i] = Output(st, true, fetch(i), d, dst[i]);
  }
}

// Draws the fan v[0..3] as one rectangle when it is an upright rectangle
// whose two triangles share their planes, with u along x only, v along y
// only, one colour and one depth. False when the triangle path must draw it.
bool DrawRectangle(const Target& target, const States& st, const Sampler& sampler, const FanVertex* v) {
  if (!sampler.texels) return false;
  for (int i = 1; i < 4; ++i)
    if (v[i].color != v[0].color || v[i].z != v[0].z) return false;
  bool upright = (v[0].y == v[1].y && v[1].x == v[2].x && v[2].y == v[3].y && v[3].x == v[0].x) ||
                 (v[0].x == v[1].x && v[1].y == v[2].y && v[2].x == v[3].x && v[3].y == v[0].y);
  if (!upright) return false;
  Triangle a, b;
  bool drawn_a = Setup(v[0], v[1], v[2], st.cull, sampler, &a);
  bool drawn_b = Setup(v[0], v[2], v[3], st.cull, sampler, &b);
  if (!drawn_a && !drawn_b) return true;  // culled or empty
  if (!drawn_a || !drawn_b || !(a.s == b.s) || !(a.t == b.t) || a.s.dy != 0 || a.t.dx != 0) return false;

  // Left and top edges take the pixel centres on them, right and bottom ones don't.
  auto first = [](double edge, int limit) { return static_cast<int>(std::fmin(limit, std::fmax(0.0, std::ceil(edge)))); };
  int x0 = first(std::fmin(v[0].x, v[2].x), target.width), x1 = first(std::fmax(v[0].x, v[2].x), target.width);
  int y0 = first(std::fmin(v[0].y, v[2].y), target.height), y1 = first(std::fmax(v[0].y, v[2].y), target.height);
  if (x0 >= x1 || y0 >= y1) return true;
  const int n = x1 - x0;

  static thread_local std::vector<int32_t> columns;
  columns.resize(n);
  bool contiguous = true;
  for (int i = 0; i < n; ++i) {
    columns[i] = Wrap(a.s.at(x0 + i, y0), sampler.width);
    contiguous = contiguous && columns[i] == columns[0] + i;
  }
  const Diffuse d{(v[0].color >> 16) & 255, (v[0].color >> 8) & 255, v[0].color & 255, v[0].color >> 24};
  const Tint tint(d);
  const bool keyed =
      st.blend && st.src_blend == D3DBLEND_ONE && st.dest_blend == D3DBLEND_INVSRCALPHA && sampler.clear_is_black;
  const uint16_t z = Depth(a.z.at(x0, y0));
  const bool depth_passes =
      !st.z_enable || st.z_func == D3DCMP_ALWAYS || (st.z_func == D3DCMP_LESSEQUAL && z == 0);
  const int32_t* cols = columns.data();

  for (int py = y0; py < y1; ++py) {
    const uint32_t* row = sampler.texels + static_cast<size_t>(Wrap(a.t.at(x0, py), sampler.height)) * sampler.width;
    size_t at = static_cast<size_t>(py) * target.width + x0;
    uint32_t* dst = target.color + at;
    uint16_t* depth = target.depth + at;
    if (depth_passes) {
      if (st.z_enable && st.z_write) {
        if (z == 0) std::memset(depth, 0, sizeof(uint16_t) * n);  // the game's quads all lie at z 0
        else std::fill_n(depth, n, z);
      }
      const uint32_t* src = row + cols[0];
      if (contiguous && (keyed || !st.blend)) {
        if (!tint.white) TintSpan(dst, src, n, tint, keyed);
        else (keyed ? KeyedSpan : CopySpan)(dst, src, n);
      } else if (contiguous) {
        ShadeRow(dst, n, [src](int i) { return src[i]; }, tint, keyed, st, d);
      } else {
        ShadeRow(dst, n, [row, cols](int i) { return row[cols[i]]; }, tint, keyed, st, d);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        if (!DepthTest(st.z_func, z, depth[i])) continue;
        if (st.z_write) depth[i] = z;
        dst[i] = Output(st, true, row[cols[i]], d, dst[i]);
      }
    }
  }
  return true;
}

}  // namespace

void DrawFan(const Target& target, const States& states, const Sampler& sampler, const unsigned char* data,
             unsigned count, unsigned stride) {
  if (count < 3) return;
  auto vertex = [&](unsigned i) {
    FanVertex v;
    std::memcpy(&v, data + static_cast<size_t>(i) * stride, sizeof v);
    return v;
  };
  if (count == 4) {
    FanVertex quad[4] = {vertex(0), vertex(1), vertex(2), vertex(3)};
    if (DrawRectangle(target, states, sampler, quad)) return;
  }
  const FanVertex v0 = vertex(0);
  FanVertex prev = vertex(1);
  for (unsigned i = 2; i < count; ++i) {
    FanVertex next = vertex(i);
    Triangle tri;
    if (Setup(v0, prev, next, states.cull, sampler, &tri)) DrawTriangle(target, states, sampler, tri);
    prev = next;
  }
}

}  // namespace d3d8::raster
