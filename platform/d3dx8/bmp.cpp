/*
 * Walks a BMP's headers in file order and stops at the first thing wrong, returning its
 * description. Each length is checked before the bytes it covers are read, and the sizes the
 * headers claim are then added up and compared with the real size. Sums are kept in 64 bits so
 * that huge claimed values cannot wrap round and pass.
 */
#include "platform/d3dx8/bmp.h"

#include <cstdint>

namespace d3dx8 {
namespace {

uint32_t U16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

constexpr uint32_t kRgb = 0, kBitfields = 3;
constexpr size_t kFileHeader = 14;

}  // namespace

const char* CheckBmp(const unsigned char* data, size_t size) {
  // 12 is the shortest header accepted below, so its size field at offset 14 can be read after
  // this.
  if (size < kFileHeader + 12) return size == 0 ? "empty file" : "truncated header";
  if (data[0] != 'B' || data[1] != 'M') return "not a BMP file";
  const uint64_t pixel_offset = U32(data + 10);
  const uint32_t header = U32(data + 14);
  if (header != 12 && header != 40 && header != 52 && header != 56 && header != 108 && header != 124)
    return "unknown BMP header";
  if (size < kFileHeader + header) return "truncated header";

  const unsigned char* h = data + kFileHeader;
  int64_t width, height;
  uint32_t planes, bits, compression = kRgb, colors_used = 0;
  size_t palette_entry = 4;
  if (header == 12) {  // the old OS/2 header
    width = U16(h + 4);
    height = U16(h + 6);
    planes = U16(h + 8);
    bits = U16(h + 10);
    palette_entry = 3;
  } else {
    // Signed, unlike the 12-byte header's fields: a negative height marks rows stored top to
    // bottom. Held in 64 bits, even the lowest 32-bit value can be negated.
    width = static_cast<int32_t>(U32(h + 4));
    height = static_cast<int32_t>(U32(h + 8));
    planes = U16(h + 12);
    bits = U16(h + 14);
    compression = U32(h + 16);
    colors_used = U32(h + 32);
  }
  if (height < 0) height = -height;  // rows stored top to bottom
  if (width <= 0 || height <= 0) return "picture has no pixels";
  if (width > kMaxPictureSide || height > kMaxPictureSide) return "picture larger than 4096 pixels a side";
  if (planes != 1) return "malformed BMP header";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return "unsupported pixel depth";
  if (!(compression == kRgb || (compression == kBitfields && (bits == 16 || bits == 32))))
    return "unsupported compression";

  uint64_t end_of_headers = kFileHeader + header;
  // The longer headers hold the masks within their own size, so they add nothing here.
  if (header == 40 && compression == kBitfields) end_of_headers += 12;  // the three colour masks
  if (bits <= 8) {
    const uint32_t max_colors = 1u << bits;
    if (colors_used > max_colors) return "palette larger than the pixel depth allows";
    // A count of 0 means the full palette: at 8 bits, 256 entries of 4 bytes, 1024 in all.
    end_of_headers += static_cast<uint64_t>(colors_used ? colors_used : max_colors) * palette_entry;
  }
  if (end_of_headers > size) return "truncated header";
  if (pixel_offset < kFileHeader + header) return "malformed BMP header";

  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, 12 bytes.
  const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (pixel_offset + row * static_cast<uint64_t>(height) > size) return "truncated pixel data";
  return nullptr;
}

}  // namespace d3dx8
