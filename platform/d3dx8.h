// The device's utility library: pictures into textures, and text.
#pragma once

#include "platform/d3d8.h"

// For a width or height the loader takes this like 0, meaning the picture's own size; for
// mipLevels, like 0, it asks for the full chain down to 1x1.
#define D3DX_DEFAULT ((UINT)-1)

// The loader ignores both filter arguments: it never resizes level 0 and makes the smaller levels
// with a 2x2 mean.
#define D3DX_FILTER_NONE 1
#define D3DX_FILTER_POINT 2
#define D3DX_FILTER_LINEAR 3
#define D3DX_FILTER_TRIANGLE 4
#define D3DX_FILTER_BOX 5

enum D3DXIMAGE_FILEFORMAT : DWORD { D3DXIFF_BMP = 0 };

struct D3DXIMAGE_INFO {
  UINT Width;
  UINT Height;
  UINT Depth;
  UINT MipLevels;
  D3DFORMAT Format;
  D3DRESOURCETYPE ResourceType;
  D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

// A colorKey of 0 turns keying off. Both srcInfo and texture are written only on success.
HRESULT D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 device, LPCSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, LPDIRECT3DTEXTURE8* texture);

// DT_TOP and DT_LEFT are zero, so no mask test can find them in a format.
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_NOCLIP 0x00000100

struct ID3DXFont : public IUnknown {
  // Draws the text (count -1: zero-terminated) from the rectangle's top-left;
  // returns the height of the text drawn.
  virtual INT STDMETHODCALLTYPE DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) = 0;
};
typedef ID3DXFont* LPD3DXFONT;

extern const IID IID_ID3DXFont;

HRESULT D3DXCreateFontIndirect(LPDIRECT3DDEVICE8 device, const LOGFONTA* logFont, LPD3DXFONT* font);
