/*
 * Sets up and tears down the software device around each test, and measures what was drawn on it
 * as a count of changed pixels and their bounding box.
 */
#include "tests/text/text_fixture.h"

#include <algorithm>

namespace texttest {

Ink InkOf(const uint32_t* frame, uint32_t background) {
  Ink ink;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if ((frame[y * kW + x] & 0xFFFFFF) == (background & 0xFFFFFF)) continue;
      ++ink.count;
      ink.left = std::min(ink.left, x);
      ink.top = std::min(ink.top, y);
      // One past the last inked pixel: ink only at x = 5 gives left 5 and right 6.
      ink.right = std::max(ink.right, x + 1);
      ink.bottom = std::max(ink.bottom, y + 1);
    }
  }
  return ink;
}

void Screen::SetUp() {
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = kW;
  params.BackBufferHeight = kH;
  dev = new d3d8::Device(nullptr, params);
  g_pDevice = dev;
  Clear();
}

void Screen::TearDown() {
  // The font holds a reference to the device, so it is released first.
  if (g_pFont) g_pFont->Release();
  g_pFont = nullptr;
  g_pDevice = nullptr;
  dev->Release();
}

void Screen::Clear(uint32_t color) { dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0); }

}  // namespace texttest
