// Pictures into textures: BMP files read by SDL, keyed and stored as
// A1R5G5B5 with a full chain of box-filtered mip levels.
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/texture.h"
#include "platform/d3dx8.h"
#include "platform/d3dx8/bmp.h"
#include "platform/sdl/file.h"
#include "platform/testing.h"

namespace {

constexpr HRESULT kInvalidData = static_cast<HRESULT>(0x88760B59L);  // the file is no picture we read
constexpr size_t kMaxFileSize = 128u << 20;

using Level = d3d8::Texture::Level;

HRESULT Refuse(const char* file, const char* problem, HRESULT result) {
  std::fprintf(stderr, "D3DXCreateTextureFromFileExA: %s: %s\n", file ? file : "(no name)", problem);
  return result;
}

// Keeps the top five bits of each channel and sets the alpha bit, so the result is always opaque:
// (255, 128, 8) becomes 31, 16, 1, packed as 0xFE01. The low three bits are lost, which is why
// keying compares colours before this packing.
uint16_t Texel(Uint8 r, Uint8 g, Uint8 b) { return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; }

// Level 0 from the surface: pixels equal to the key in the file's own depth
// become transparent black, all others opaque.
bool KeyedLevel(SDL_Surface* s, D3DCOLOR key, Level* level, const char** problem) {
  const SDL_PixelFormat* fmt = s->format;
  const Uint8 kr = (key >> 16) & 255, kg = (key >> 8) & 255, kb = key & 255;
  const Uint32 rgb_mask = fmt->Rmask | fmt->Gmask | fmt->Bmask;
  // The key is rounded to the file's depth exactly as its pixels were: in a 5-6-5 file 0xFF00FF
  // becomes 0xF81F. Masking both sides to the colour bits keeps a file's alpha or padding bits
  // from spoiling the match.
  const Uint32 key_pixel = SDL_MapRGB(fmt, kr, kg, kb) & rgb_mask;
  const SDL_Palette* palette = fmt->palette;
  const int bpp = fmt->BytesPerPixel;
  level->width = s->w;
  level->height = s->h;
  level->texels.assign(static_cast<size_t>(s->w) * s->h, 0);
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return *problem = SDL_GetError(), false;
  bool ok = true;
  for (int y = 0; y < s->h && ok; ++y) {
    const Uint8* row = static_cast<const Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = row + static_cast<size_t>(x) * bpp;
      // Built byte by byte, low byte first, so p needs no alignment. The fourth byte is widened
      // before its shift, because as an int it could run into the sign bit.
      Uint32 raw = bpp == 1 ? p[0] : bpp == 2 ? p[0] | p[1] << 8 : bpp == 3 ? p[0] | p[1] << 8 | p[2] << 16
                                                                            : p[0] | p[1] << 8 | p[2] << 16 | Uint32(p[3]) << 24;
      Uint8 r, g, b;
      bool keyed;
      if (palette) {
        // An index past the palette would read beyond its colours. The break leaves only this row;
        // ok then ends the outer loop, and the surface is still unlocked below.
        if (raw >= static_cast<Uint32>(palette->ncolors)) {
          ok = false;
          *problem = "pixel outside the palette";
          break;
        }
        const SDL_Color& c = palette->colors[raw];
        r = c.r, g = c.g, b = c.b;
        // Compared as full colours, not indices: SDL_MapRGB gives the nearest palette entry, which
        // may be another colour, and several entries can hold the key's colour.
        keyed = r == kr && g == kg && b == kb;
      } else {
        SDL_GetRGB(raw, fmt, &r, &g, &b);
        keyed = (raw & rgb_mask) == key_pixel;
      }
      // A key of 0 turns keying off. Black can still be keyed as 0xFF000000, since the alpha byte
      // takes no part in the comparison above.
      if (key == 0) keyed = false;
      level->texels[static_cast<size_t>(y) * s->w + x] = keyed ? 0 : Texel(r, g, b);
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  return ok;
}

// The next smaller level: each texel the mean of the 2x2 texels under it.
Level Halve(const Level& src) {
  Level dst;
  // Sizes round down but stay at least 1, so 5x1 becomes 2x1 and the fifth column is dropped. A
  // side already 1 texel long is sampled once, not twice, which keeps the reads below inside src.
  dst.width = src.width > 1 ? src.width / 2 : 1;
  dst.height = src.height > 1 ? src.height / 2 : 1;
  dst.texels.resize(static_cast<size_t>(dst.width) * dst.height);
  const int sx = src.width > 1 ? 2 : 1, sy = src.height > 1 ? 2 : 1;
  for (int y = 0; y < dst.height; ++y) {
    for (int x = 0; x < dst.width; ++x) {
      unsigned a = 0, r = 0, g = 0, b = 0, n = 0;
      for (int j = 0; j < sy; ++j) {
        for (int i = 0; i < sx; ++i) {
          uint16_t t = src.texels[static_cast<size_t>(y * sy + j) * src.width + x * sx + i];
          a += t >> 15, r += (t >> 10) & 31, g += (t >> 5) & 31, b += t & 31, ++n;
        }
      }
      // Adding n / 2 rounds to nearest: reds 31, 31, 0, 0 sum to 62, and (62 + 2) / 4 gives 16.
      // Alpha goes by majority with ties opaque, so two opaque texels of four suffice; keyed
      // texels count as black in the mean.
      dst.texels[static_cast<size_t>(y) * dst.width + x] = static_cast<uint16_t>(
          (2 * a >= n ? 0x8000 : 0) | (r + n / 2) / n << 10 | (g + n / 2) / n << 5 | (b + n / 2) / n);
    }
  }
  return dst;
}

// Describes the file's pixels for the caller's image info; the texture's own format does not
// depend on it. Paletted files report unknown, and 16-bit ones are told apart by whether green has
// six bits.
D3DFORMAT FileFormat(const SDL_PixelFormat* fmt) {
  if (fmt->palette) return D3DFMT_UNKNOWN;
  switch (fmt->BitsPerPixel) {
    case 15:
    case 16: return fmt->Gmask == 0x07E0 ? D3DFMT_R5G6B5 : D3DFMT_X1R5G5B5;
    case 24: return D3DFMT_R8G8B8;
    default: return fmt->Amask ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  }
}

}  // namespace

// The texture and image info are written only once every step has succeeded, so a failed call
// leaves both as the caller had them. The unnamed parameters are ignored.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD, D3DFORMAT format, D3DPOOL, DWORD, DWORD,
                                     D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                     LPDIRECT3DTEXTURE8* texture) {
  int64_t injected;
  if (testctl::hook::Fail("D3DXCreateTextureFromFileExA", &injected)) return static_cast<HRESULT>(injected);
  if (!device || !srcFile || !texture) return D3DERR_INVALIDCALL;
  // The device has A1R5G5B5 textures of any size; other formats and sizes
  // would need a resampling this loader does not do.
  if (format != D3DFMT_A1R5G5B5 && format != D3DFMT_UNKNOWN)
    return Refuse(srcFile, "texture format not available", D3DERR_INVALIDCALL);

  std::vector<unsigned char> bytes;
  std::string unread;
  if (!sdl::ReadRegularFile(srcFile, kMaxFileSize, &bytes, &unread))
    return Refuse(srcFile, unread.c_str(), D3DERR_INVALIDCALL);
  const char* problem = nullptr;
  // A null problem means the bytes passed; this must come before SDL parses them.
  if ((problem = d3dx8::CheckBmp(bytes.data(), bytes.size()))) return Refuse(srcFile, problem, kInvalidData);

  // The stream reads straight from bytes, without a copy, and the 1 makes SDL close it. The
  // unique_ptr frees the surface on each return below.
  std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> surface(
      SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1), SDL_FreeSurface);
  if (!surface) return Refuse(srcFile, SDL_GetError(), kInvalidData);
  const UINT w = static_cast<UINT>(surface->w), h = static_cast<UINT>(surface->h);
  // Zero and D3DX_DEFAULT both accept the picture's size; an explicit size must equal it.
  if ((width != 0 && width != D3DX_DEFAULT && width != w) || (height != 0 && height != D3DX_DEFAULT && height != h))
    return Refuse(srcFile, "texture size differs from the picture's", D3DERR_INVALIDCALL);

  std::vector<Level> levels(1);
  if (!KeyedLevel(surface.get(), colorKey, &levels[0], &problem)) return Refuse(srcFile, problem, kInvalidData);
  // Zero and D3DX_DEFAULT ask for the whole chain: 8x4 gives 8x4, 4x2, 2x1 and 1x1. A larger
  // explicit count also stops at 1x1.
  const size_t wanted = (mipLevels == 0 || mipLevels == D3DX_DEFAULT) ? SIZE_MAX : mipLevels;
  while (levels.size() < wanted && (levels.back().width > 1 || levels.back().height > 1))
    levels.push_back(Halve(levels.back()));

  if (srcInfo) *srcInfo = {w, h, 1, 1, FileFormat(surface->format), D3DRTYPE_TEXTURE, D3DXIFF_BMP};
  *texture = new d3d8::Texture(std::move(levels));
  return S_OK;
}
