// One screen-space vertex and the four that make a quad.
#pragma once

#include "platform/d3d8.h"

// Pre-transformed position, colour and one set of texture coordinates.
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)

struct Vertex {
  float x, y, z, rhw;
  DWORD color;
  float u, v;
};
static_assert(sizeof(Vertex) == 28, "the device reads vertices with a stride of 28 bytes");

// Top-left, top-right, bottom-right, bottom-left: clockwise, drawn as a fan.
struct Quad {
  Vertex v[4];
};
static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "a quad is its four vertices");
