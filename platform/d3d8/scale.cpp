#include "platform/d3d8/scale.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace d3d8 {
namespace {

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
  const __m128i zero = _mm_setzero_si128();
  const __m128i wa = _mm_set1_epi16(static_cast<short>(w)), wb = _mm_set1_epi16(static_cast<short>(256 - w));
  for (; x + 4 <= count; x += 4) {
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
  nearestColumns_.clear();
  nearestRows_.clear();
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
    for (auto& row : spare_) row.assign(static_cast<size_t>(width), 0);
    return;
  }
  for (int x = 0; x < width; ++x)
    nearestColumns_.push_back(static_cast<int>((static_cast<int64_t>(x) * 2 + 1) * sourceWidth / (2 * width)));
  for (int y = 0; y < height; ++y)
    nearestRows_.push_back(static_cast<int>((static_cast<int64_t>(y) * 2 + 1) * sourceHeight / (2 * height)));
}

namespace {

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
  const __m128i zero = _mm_setzero_si128();
  for (; x + 4 <= width_; x += 4) {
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
  if (!nearestRows_.empty()) {
    for (int y = 0; y < height_; ++y) {
      const uint32_t* in = source + static_cast<size_t>(nearestRows_[static_cast<size_t>(y)]) * sourceWidth_;
      uint32_t* o = out + static_cast<ptrdiff_t>(y) * pitch;
      for (int x = 0; x < width_; ++x) o[x] = in[nearestColumns_[static_cast<size_t>(x)]];
    }
    return;
  }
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

}  // namespace d3d8
