// Pictures loaded into textures, and textured screen-space quads.
#pragma once

#include "graphics/vertex.h"
#include "platform/d3d8.h"

// The full-screen quad of the title picture, filled by InitVertex.
extern Quad g_TitleVertex;

// Loads the picture into a new texture in the slot (an error box on failure)
// and sets the vertex format and blending that every later draw relies on.
void LoadTexture(HWND hWnd, IDirect3DTexture8** texture, const char* file);
// Draws the quad with the texture now in the slot.
void DrawQuad(HWND hWnd, IDirect3DTexture8** texture, Quad* quad);
void InitVertex();
