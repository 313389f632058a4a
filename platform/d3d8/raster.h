// The device's fixed pipeline for pre-transformed, textured, diffuse-lit
// triangle fans: coverage, depth, texture stage 0 and blending.
#pragma once

#include <cstdint>

#include "platform/d3d8.h"

namespace d3d8::raster {

// XYZRHW | DIFFUSE | TEX1, 28 bytes.
struct FanVertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
static_assert(sizeof(FanVertex) == 28, "the layout of the one vertex format the device reads");

struct Target {
  uint32_t* color;  // 0xXXRRGGBB, width a row
  uint16_t* depth;  // width a row
  int width;
  int height;
};

struct States {
  bool z_enable;
  bool z_write;
  DWORD z_func;
  bool blend;
  DWORD src_blend;
  DWORD dest_blend;
  DWORD cull;
};

// Texture stage 0's texture, level 0; texels null when no texture is set.
struct Sampler {
  const uint32_t* texels;  // 0xAARRGGBB, alpha 0x00 or 0xFF
  int width;
  int height;
  bool clear_is_black;  // every texel with alpha 0 is black
};

// Draws the fan of count vertices (count - 2 triangles), read from data with
// the given stride.
void DrawFan(const Target& target, const States& states, const Sampler& sampler, const unsigned char* data,
             unsigned count, unsigned stride);

}  // namespace d3d8::raster
