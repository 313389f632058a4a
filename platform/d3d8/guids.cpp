#include "platform/d3d8.h"

// Our own identifiers; nothing outside the program sees them.
const IID IID_IDirect3D8 = {0x6b0c1d01, 0x0001, 0x4d38, {0x8a, 0x01, 0, 0, 0, 0, 0, 0x01}};
const IID IID_IDirect3DDevice8 = {0x6b0c1d01, 0x0002, 0x4d38, {0x8a, 0x01, 0, 0, 0, 0, 0, 0x02}};
const IID IID_IDirect3DBaseTexture8 = {0x6b0c1d01, 0x0003, 0x4d38, {0x8a, 0x01, 0, 0, 0, 0, 0, 0x03}};
const IID IID_IDirect3DTexture8 = {0x6b0c1d01, 0x0004, 0x4d38, {0x8a, 0x01, 0, 0, 0, 0, 0, 0x04}};
