// Small pictures written as BMP files, and a software device to draw them on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/vertex.h"
#include "platform/d3d8.h"
#include "platform/d3d8/device.h"
#include "tests/support/platform.h"

namespace fixture {

// A BMP picture as the file stores it.
struct Bmp {
  int width = 0;
  int height = 0;
  int bits = 24;                   // 1, 4, 8, 16, 24 or 32
  std::vector<uint32_t> palette;   // 0xRRGGBB, for 8 bits and fewer
  std::vector<uint32_t> pixels;    // top row first: palette index, 16-bit value or 0xRRGGBB
  uint32_t masks[3] = {0, 0, 0};   // red, green, blue for 16 bits with bit fields
  bool top_down = false;
};

std::vector<unsigned char> Encode(const Bmp& bmp);
// A 24-bit picture whose pixel (x, y) is colour(x, y).
template <class Colour>
Bmp Rgb(int width, int height, Colour colour) {
  Bmp b;
  b.width = width;
  b.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.pixels.push_back(colour(x, y));
  return b;
}

// Writes the bytes as a file of the test's own and returns its path.
std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes);
std::string WriteBmp(const std::string& name, const Bmp& bmp);

// The colour a 0xRRGGBB pixel shows after the trip through A1R5G5B5.
uint32_t Shown(uint32_t rgb);

// A device as the game leaves it after its first load: the vertex format
// set, blending on with INVSRCALPHA, the target cleared and a scene open.
struct Screen {
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Loads the picture as the game does; fails the test when it cannot.
  IDirect3DTexture8* Load(const Bmp& bmp);
  void Draw(IDirect3DTexture8* texture, const Quad& quad);
  uint32_t At(int x, int y) const { return device->back_buffer()[y * d3d8::Device::kWidth + x] & 0xFFFFFF; }

  d3d8::Device* device;
  std::vector<IDirect3DTexture8*> textures;
};

Quad MakeQuad(float x0, float y0, float x1, float y1, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1,
              DWORD color = 0xFFFFFFFF);

}  // namespace fixture
