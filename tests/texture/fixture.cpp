/*
 * Turns pictures described in memory into BMP files and draws them on a software device, so that a
 * test can compare pixels with what it asked for. A picture goes from Encode through WriteFile to
 * a path, which Screen::Load hands to the D3DX loader, and Draw puts the resulting texture on the
 * target. Shown gives the value to expect there. A Screen owns its device and the textures it
 * loaded, so callers release neither.
 */
#include "tests/texture/fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "platform/d3dx8.h"
#include "tests/support/platform.h"
#include "tests/support/temp.h"

namespace fixture {
namespace {

void Put16(std::vector<unsigned char>* out, uint32_t v) {
  out->push_back(v & 255);
  out->push_back((v >> 8) & 255);
}
void Put32(std::vector<unsigned char>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<unsigned char> Encode(const Bmp& bmp) {
  // Masks count only at 16 bits with a non-zero red one; they then take 12 bytes between header
  // and palette, and the compression field becomes 3 (bit fields).
  const bool fields = bmp.bits == 16 && bmp.masks[0] != 0;
  const uint32_t colors = static_cast<uint32_t>(bmp.palette.size());
  const uint32_t offset = 14 + 40 + (fields ? 12 : 0) + colors * 4;
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes hold 9 of data.
  const uint32_t row = (static_cast<uint32_t>(bmp.width) * bmp.bits + 31) / 32 * 4;
  std::vector<unsigned char> out = {'B', 'M'};
  Put32(&out, offset + row * bmp.height);
  Put32(&out, 0);
  Put32(&out, offset);
  Put32(&out, 40);
  Put32(&out, static_cast<uint32_t>(bmp.width));
  Put32(&out, static_cast<uint32_t>(bmp.top_down ? -bmp.height : bmp.height));
  Put16(&out, 1);
  Put16(&out, bmp.bits);
  Put32(&out, fields ? 3 : 0);
  Put32(&out, row * bmp.height);
  Put32(&out, 2835);
  Put32(&out, 2835);
  Put32(&out, colors);
  Put32(&out, 0);
  if (fields)
    for (uint32_t m : bmp.masks) Put32(&out, m);
  for (uint32_t c : bmp.palette) Put32(&out, c & 0xFFFFFF);
  for (int r = 0; r < bmp.height; ++r) {
    // A BMP with a positive height stores its bottom row first, while pixels starts at the top, so
    // the rows are taken in reverse.
    const int y = bmp.top_down ? r : bmp.height - 1 - r;
    std::vector<unsigned char> line(row, 0);
    for (int x = 0; x < bmp.width; ++x) {
      uint32_t p = bmp.pixels[static_cast<size_t>(y) * bmp.width + x];
      switch (bmp.bits) {
        case 1: line[x / 8] |= (p & 1) << (7 - x % 8); break;
        case 4: line[x / 2] |= (p & 15) << (x % 2 ? 0 : 4); break;
        case 8: line[x] = p & 255; break;
        case 16: line[2 * x] = p & 255, line[2 * x + 1] = (p >> 8) & 255; break;
        case 24:
        case 32:
          for (int i = 0; i < 3; ++i) line[(bmp.bits / 8) * x + i] = (p >> (8 * i)) & 255;
          break;
      }
    }
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string tag = std::string(test ? test->name() : "any") + "_" + name;
  for (char& c : tag)
    if (c == '/') c = '_';
  // Made once per process; the test's name in the file name keeps tests apart, but one name used
  // twice in a test overwrites the file.
  static const std::string dir = testsupport::TempDir("ballgame_texture_");
  std::string path = dir + "/" + tag;
  FILE* f = std::fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

std::string WriteBmp(const std::string& name, const Bmp& bmp) { return WriteFile(name, Encode(bmp)); }

// Keeps the top five bits of each channel and fills the low three from the highest: 0x40 becomes
// 8, then 8 << 3 | 8 >> 2 = 0x42, and 0xF8 becomes 0xFF.
uint32_t Shown(uint32_t rgb) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t c = (rgb >> shift & 255) >> 3;
    out |= (c << 3 | c >> 2) << shift;
  }
  return out;
}


Screen::Screen() : device(new d3d8::Device(nullptr, testsupport::DeviceParams())) {
  device->SetVertexShader(D3DFVF_CUSTOMVERTEX);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  device->BeginScene();
}

Screen::~Screen() {
  // Unbound first, so the device is not left with a texture that the loop releases.
  device->SetTexture(0, nullptr);
  for (IDirect3DTexture8* t : textures) t->Release();
  device->Release();
}

IDirect3DTexture8* Screen::Load(const Bmp& bmp) {
  std::string path = WriteBmp("picture" + std::to_string(textures.size()) + ".bmp", bmp);
  IDirect3DTexture8* texture = nullptr;
  HRESULT hr = D3DXCreateTextureFromFileExA(device, path.c_str(), 0, 0, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED,
                                            D3DX_FILTER_LINEAR, D3DX_FILTER_LINEAR, 0xFFFF00FF, nullptr, nullptr,
                                            &texture);
  EXPECT_EQ(hr, S_OK) << path;
  if (texture) textures.push_back(texture);
  return texture;
}

void Screen::Draw(IDirect3DTexture8* texture, const Quad& quad) {
  device->SetTexture(0, texture);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad.v, sizeof(Vertex));
}

// Corners run clockwise from the top left when x0 < x1 and y0 < y1; swapping one pair mirrors the
// quad and turns its winding round.
Quad MakeQuad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, DWORD color) {
  return Quad{{{x0, y0, 0, 1, color, u0, v0},
               {x1, y0, 0, 1, color, u1, v0},
               {x1, y1, 0, 1, color, u1, v1},
               {x0, y1, 0, 1, color, u0, v1}}};
}

}  // namespace fixture
