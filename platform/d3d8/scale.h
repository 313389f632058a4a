// The back buffer scaled onto a screen of any size, its shape kept.
#pragma once

#include <cstdint>
#include <vector>

namespace d3d8 {

// Where a picture goes on a screen: as large as fits with its shape kept,
// centred, the rest black bars.
struct Fit {
  int x = 0, y = 0, width = 0, height = 0;
};
Fit FitInto(int pictureWidth, int pictureHeight, int screenWidth, int screenHeight);

// The inner loop's ways across a row, the fastest the processor has chosen
// once; tests switch between them.
enum class ScalePath { kSsse3, kSse2, kPlain };

// Four output pixels at a time, as the SSSE3 shuffles read them.
struct alignas(16) ScaleGroup {
  int32_t base;  // the first of the eight source pixels they take
  int32_t unused[3];
  int8_t left[16], rightLow[16], rightHigh[16];  // byte shuffles
  uint16_t weights[32];  // the left's then the right's, two pixels a lane set
};

// Scales a picture (0xXXRRGGBB) to a given size. Up: every source pixel
// covers exactly its share of the output: an output pixel that a source
// pixel's edge cuts in two gets the two colours mixed by the areas they
// cover, all others are the source pixel itself. So at a whole factor this
// is nearest-neighbour, and at any other factor every pixel keeps the same
// size (nearest-neighbour would make some one pixel wider than others) at
// the price of one mixed column and row at a source pixel's edge. Down:
// every output pixel is the average of the source pixels it covers, by the
// area of each it covers, so thin strokes stay (picking pixels loses them).
class Scaler {
 public:
  void Prepare(int sourceWidth, int sourceHeight, int width, int height);
  // out: the top-left output pixel, pitch pixels a row. The top byte of an
  // output pixel means nothing.
  void Run(const uint32_t* source, uint32_t* out, int pitch);

  // The path in use, and a switch for tests (the best the processor has
  // when not switched; a path it lacks falls back to the next).
  static ScalePath Path();
  static void UsePathForTests(ScalePath path);

 private:
  // How one source pixel (or row) lands: some whole output pixels, then
  // maybe one output pixel shared with the next source pixel, weight/256 of
  // it this one's.
  struct Span {
    int whole = 0;
    int weight = -1;  // -1: no shared pixel after the whole ones
  };
  // How the output pixels of a smaller picture take their source pixels:
  // count of them from first, weights (of 256) in the shared list.
  struct Taps {
    int first = 0;
    int count = 0;
    int weights = 0;  // the first one's place in areaWeights_
  };
  static std::vector<Span> Spans(int source, int size);
  std::vector<Taps> AreaTaps(int source, int size);
  void PrepareGroups();
  void ScaleRow(const uint32_t* source, uint32_t* out) const;
  void RunDown(const uint32_t* source, uint32_t* out, int pitch);

  int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
  int wholeFactor_ = 0;  // across, when whole
  std::vector<Span> rows_;
  std::vector<int> left_, right_;  // across: the two source pixels of each output pixel
  std::vector<uint16_t> weights_;  // and their weights, 4 of the left's then 4 of the right's
  std::vector<ScaleGroup> groups_;  // the same for four output pixels at a time
  std::vector<uint32_t> spare_[2];  // rows that land in no output row whole
  // A smaller picture: its taps across and down, and the source rows
  // scaled across.
  std::vector<Taps> areaColumns_, areaRows_;
  std::vector<uint16_t> areaWeights_;
  std::vector<uint32_t> across_;
};

}  // namespace d3d8
