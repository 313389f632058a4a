#include "platform/d3d8/scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace d3d8 {

static_assert(offsetof(ScaleGroup, left) == 16 && offsetof(ScaleGroup, rightLow) == 32 &&
                  offsetof(ScaleGroup, rightHigh) == 48 && offsetof(ScaleGroup, weights) == 64 &&
                  sizeof(ScaleGroup) == 128,
              "the shuffles load the group as eight 16-byte blocks");

namespace {

ScalePath Best() {
#if defined(__SSE2__)
  return __builtin_cpu_supports("ssse3") ? ScalePath::kSsse3 : ScalePath::kSse2;
#else
  return ScalePath::kPlain;
#endif
}
ScalePath g_path = Best();

// w/256 of a and the rest of b, by channel; the top byte comes out 0.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t rb = (((a & 0xFF00FF) * w + (b & 0xFF00FF) * (256 - w)) >> 8) & 0xFF00FF;
  uint32_t g = (((a & 0x00FF00) * w + (b & 0x00FF00) * (256 - w)) >> 8) & 0x00FF00;
  return rb | g;
}

// A whole row of mixes with one weight: the rows a source row's edge cuts.
void MixRow(const uint32_t* a, const uint32_t* b, uint32_t w, uint32_t* out, int count) {
  int x = 0;
#if defined(__SSE2__)
  const int vectors = g_path == ScalePath::kPlain ? 0 : count;
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>(w)), wb = _mm_set1_epi16(static_cast<short>(256 - w));
  for (; x + 4 <= vectors; x += 4) {
    __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    // Per channel a * w + b * (256 - w) is at most 255 * 256: no overflow.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pa, zero), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(pb, zero), wb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pa, zero), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(pb, zero), wb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  for (; x < count; ++x) out[x] = Mix(a[x], b[x], w);
}

}  // namespace

Fit FitInto(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight) {
  Fit f;
  if (pictureWidth <= 0 || pictureHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) return f;
  // The wider screen gets bars left and right, the taller one above and below.
  if (static_cast<int64_t>(screenWidth) * pictureHeight > static_cast<int64_t>(screenHeight) * pictureWidth) {
    f.height = screenHeight;
    f.width = static_cast<int>(static_cast<int64_t>(screenHeight) * pictureWidth / pictureHeight);
  } else {
    f.width = screenWidth;
    f.height = static_cast<int>(static_cast<int64_t>(screenWidth) * pictureHeight / pictureWidth);
  }
  f.x = (screenWidth - f.width) / 2;
  f.y = (screenHeight - f.height) / 2;
  return f;
}

std::vector<Scaler::Span> Scaler::Spans(int source, int size) {
  // Source pixel i covers output [i * size / source, (i + 1) * size / source),
  // in whole numbers scaled by source.
  std::vector<Span> spans(static_cast<size_t>(source));
  for (int i = 0; i < source; ++i) {
    int64_t begin = static_cast<int64_t>(i) * size, end = begin + size;
    int64_t first = (begin + source - 1) / source;  // first output pixel wholly inside
    int64_t last = end / source;                    // one past the last
    spans[i].whole = static_cast<int>(last - first);
    int64_t part = end - last * source;  // of output pixel `last`, out of source
    if (part > 0) spans[i].weight = static_cast<int>((part * 256 + source / 2) / source);
  }
  return spans;
}

void Scaler::Prepare(int sourceWidth, int sourceHeight, int width, int height) {
  if (sourceWidth == sourceWidth_ && sourceHeight == sourceHeight_ && width == width_ && height == height_) return;
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  width_ = width;
  height_ = height;
  rows_.clear();
  areaColumns_.clear();
  areaRows_.clear();
  wholeFactor_ = 0;
  if (width >= sourceWidth && height >= sourceHeight) {
    rows_ = Spans(sourceHeight, height);
    wholeFactor_ = width % sourceWidth == 0 ? width / sourceWidth : 0;
    // Across, each output pixel as a mix of two source pixels (the same one
    // twice for a whole pixel), each weight once for every channel.
    left_.clear();
    right_.clear();
    weights_.clear();
    auto column = [&](int left, int right, int w) {
      left_.push_back(left);
      right_.push_back(right);
      for (int c = 0; c < 4; ++c) weights_.push_back(static_cast<uint16_t>(w));
      for (int c = 0; c < 4; ++c) weights_.push_back(static_cast<uint16_t>(256 - w));
    };
    std::vector<Span> columns = Spans(sourceWidth, width);
    for (int i = 0; i < sourceWidth; ++i) {
      for (int k = 0; k < columns[static_cast<size_t>(i)].whole; ++k) column(i, i, 256);
      if (columns[static_cast<size_t>(i)].weight >= 0) column(i, i + 1, columns[static_cast<size_t>(i)].weight);
    }
    PrepareGroups();
    for (auto& row : spare_) row.assign(static_cast<size_t>(width), 0);
    return;
  }
  areaWeights_.clear();
  areaColumns_ = AreaTaps(sourceWidth, width);
  areaRows_ = AreaTaps(sourceHeight, height);
  across_.assign(static_cast<size_t>(width) * sourceHeight, 0);
}

// Output pixel i of size covers source [i * source / size, (i + 1) *
// source / size): each source pixel it touches weighs the length it
// covers, in whole numbers scaled by size. The weights add up to 256.
std::vector<Scaler::Taps> Scaler::AreaTaps(int source, int size) {
  std::vector<Taps> taps(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) {
    int64_t begin = static_cast<int64_t>(i) * source, end = begin + source;
    Taps& t = taps[static_cast<size_t>(i)];
    t.first = static_cast<int>(begin / size);
    t.weights = static_cast<int>(areaWeights_.size());
    int given = 0;
    for (int64_t k = t.first; k * size < end; ++k) {
      int64_t covered = std::min(end, (k + 1) * size) - std::max(begin, k * size);
      int w = static_cast<int>((covered * 256 + source / 2) / source);
      areaWeights_.push_back(static_cast<uint16_t>(w));
      given += w;
      ++t.count;
    }
    // Rounding may leave the sum a little off 256: the largest share takes it.
    auto first = areaWeights_.begin() + t.weights;
    *std::max_element(first, areaWeights_.end()) += static_cast<uint16_t>(256 - given);
  }
  return taps;
}

// Four output pixels at a time take their source pixels from the eight
// that start at the first one's left source pixel: byte shuffles instead of
// eight loads. Only the groups from the start of a row whose eight pixels
// are inside the row; the rest one by one.
void Scaler::PrepareGroups() {
  groups_.clear();
  for (int x = 0; x + 4 <= width_; x += 4) {
    ScaleGroup g;
    g.base = left_[static_cast<size_t>(x)];
    if (g.base + 8 > sourceWidth_) break;
    bool fits = true;
    for (int k = 0; k < 4; ++k) {
      int l = left_[static_cast<size_t>(x + k)] - g.base, r = right_[static_cast<size_t>(x + k)] - g.base;
      fits = fits && l >= 0 && l < 4 && r >= 0 && r < 8;
      for (int c = 0; c < 4; ++c) {
        g.left[k * 4 + c] = static_cast<int8_t>(l * 4 + c);
        g.rightLow[k * 4 + c] = static_cast<int8_t>(r < 4 ? r * 4 + c : -128);
        g.rightHigh[k * 4 + c] = static_cast<int8_t>(r >= 4 ? (r - 4) * 4 + c : -128);
      }
      // As the 16-bit lanes of two pixels at a time: the left's weights of
      // pixels 0 and 1, the right's of them, then the same for 2 and 3.
      uint16_t w = weights_[static_cast<size_t>(x + k) * 8];
      for (int c = 0; c < 4; ++c) {
        g.weights[(k / 2) * 16 + (k % 2) * 4 + c] = w;
        g.weights[(k / 2) * 16 + 8 + (k % 2) * 4 + c] = static_cast<uint16_t>(256 - w);
      }
    }
    if (!fits) break;
    groups_.push_back(g);
  }
}

namespace {

#if defined(__SSE2__)
__attribute__((target("ssse3"))) int ScaleGroups(const uint32_t* source, const ScaleGroup* groups, size_t count,
                                                 uint32_t* out) {
  const __m128i zero = _mm_setzero_si128();
  for (const ScaleGroup* g = groups; g != groups + count; ++g, out += 4) {
    const __m128i* t = reinterpret_cast<const __m128i*>(g->left);  // the masks, then the weights
    __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + g->base));
    __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + g->base + 4));
    __m128i a = _mm_shuffle_epi8(low, _mm_load_si128(t));
    __m128i b = _mm_or_si128(_mm_shuffle_epi8(low, _mm_load_si128(t + 1)), _mm_shuffle_epi8(high, _mm_load_si128(t + 2)));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_load_si128(t + 3)),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), _mm_load_si128(t + 4)));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_load_si128(t + 5)),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), _mm_load_si128(t + 6)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  return static_cast<int>(count) * 4;
}
#endif

template <int k>
void Repeat(const uint32_t* source, int count, uint32_t* out) {
  for (int i = 0; i < count; ++i, out += k)
    for (int j = 0; j < k; ++j) out[j] = source[i];
}

}  // namespace

void Scaler::ScaleRow(const uint32_t* source, uint32_t* out) const {
  // Whole factors, the common screens, without the spans.
  switch (wholeFactor_) {
    case 1:
      memcpy(out, source, static_cast<size_t>(sourceWidth_) * sizeof(uint32_t));
      return;
    case 2:
      return Repeat<2>(source, sourceWidth_, out);
    case 3:
      return Repeat<3>(source, sourceWidth_, out);
    case 4:
      return Repeat<4>(source, sourceWidth_, out);
    default:
      break;
  }
  int x = 0;
#if defined(__SSE2__)
  if (g_path == ScalePath::kSsse3 && !groups_.empty()) x = ScaleGroups(source, groups_.data(), groups_.size(), out);
  const int vectors = g_path == ScalePath::kPlain ? 0 : width_;
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= vectors; x += 4) {
    const int* l = &left_[static_cast<size_t>(x)];
    const int* r = &right_[static_cast<size_t>(x)];
    const __m128i* w = reinterpret_cast<const __m128i*>(&weights_[static_cast<size_t>(x) * 8]);
    __m128i a = _mm_setr_epi32(static_cast<int>(source[l[0]]), static_cast<int>(source[l[1]]),
                               static_cast<int>(source[l[2]]), static_cast<int>(source[l[3]]));
    __m128i b = _mm_setr_epi32(static_cast<int>(source[r[0]]), static_cast<int>(source[r[1]]),
                               static_cast<int>(source[r[2]]), static_cast<int>(source[r[3]]));
    // Pixels 0 and 1 in the low half, their weights in w[0] and w[1]
    // (first pixel's a and b weights, then the second's).
    __m128i a01 = _mm_unpacklo_epi8(a, zero), b01 = _mm_unpacklo_epi8(b, zero);
    __m128i a23 = _mm_unpackhi_epi8(a, zero), b23 = _mm_unpackhi_epi8(b, zero);
    __m128i wa01 = _mm_unpacklo_epi64(_mm_loadu_si128(w), _mm_loadu_si128(w + 1));
    __m128i wb01 = _mm_unpackhi_epi64(_mm_loadu_si128(w), _mm_loadu_si128(w + 1));
    __m128i wa23 = _mm_unpacklo_epi64(_mm_loadu_si128(w + 2), _mm_loadu_si128(w + 3));
    __m128i wb23 = _mm_unpackhi_epi64(_mm_loadu_si128(w + 2), _mm_loadu_si128(w + 3));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(a01, wa01), _mm_mullo_epi16(b01, wb01));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(a23, wa23), _mm_mullo_epi16(b23, wb23));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
#endif
  for (; x < width_; ++x)
    out[x] = Mix(source[left_[static_cast<size_t>(x)]], source[right_[static_cast<size_t>(x)]],
                 weights_[static_cast<size_t>(x) * 8]);
}

void Scaler::Run(const uint32_t* source, uint32_t* out, int pitch) {
  if (width_ <= 0 || height_ <= 0) return;
  const size_t rowBytes = static_cast<size_t>(width_) * sizeof(uint32_t);
  if (!areaRows_.empty()) return RunDown(source, out, pitch);
  // Each source row is scaled once, into its first whole output row (or a
  // spare row), copied into its other whole rows, and mixed with the row
  // before it into the row they share.
  const uint32_t* previous = nullptr;
  int shared = -1;  // the output row shared with the previous source row, and its weight
  int sharedWeight = 0;
  int y = 0;
  for (int r = 0; r < sourceHeight_; ++r) {
    const Span& s = rows_[static_cast<size_t>(r)];
    int firstWhole = shared >= 0 ? shared + 1 : y;
    uint32_t* row = s.whole > 0 ? out + static_cast<ptrdiff_t>(firstWhole) * pitch : spare_[r & 1].data();
    ScaleRow(source + static_cast<size_t>(r) * sourceWidth_, row);
    if (shared >= 0) {
      uint32_t* o = out + static_cast<ptrdiff_t>(shared) * pitch;
      MixRow(previous, row, static_cast<uint32_t>(sharedWeight), o, width_);
    }
    for (int k = 1; k < s.whole; ++k) memcpy(out + static_cast<ptrdiff_t>(firstWhole + k) * pitch, row, rowBytes);
    y = firstWhole + s.whole;
    shared = s.weight >= 0 ? y : -1;
    sharedWeight = s.weight;
    previous = row;
  }
}

namespace {

// The taps' weighted sum of pixels: each channel's sum stays under 2^16 as
// the weights add up to 256.
inline uint32_t Average(const uint32_t* pixels, ptrdiff_t step, int count, const uint16_t* weights) {
  uint32_t rb = 0x800080, g = 0x8000;  // rounded
  for (int k = 0; k < count; ++k) {
    uint32_t p = pixels[k * step];
    rb += (p & 0xFF00FF) * weights[k];
    g += (p & 0x00FF00) * weights[k];
  }
  return ((rb >> 8) & 0xFF00FF) | ((g >> 8) & 0x00FF00);
}

}  // namespace

// Across every source row first, then down.
void Scaler::RunDown(const uint32_t* source, uint32_t* out, int pitch) {
  for (int r = 0; r < sourceHeight_; ++r) {
    const uint32_t* in = source + static_cast<size_t>(r) * sourceWidth_;
    uint32_t* o = &across_[static_cast<size_t>(r) * width_];
    for (int x = 0; x < width_; ++x) {
      const Taps& t = areaColumns_[static_cast<size_t>(x)];
      o[x] = Average(in + t.first, 1, t.count, &areaWeights_[static_cast<size_t>(t.weights)]);
    }
  }
  for (int y = 0; y < height_; ++y) {
    const Taps& t = areaRows_[static_cast<size_t>(y)];
    const uint32_t* in = &across_[static_cast<size_t>(t.first) * width_];
    const uint16_t* weights = &areaWeights_[static_cast<size_t>(t.weights)];
    uint32_t* o = out + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < width_; ++x) o[x] = Average(in + x, width_, t.count, weights);
  }
}

ScalePath Scaler::Path() { return g_path; }

void Scaler::UsePathForTests(ScalePath path) {
  ScalePath best = Best();
  // A path the processor lacks is never taken.
  g_path = static_cast<int>(path) < static_cast<int>(best) ? best : path;
}

}  // namespace d3d8
