// The back buffer scaled onto screens of other sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <string>

#include "platform/d3d8/scale.h"

namespace {

using d3d8::Fit;
using d3d8::FitInto;
using d3d8::Scaler;

TEST(FitTest, LargestPictureWithItsShapeCentred) {
  const struct {
    int width, height;
    Fit expected;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},    {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
      {1024, 768, {0, 0, 1024, 768}},  {2560, 1440, {320, 0, 1920, 1440}}, {320, 200, {27, 0, 266, 200}},
      {0, 480, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Fit f = FitInto(640, 480, c.width, c.height);
    EXPECT_EQ(f.x, c.expected.x);
    EXPECT_EQ(f.y, c.expected.y);
    EXPECT_EQ(f.width, c.expected.width);
    EXPECT_EQ(f.height, c.expected.height);
  }
}

// A 640x480 picture whose every pixel differs from its neighbours.
std::vector<uint32_t> Pattern() {
  std::vector<uint32_t> p(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      p[static_cast<size_t>(y) * 640 + x] = 0xFF000000u | static_cast<uint32_t>((x * 37 + y * 101) & 0xFF) << 16 |
                                            static_cast<uint32_t>((x * 13 ^ y * 7) & 0xFF) << 8 |
                                            static_cast<uint32_t>((x + y * 3) & 0xFF);
  return p;
}

// Scaled into a wider picture, margin pixels left and right of it: 4 keeps
// rows 16-byte aligned, as a screen's rows are, 1 does not.
std::vector<uint32_t> Scaled(const std::vector<uint32_t>& source, int width, int height, int margin = 4) {
  Scaler scaler;
  scaler.Prepare(640, 480, width, height);
  const int pitch = width + 2 * margin;
  std::vector<uint32_t> out(static_cast<size_t>(pitch) * height, 0xDEADBEEF);
  scaler.Run(source.data(), out.data() + margin, pitch);
  // Nothing is written outside, and the top byte means nothing on the screen.
  std::vector<uint32_t> tight;
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = &out[static_cast<size_t>(y) * pitch];
    EXPECT_EQ(row[margin - 1], 0xDEADBEEFu);
    EXPECT_EQ(row[margin + width], 0xDEADBEEFu);
    for (int x = 0; x < width; ++x) tight.push_back(row[margin + x] & 0xFFFFFF);
  }
  return tight;
}

TEST(ScalerTest, WholeFactorsAreNearestNeighbour) {
  std::vector<uint32_t> source = Pattern();
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    std::vector<uint32_t> out = Scaled(source, 640 * k, 480 * k, k == 2 ? 1 : 4);
    int wrong = 0;
    for (int y = 0; y < 480 * k; ++y)
      for (int x = 0; x < 640 * k; ++x)
        wrong += out[static_cast<size_t>(y) * 640 * k + x] != (source[static_cast<size_t>(y / k) * 640 + x / k] & 0xFFFFFF);
    EXPECT_EQ(wrong, 0);
  }
}

// Between whole factors every source pixel still takes the same share of
// the screen: a lone white pixel anywhere adds up to factor x factor white
// pixels, where nearest-neighbour would make it 4, 6 or 9 at 2.25.
TEST(ScalerTest, OtherFactorsGiveEveryPixelTheSameSize) {
  const struct {
    int width, height;
  } sizes[] = {{1440, 1080}, {1024, 768}, {800, 600}, {1280, 960}};
  for (const auto& size : sizes) {
    const double area = (size.width / 640.0) * (size.height / 480.0);
    for (int at : {0, 1, 2, 3, 5, 77, 320, 638, 639}) {
      SCOPED_TRACE(std::to_string(size.width) + " at " + std::to_string(at));
      std::vector<uint32_t> source(640 * 480, 0xFF000000);
      int sy = at * 479 / 639;
      source[static_cast<size_t>(sy) * 640 + at] = 0xFFFFFFFF;
      std::vector<uint32_t> out = Scaled(source, size.width, size.height);
      double sum = 0;
      int touched = 0;
      for (uint32_t p : out) {
        EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);  // mixes stay grey
        sum += (p & 0xFF) / 255.0;
        touched += (p & 0xFF) != 0;
      }
      EXPECT_NEAR(sum, area, 0.05 * area);
      // Sharp: at most one mixed column and row at each edge.
      int side = size.width / 640 + 2;
      EXPECT_LE(touched, side * side);
    }
  }
}

TEST(ScalerTest, AMixedPixelLiesBetweenItsTwoNeighbours) {
  std::vector<uint32_t> source = Pattern();
  std::vector<uint32_t> out = Scaled(source, 1440, 1080, 1);
  // At 2.25 source column 0 covers output columns 0, 1 and a quarter of 2;
  // rows 0 and 1 lie wholly in source row 0, rows 1078 and 1079 in row 479.
  for (int y : {0, 1, 1078, 1079}) {
    SCOPED_TRACE(y);
    const uint32_t* row = &source[static_cast<size_t>(y < 540 ? 0 : 479) * 640];
    const uint32_t* shown = &out[static_cast<size_t>(y) * 1440];
    EXPECT_EQ(shown[0], row[0] & 0xFFFFFF);
    EXPECT_EQ(shown[1], row[0] & 0xFFFFFF);
    EXPECT_EQ(shown[3], row[1] & 0xFFFFFF);
    for (int shift : {0, 8, 16}) {
      int a = (row[0] >> shift) & 0xFF, b = (row[1] >> shift) & 0xFF, mixed = (shown[2] >> shift) & 0xFF;
      EXPECT_NEAR(mixed, (a * 64 + b * 192) / 256, 1);
    }
  }
}

// Smaller screens average what each of their pixels covers, so a line one
// source pixel thin still shows wherever it lies (picking pixels drops
// every other one at half size).
TEST(ScalerTest, ASmallerScreenAveragesWhatEachPixelCovers) {
  std::vector<uint32_t> source = Pattern();
  std::vector<uint32_t> half = Scaled(source, 320, 240);
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 5)
      for (int shift : {0, 8, 16}) {
        int sum = 0;
        for (int k = 0; k < 4; ++k) sum += (source[static_cast<size_t>(2 * y + k / 2) * 640 + 2 * x + k % 2] >> shift) & 0xFF;
        EXPECT_NEAR(static_cast<int>((half[static_cast<size_t>(y) * 320 + x] >> shift) & 0xFF), sum / 4.0, 1)
            << x << "," << y;
      }
  const struct {
    int width, height;
  } sizes[] = {{320, 240}, {533, 400}, {426, 320}};
  for (const auto& size : sizes) {
    for (int at : {0, 1, 2, 3, 100, 101, 319, 638, 639}) {
      SCOPED_TRACE(std::to_string(size.width) + " at " + std::to_string(at));
      std::vector<uint32_t> line(640 * 480, 0xFF000000);
      for (int y = 0; y < 480; ++y) line[static_cast<size_t>(y) * 640 + at] = 0xFFFFFFFF;
      std::vector<uint32_t> out = Scaled(line, size.width, size.height);
      // Each row keeps the line's share of light, in one or two pixels.
      for (int y = 0; y < size.height; y += 9) {
        double sum = 0;
        for (int x = 0; x < size.width; ++x) sum += (out[static_cast<size_t>(y) * size.width + x] & 0xFF) / 255.0;
        EXPECT_NEAR(sum, size.width / 640.0, 0.02) << "row " << y;
      }
    }
  }
}

// The processor's fastest path is the only one a machine runs, so every
// path is run here and must give the same pixels, on rows that start on a
// 16-byte boundary and on rows one pixel off it.
TEST(ScalerTest, EveryPathGivesTheSamePixels) {
  std::vector<uint32_t> source = Pattern();
  const struct {
    int width, height;
  } sizes[] = {{1024, 768}, {1080, 810}, {1440, 1080}, {2133, 1600}, {2880, 2160}};
  for (const auto& size : sizes) {
    for (int margin : {4, 1}) {
      SCOPED_TRACE(std::to_string(size.width) + " margin " + std::to_string(margin));
      Scaler::UsePathForTests(d3d8::ScalePath::kPlain);
      std::vector<uint32_t> plain = Scaled(source, size.width, size.height, margin);
      for (d3d8::ScalePath path : {d3d8::ScalePath::kSse2, d3d8::ScalePath::kSsse3}) {
        Scaler::UsePathForTests(path);
        if (Scaler::Path() != path) continue;  // not on this processor
        std::vector<uint32_t> out = Scaled(source, size.width, size.height, margin);
        size_t differ = 0;
        for (size_t i = 0; i < out.size(); ++i) differ += out[i] != plain[i];
        EXPECT_EQ(differ, 0u) << "path " << static_cast<int>(path);
      }
    }
  }
  Scaler::UsePathForTests(d3d8::ScalePath::kSsse3);
}

}  // namespace
