// A software device cleared to white, set as the game's device, and a look
// at what was drawn on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/dx8.h"
#include "platform/d3d8/device.h"

namespace texttest {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int kW = d3d8::Device::kWidth;
constexpr int kH = d3d8::Device::kHeight;

// The pixels that differ from the background, and the box around them
// (right and bottom exclusive).
struct Ink {
  int count = 0;
  int left = kW, top = kH, right = 0, bottom = 0;
  int width() const { return count ? right - left : 0; }
  int height() const { return count ? bottom - top : 0; }
};

Ink InkOf(const uint32_t* frame, uint32_t background = kWhite);

class Screen : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Clear(uint32_t color = kWhite);
  uint32_t* frame() { return dev->back_buffer(); }
  std::vector<uint32_t> Snapshot() { return std::vector<uint32_t>(frame(), frame() + kW * kH); }
  Ink InkNow() { return InkOf(frame()); }

  d3d8::Device* dev = nullptr;
};

}  // namespace texttest
